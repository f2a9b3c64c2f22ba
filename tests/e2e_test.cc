// Copyright 2026 The tovimar Authors.
// Runs the built tovimar in a scratch directory, as a user would.

#include <gtest/gtest.h>
#include <sys/types.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cfgtest.h"
#include "run_program.h"
#include "test_text.h"
#include "tovimar_run.h"

namespace {

TEST(Tovimar, ConvertsFixtureByteForByte) {
  ScratchDir dir;
  ASSERT_TRUE(write_file(dir.file("cfgdef.h"), fixture("basic/cfgdef.h")));
  RunResult r = run_tovimar(dir);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, "");
  std::string unit;
  ASSERT_TRUE(read_file(dir.file("cfgdef.pas"), unit));
  EXPECT_EQ(unit, fixture("basic/cfgdef.pas"));
  EXPECT_EQ(list_dir(dir.path()),
            (std::vector<std::string>{"cfgdef.h", "cfgdef.pas"}));
}

TEST(Tovimar, OldUnitReplacedKeepingItsPermissions) {
  ScratchDir dir;
  ASSERT_TRUE(write_file(dir.file("cfgdef.h"), fixture("basic/cfgdef.h")));
  ASSERT_TRUE(write_file(dir.file("cfgdef.pas"), "old unit\n"));
  chmod(dir.file("cfgdef.pas").c_str(), 0640);
  RunResult r = run_tovimar(dir);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, "");
  std::string unit;
  ASSERT_TRUE(read_file(dir.file("cfgdef.pas"), unit));
  EXPECT_EQ(unit, fixture("basic/cfgdef.pas"));
  struct stat st;
  ASSERT_EQ(stat(dir.file("cfgdef.pas").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the unit keeps its permissions
}

// Help and version print on standard output, exit 0 and touch no file:
// not even an old unit beside a header is rewritten.
TEST(Tovimar, HelpAndVersionTouchNoFile) {
  struct {
    std::vector<std::string> args;
    const char* starts_with;
  } cases[] = {
      {{"--help"}, "usage: tovimar "},
      {{"-h"}, "usage: tovimar "},
      {{"other.h", "-DX", "--help"}, "usage: tovimar "},
      {{"--version"}, "tovimar " TOVIMAR_VERSION "\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.file("cfgdef.h"), fixture("basic/cfgdef.h")));
    ASSERT_TRUE(write_file(dir.file("cfgdef.pas"), "hand-edited unit\n"));
    RunResult r = run_tovimar(dir, c.args);
    EXPECT_EQ(r.exit_code, 0) << c.args[0];
    EXPECT_EQ(r.out.rfind(c.starts_with, 0), 0u) << r.out;
    EXPECT_EQ(r.out.find("Tovimar v1"), std::string::npos) << c.args[0];
    EXPECT_EQ(r.err, "") << c.args[0];
    std::string unit;
    ASSERT_TRUE(read_file(dir.file("cfgdef.pas"), unit));
    EXPECT_EQ(unit, "hand-edited unit\n") << c.args[0];
    EXPECT_EQ(list_dir(dir.path()),
              (std::vector<std::string>{"cfgdef.h", "cfgdef.pas"}));
  }
}

TEST(Tovimar, WarningsCiteLinesOfEveryLength) {
  // A pointer member at each line, every other line empty: the line
  // numbers on each side of a power of ten, up to past a million.
  const std::vector<long> lines = {9, 10, 99, 100, 9999, 10000, 99999, 100000,
                                   1234567};
  std::string header = "struct _cfg {\n", expected;
  long line = 1;
  for (size_t i = 0; i < lines.size(); ++i) {
    header.append(size_t(lines[i] - line - 1), '\n');
    const std::string name = "p" + std::to_string(i);
    header += "char *" + name + ";\n";
    line = lines[i];
    expected += "cfgdef.h:" + std::to_string(line) + ": warning: member '" +
                name + "' is a pointer: written as word, the 2 bytes of a "
                "near pointer (small memory model)\n";
  }
  header += "};\n";
  ScratchDir dir;
  ASSERT_TRUE(write_file(dir.file("cfgdef.h"), header));
  RunResult r = run_tovimar(dir, {"-q"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, expected);
}

TEST(Tovimar, WarningsGoToStandardErrorAndRunSucceeds) {
  ScratchDir dir;
  ASSERT_TRUE(write_file(dir.file("cfgdef.h"),
                         "struct _cfg\r\n{\r\n  int port;\r\n  char *name;\r\n"
                         "  int type;\r\n};\r\n"));
  RunResult r = run_tovimar(dir);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err,
            "cfgdef.h:4: warning: member 'name' is a pointer: written as word, "
            "the 2 bytes of a near pointer (small memory model)\n"
            "cfgdef.h:5: warning: field 'type' is a Pascal reserved word; "
            "written as '_type'\n");
  std::string unit;
  ASSERT_TRUE(read_file(dir.file("cfgdef.pas"), unit));
  EXPECT_NE(unit.find("\tport                 : integer;\r\n"
                      "\tname                 : word;\r\n"
                      "\t_type                : integer;\r\nend;\r\n"),
            std::string::npos);
}

// Quoted includes are read beside cfgdef.h; only regular files are: a
// FIFO would hang the run.
TEST(Tovimar, IncludesAreReadBesideTheHeader) {
  ScratchDir dir;
  ASSERT_TRUE(write_file(dir.file("cfgdef.h"),
                         "#include \"types.h\"\n#include \"sub\"\n"
                         "#include \"fifo\"\n"
                         "struct _cfg { flag_t f; char name[LEN]; };\n"));
  ASSERT_TRUE(write_file(dir.file("types.h"),
                         "typedef unsigned char flag_t;\n#define LEN 8\n"));
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  RunOptions options;
  options.timeout = 20;
  RunResult r = run_program({TOVIMAR_PATH}, dir.path(), options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err,
            "cfgdef.h:2: warning: cannot read included file 'sub': Is a "
            "directory; its macros and types are unknown\n"
            "cfgdef.h:3: warning: cannot read included file 'fifo': not a "
            "regular file; its macros and types are unknown\n");
  std::string unit;
  ASSERT_TRUE(read_file(dir.file("cfgdef.pas"), unit));
  EXPECT_NE(unit.find("const\r\n\tLEN = 8;\r\n\r\ntype znnp"),
            std::string::npos);
  EXPECT_NE(unit.find("\tf                    : byte;\r\n"
                      "\tname                 : array [0..LEN-1] of char;\r\n"),
            std::string::npos);
}

TEST(Tovimar, RecordDefinedOnlyInsideAnotherIsNamedWhereItIs) {
  // Its tag has file scope in C: -r finds it, the default run says so.
  ScratchDir dir;
  ASSERT_TRUE(write_file(dir.file("cfgdef.h"),
                         "struct outer {\n  struct _cfg { int a; char b; } c;\n"
                         "  long tail;\n};\n"));
  RunResult r = run_program({TOVIMAR_PATH, "-q"}, dir.path());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "tovimar: cfgdef.h: 'struct _cfg' is defined only inside "
                   "another record, at line 2; give -r _cfg to convert it\n");
  r = run_program({TOVIMAR_PATH, "-q", "-r", "_cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::string unit;
  ASSERT_TRUE(read_file(dir.file("cfgdef.pas"), unit));
  EXPECT_NE(unit.find("\ta                    : integer;\r\n"), std::string::npos);
}

TEST(Tovimar, PragmaOnceHoldsForTheHeaderItself) {
  // A header that includes itself, by its own name or through another
  // directory's name for it, is read once, as C compilers read it.
  ScratchDir dir;
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
  const std::string header =
      "#pragma once\n#include \"mail.h\"\n#include \"../sub/mail.h\"\n"
      "struct a { int x; };\nstruct _cfg { struct a y; };\n";
  ASSERT_TRUE(write_file(dir.file("sub/mail.h"), header));
  for (const char* record : {"a", "_cfg"}) {
    RunResult r = run_program({TOVIMAR_PATH, "-q", "-r", record, "sub/mail.h"},
                              dir.path());
    EXPECT_EQ(r.exit_code, 0) << record;
    EXPECT_EQ(r.err, "") << record;
  }
  RunResult r = run_program({TOVIMAR_PATH, "-q", "sub/mail.h"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  // Without it, the header is read again, up to the bound on includes.
  ASSERT_TRUE(write_file(dir.file("sub/mail.h"), header.substr(13)));
  r = run_program({TOVIMAR_PATH, "-q", "-r", "_cfg", "sub/mail.h"}, dir.path());
  EXPECT_NE(r.err.find("redefinition of 'struct _cfg'"), std::string::npos)
      << r.err;
}

// Each failure prints the banner and one message, exits 1 and leaves the
// old unit exactly as it was, with no temporary file beside it.
TEST(Tovimar, FailuresKeepTheOldUnit) {
  struct {
    const char* what;
    bool header_is_dir;
    const char* header;
    const char* message;
  } cases[] = {
      {"missing header", false, nullptr,
       "tovimar: cfgdef.h: No such file or directory\n"},
      {"header is a directory", true, nullptr,
       "tovimar: cfgdef.h: Is a directory\n"},
      {"no head line", false, "struct other\n{\nint a;\n};\n",
       "tovimar: cfgdef.h: no definition of 'struct _cfg' found\n"},
      {"empty header", false, "",
       "tovimar: cfgdef.h: no definition of 'struct _cfg' found\n"},
      {"head only in inactive code", false,
       "#ifdef __MSDOS__\nstruct _cfg\n{\nint a;\n};\n#endif\n",
       "tovimar: cfgdef.h: 'struct _cfg' is defined only in code that #if "
       "leaves out\n"},
  };
  const std::string old_unit = "unit cfgdef; { hand-kept }\r\n";
  for (const auto& c : cases) {
    ScratchDir dir;
    if (c.header_is_dir) mkdir(dir.file("cfgdef.h").c_str(), 0755);
    if (c.header) {
      ASSERT_TRUE(write_file(dir.file("cfgdef.h"), c.header));
    }
    ASSERT_TRUE(write_file(dir.file("cfgdef.pas"), old_unit));
    const std::vector<std::string> before = list_dir(dir.path());
    RunResult r = run_tovimar(dir);
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_EQ(r.out, kBanner) << c.what;
    EXPECT_EQ(r.err, c.message) << c.what;
    std::string unit;
    ASSERT_TRUE(read_file(dir.file("cfgdef.pas"), unit)) << c.what;
    EXPECT_EQ(unit, old_unit) << c.what;
    EXPECT_EQ(list_dir(dir.path()), before) << c.what;
  }
}

// A command line that is refused prints one line, exits 1 and reads and
// writes nothing: no banner, the old unit as it was.
TEST(Tovimar, RefusedCommandLineTouchesNoFile) {
  struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--verison"}, "unknown option '--verison'"},
      {{"-DISDN", "-x", "--help"}, "unknown option '-x'"},
      {{"-D"}, "option '-D' needs an argument: NAME[=VALUE]"},
      {{"-D", "2NAME"}, "option '-D': '2NAME' is not NAME or NAME=VALUE"},
      {{"--version=1"}, "option '--version' takes no argument"},
      // An empty word is no header, not even the default one.
      {{""}, "an empty argument is no header's name"},
      {{"", "cfgdef.h"}, "an empty argument is no header's name"},
      {{"cfgdef.h", ""}, "an empty argument is no header's name"},
      {{"--", ""}, "an empty argument is no header's name"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.file("cfgdef.h"), fixture("basic/cfgdef.h")));
    ASSERT_TRUE(write_file(dir.file("cfgdef.pas"), "hand-edited unit\n"));
    RunResult r = run_tovimar(dir, c.args);
    EXPECT_EQ(r.exit_code, 1) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_EQ(r.err, std::string("tovimar: ") + c.message +
                         "; try 'tovimar --help'\n");
    std::string unit;
    ASSERT_TRUE(read_file(dir.file("cfgdef.pas"), unit));
    EXPECT_EQ(unit, "hand-edited unit\n") << c.message;
    EXPECT_EQ(list_dir(dir.path()),
              (std::vector<std::string>{"cfgdef.h", "cfgdef.pas"}));
  }
}

// -D and -U reach the header as the C compiler's do, in order; a macro
// from -D that a count names becomes a constant like the header's own.
TEST(Tovimar, MacrosFromTheCommandLine) {
  const char header[] =
      "struct _cfg {\n"
      "#ifdef ISDN\n  int isdn_card;\n#endif\n"
      "  char name[LEN];\n"
      "};\n";
  struct {
    std::vector<std::string> args;
    const char* fields;
    const char* constants;
    const char* err;
  } cases[] = {
      {{},
       "\tname                 : array [0..LEN-1] of char;\r\n",
       "",
       "cfgdef.h:2: warning: group of '#ifdef ISDN' left out because the "
       "header never defines ISDN; if the C side is compiled with -DISDN, give "
       "tovimar -DISDN too, or the record does not match\n"
       "cfgdef.h:5: warning: array count name 'LEN' has no #define: the unit "
       "needs a Pascal constant LEN of the value C gives it\n"},
      {{"-DISDN", "-D", "LEN=8"},
       "\tisdn_card            : integer;\r\n"
       "\tname                 : array [0..LEN-1] of char;\r\n",
       "const\r\n\tLEN = 8;\r\n\r\n",
       ""},
      // -U decides: no warning for the group it leaves out. A later -D
      // wins over an earlier -U and the other way round.
      {{"-UISDN", "-DLEN=2*4", "-DISDN", "-UISDN"},
       "\tname                 : array [0..LEN-1] of char;\r\n",
       "const\r\n\tLEN = 2*4;\r\n\r\n",
       ""},
      // An option's text is read as C, and its faults are cited as coming
      // from the command line.
      {{"-DLEN=3 /* three", "-DISDN"},
       "\tisdn_card            : integer;\r\n"
       "\tname                 : array [0..LEN-1] of char;\r\n",
       "const\r\n\tLEN = 3;\r\n\r\n",
       "<command line>:1: warning: comment not closed before the end of the "
       "file\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.file("cfgdef.h"), header));
    RunResult r = run_tovimar(dir, c.args);
    const std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(r.exit_code, 0) << shown;
    EXPECT_EQ(r.err, c.err) << shown;
    std::string unit;
    ASSERT_TRUE(read_file(dir.file("cfgdef.pas"), unit));
    EXPECT_EQ(unit, std::string("unit cfgdef;\r\n\r\ninterface\r\n\r\n") +
                        c.constants +
                        "type znnp = record\r\nzone, net : word;\r\n"
                        "node, point : word;\r\nend;\r\n\r\n"
                        "type _cfg = record\r\n" + c.fields +
                        "end;\r\n\r\nimplementation\r\n\r\nend.\r\n")
        << shown;
  }
}

// The exit status tells a makefile whether the unit can be used: 2 when a
// warning says the record no longer matches the C layout (a member left
// out, or one of a type the unit does not declare), the unit still written
// for inspection; 0 for every other warning.
TEST(Tovimar, ExitStatusSaysWhetherTheRecordMatches) {
  struct {
    const char* body;
    int exit_code;
    const char* before = "";  // file scope, before struct _cfg
  } cases[] = {
      {"int a;", 0},
      {"char *p; int type;", 0},
      {"Int n;", 2},
      {"struct nodef s; int after;", 2},
      {"int a[0]; int after;", 2},
      {"struct { int a; }; int after;", 0},
      {"float b : 3; int after;", 2},
      // What the header spells says nothing: an include not found is
      // warned of by its name, whatever the name reads like.
      {"int a;", 0, "#include \"the record no longer matches the C layout\"\n"},
      {"int a;", 0, "#include \"a; nothing written\"\n"},
      {"int a;", 0, "#include \"expansion too large; cut\"\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.file("cfgdef.h"),
                           std::string(c.before) + cfg_struct(c.body)));
    ASSERT_TRUE(write_file(dir.file("cfgdef.pas"), "old unit\n"));
    RunResult r = run_tovimar(dir);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.body << "\n" << r.err;
    EXPECT_EQ(r.err.empty(), std::string(c.body) == "int a;" && !*c.before)
        << c.body;
    std::string unit;
    ASSERT_TRUE(read_file(dir.file("cfgdef.pas"), unit));
    EXPECT_EQ(unit.rfind("unit cfgdef;\r\n", 0), 0u) << c.body;
    EXPECT_EQ(list_dir(dir.path()),
              (std::vector<std::string>{"cfgdef.h", "cfgdef.pas"}));
  }
}

// A symbolic link named cfgdef.pas stays a link: the file it ends at is
// replaced, in that file's directory, keeping its permissions.
TEST(Tovimar, SymbolicLinkedUnitReplacesTheFileItPointsTo) {
  struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, target
    bool target_exists;
  } cases[] = {
      {"relative link", {{"cfgdef.pas", "sub/real.pas"}}, true},
      {"chain of links",
       {{"cfgdef.pas", "sub/link.pas"}, {"sub/link.pas", "real.pas"}},
       true},
      {"absolute link", {{"cfgdef.pas", "ABS/sub/real.pas"}}, true},
      {"dangling link", {{"cfgdef.pas", "sub/real.pas"}}, false},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.file("cfgdef.h"), fixture("basic/cfgdef.h")));
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    if (c.target_exists) {
      ASSERT_TRUE(write_file(dir.file("sub/real.pas"), "old unit\n"));
      chmod(dir.file("sub/real.pas").c_str(), 0640);
    }
    for (const auto& [name, target] : c.links) {
      std::string to = target;
      if (to.rfind("ABS/", 0) == 0) to = dir.path() + to.substr(3);
      ASSERT_EQ(symlink(to.c_str(), dir.file(name).c_str()), 0) << c.what;
    }
    RunResult r = run_tovimar(dir);
    EXPECT_EQ(r.exit_code, 0) << c.what << r.err;
    struct stat st;
    ASSERT_EQ(lstat(dir.file("cfgdef.pas").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.what;
    std::string unit;
    ASSERT_TRUE(read_file(dir.file("sub/real.pas"), unit)) << c.what;
    EXPECT_EQ(unit, fixture("basic/cfgdef.pas")) << c.what;
    ASSERT_EQ(stat(dir.file("sub/real.pas").c_str(), &st), 0);
    if (c.target_exists) {
      EXPECT_EQ(st.st_mode & 0777, 0640u) << c.what;
    }
    EXPECT_EQ(list_dir(dir.path()),
              (std::vector<std::string>{"cfgdef.h", "cfgdef.pas", "sub"}))
        << c.what;
    std::vector<std::string> in_sub = {"real.pas"};
    if (c.links.size() > 1) in_sub.insert(in_sub.begin(), "link.pas");
    EXPECT_EQ(list_dir(dir.file("sub")), in_sub) << c.what;
  }
}

// How to run tovimar as an ordinary user: as this one, or from root as
// nobody. Empty `why_not` when it can be done here; else why not: nobody
// may have no way into the scratch directory (a directory above it closed
// to others, as / of mode 0700) or to the program.
struct OrdinaryUser {
  RunOptions options;
  std::string why_not;
};

OrdinaryUser ordinary_user() {
  OrdinaryUser user;
  if (geteuid() != 0) return user;
  const struct passwd* nobody = getpwnam("nobody");
  if (!nobody) {
    user.why_not = "there is no user nobody to run as";
    return user;
  }
  user.options.uid = int(nobody->pw_uid);
  user.options.gid = int(nobody->pw_gid);
  ScratchDir probe;
  chmod(probe.path().c_str(), 0777);
  const RunResult r = run_program({TOVIMAR_PATH, "--version"}, probe.path(),
                                  user.options);
  if (r.exit_code == 126)
    user.why_not = "nobody cannot enter " + probe.path() +
                   ": a directory above it is closed to other users";
  else if (r.exit_code == 127 || r.exit_code == 125)
    user.why_not = "nobody cannot run " TOVIMAR_PATH
                   ": a directory above it is closed to other users";
  else if (r.exit_code != 0)
    user.why_not = "tovimar --version as nobody exits " +
                   std::to_string(r.exit_code);
  return user;
}

// Whether the unit may be replaced is decided as opening it for writing
// would: the user's own rights count, and a read-only unit is refused.
// Root may write anything, so these run as an ordinary user.
TEST(Tovimar, UnitTheUserMayNotWriteIsLeftAlone) {
  const OrdinaryUser user = ordinary_user();
  if (!user.why_not.empty()) GTEST_SKIP() << user.why_not;
  const RunOptions& as_user = user.options;
  struct {
    const char* what;
    mode_t dir_mode, unit_mode;
    std::string message;
  } cases[] = {
      {"read-only unit", 0777, 0444, "tovimar: cfgdef.pas: Permission denied\n"},
      {"read-only directory", 0555, 0666,
       "tovimar: .: cannot create a new cfgdef.pas there: Permission "
       "denied\n"},
  };
  const std::string old_unit = "unit cfgdef; { kept }\r\n";
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.file("cfgdef.h"), fixture("basic/cfgdef.h")));
    ASSERT_TRUE(write_file(dir.file("cfgdef.pas"), old_unit));
    ASSERT_EQ(chmod(dir.file("cfgdef.h").c_str(), 0644), 0);
    ASSERT_EQ(chmod(dir.file("cfgdef.pas").c_str(), c.unit_mode), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), c.dir_mode), 0);
    RunResult r = run_program({TOVIMAR_PATH}, dir.path(), as_user);
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_EQ(r.out, kBanner) << c.what;
    EXPECT_EQ(r.err, c.message) << c.what;
    std::string unit;
    ASSERT_TRUE(read_file(dir.file("cfgdef.pas"), unit));
    EXPECT_EQ(unit, old_unit) << c.what;
    EXPECT_EQ(list_dir(dir.path()),
              (std::vector<std::string>{"cfgdef.h", "cfgdef.pas"}))
        << c.what;
    chmod(dir.path().c_str(), 0755);
  }
}

// Root may write any unit, so it replaces one of another user's or a
// read-only one; as sed -i does, the new unit keeps the owner, the group
// and the permissions, but never a set-user-ID or set-group-ID bit.
TEST(Tovimar, RootKeepsTheOwnerAndModeButNoSetIdBits) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  struct {
    const char* what;
    uid_t uid;
    gid_t gid;
    mode_t mode, kept;
  } cases[] = {
      {"read-only unit of root's", 0, 0, 0444, 0444},
      {"another user's unit", 65534, 65534, 0640, 0640},
      {"set-user-ID unit of another user", 65534, 65534, 04664, 0664},
      {"set-group-ID unit of another group", 0, 65534, 02775, 0775},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.file("cfgdef.h"), fixture("basic/cfgdef.h")));
    ASSERT_TRUE(write_file(dir.file("cfgdef.pas"), "old unit\n"));
    ASSERT_EQ(chown(dir.file("cfgdef.pas").c_str(), c.uid, c.gid), 0);
    ASSERT_EQ(chmod(dir.file("cfgdef.pas").c_str(), c.mode), 0);
    RunResult r = run_tovimar(dir);
    EXPECT_EQ(r.exit_code, 0) << c.what << r.err;
    std::string unit;
    ASSERT_TRUE(read_file(dir.file("cfgdef.pas"), unit));
    EXPECT_EQ(unit, fixture("basic/cfgdef.pas")) << c.what;
    struct stat st;
    ASSERT_EQ(stat(dir.file("cfgdef.pas").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.uid) << c.what;
    EXPECT_EQ(st.st_gid, c.gid) << c.what;
    EXPECT_EQ(st.st_mode & 07777, c.kept) << c.what;
  }
}

// Includes that cannot be read to their end, and includes without end:
// each is one warning, and the run still ends quickly with a unit.
TEST(Tovimar, IncludeReadErrorsAndLimitsAreWarnings) {
  struct {
    const char* what;
    std::string header;
    std::vector<std::pair<std::string, std::string>> files;
    std::string warnings;
  } cases[] = {
      {"read error", "#include \"/proc/self/mem\"\n", {},
       "cfgdef.h:1: warning: cannot read included file '/proc/self/mem': "
       "Input/output error; its macros and types are unknown\n"},
      {"includes itself three times", "#include \"a.h\"\n",
       {{"a.h", "#include \"a.h\"\n#include \"a.h\"\n#include \"a.h\"\n"}},
       "a.h:1: warning: #include nested more than 16 deep; 'a.h' not read\n"
       "a.h:3: warning: more than 10000 files included: 'a.h' and every later "
       "#include not read; their macros and types are unknown\n"},
      // Blanks, which cost little to read even under the sanitizers.
      {"100 MiB include", "#include \"big.h\"\n#include \"a.h\"\n",
       {{"big.h", std::string(100 << 20, ' ')}, {"a.h", "#define LATER 1\n"}},
       "cfgdef.h:1: warning: included files hold more than 64 MiB: the rest "
       "of 'big.h' and every later #include not read; their macros and "
       "types are unknown\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.file("cfgdef.h"),
                           c.header + "struct _cfg { int a; };\n"));
    for (const auto& [name, text] : c.files)
      ASSERT_TRUE(write_file(dir.file(name), text));
    RunOptions options;
    options.timeout = 60;
    RunResult r = run_program({TOVIMAR_PATH}, dir.path(), options);
    EXPECT_EQ(r.exit_code, 0) << c.what;
    EXPECT_EQ(r.err, c.warnings) << c.what;
    std::string unit;
    ASSERT_TRUE(read_file(dir.file("cfgdef.pas"), unit)) << c.what;
    EXPECT_NE(unit.find("\ta                    : integer;\r\nend;"),
              std::string::npos)
        << c.what;
  }
}

TEST(Tovimar, FailureWithoutOldUnitCreatesNone) {
  ScratchDir dir;
  ASSERT_TRUE(write_file(dir.file("cfgdef.h"), "int nothing;\n"));
  RunResult r = run_tovimar(dir);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"cfgdef.h"});
}

// --layout-test converts exactly as without it and writes the two files the
// core makes for this header beside the unit.
TEST(Tovimar, LayoutTestWritesBothFilesBesideTheSameUnit) {
  const std::string header =
      "struct _cfg\n{\n  int port;\n  char *name;\n  char flag;\n};\n";
  ScratchDir plain, with_test;
  ASSERT_TRUE(write_file(plain.file("cfgdef.h"), header));
  ASSERT_TRUE(write_file(with_test.file("cfgdef.h"), header));
  const RunResult without = run_tovimar(plain);
  const RunResult with = run_tovimar(with_test, {"--layout-test"});
  EXPECT_EQ(with.exit_code, 0);
  EXPECT_EQ(with.out, kBanner);
  EXPECT_EQ(with.err, without.err);
  EXPECT_NE(with.err, "");  // the pointer's warning, not an argument warning
  std::string unit, plain_unit, c_test, pascal_test;
  ASSERT_TRUE(read_file(with_test.file("cfgdef.pas"), unit));
  ASSERT_TRUE(read_file(plain.file("cfgdef.pas"), plain_unit));
  EXPECT_EQ(unit, plain_unit);
  EXPECT_EQ(list_dir(plain.path()),
            (std::vector<std::string>{"cfgdef.h", "cfgdef.pas"}));
  EXPECT_EQ(list_dir(with_test.path()),
            (std::vector<std::string>{"cfgdef.h", "cfgdef.pas", "cfgtest.c",
                                      "cfgtest.pas"}));
  ASSERT_TRUE(read_file(with_test.file("cfgtest.c"), c_test));
  ASSERT_TRUE(read_file(with_test.file("cfgtest.pas"), pascal_test));
  EXPECT_EQ(c_test, cfgtest_c(layout_of(header)));
  EXPECT_EQ(pascal_test, cfgtest_pas(layout_of(header)));
  // The help says what the option does.
  const RunResult help = run_tovimar(plain, {"--help"});
  EXPECT_NE(help.out.find("  --layout-test     also write the layout test cfgtest.c and cfgtest.pas"),
            std::string::npos);
}

// When the conversion or one of the three files fails, nothing is
// replaced: the old unit and the old layout test stay as they were and no
// temporary file is left.
TEST(Tovimar, LayoutTestFailuresKeepEveryOldFile) {
  std::string many = "struct _cfg\n{\n";
  for (int i = 0; i < 300; ++i) many += "  int member_" + std::to_string(i) + ";\n";
  many += "};\n";
  struct {
    const char* what;
    std::string header;
    bool pascal_test_is_dir;
    long file_size_limit;
    const char* message;
  } cases[] = {
      {"no head", "int nothing;\n", false, -1,
       "tovimar: cfgdef.h: no definition of 'struct _cfg' found\n"},
      {"cfgtest.pas is a directory", many, true, -1,
       "tovimar: cfgtest.pas: Is a directory\n"},
      // The unit fits in the limit, cfgtest.c does not.
      {"cfgtest.c too large", many, false, 20000,
       "tovimar: cfgtest.c: File too large\n"},
  };
  const std::string old_unit = "unit cfgdef; { hand-kept }\r\n";
  const std::string old_c_test = "/* the old cfgtest.c */\r\n";
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.file("cfgdef.h"), c.header));
    ASSERT_TRUE(write_file(dir.file("cfgdef.pas"), old_unit));
    ASSERT_TRUE(write_file(dir.file("cfgtest.c"), old_c_test));
    if (c.pascal_test_is_dir) {
      ASSERT_EQ(mkdir(dir.file("cfgtest.pas").c_str(), 0755), 0);
    }
    const std::vector<std::string> before = list_dir(dir.path());
    RunOptions options;
    options.file_size_limit = c.file_size_limit;
    const RunResult r =
        run_program({TOVIMAR_PATH, "--layout-test"}, dir.path(), options);
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_EQ(r.err, c.message) << c.what;
    std::string unit, c_test;
    ASSERT_TRUE(read_file(dir.file("cfgdef.pas"), unit));
    ASSERT_TRUE(read_file(dir.file("cfgtest.c"), c_test));
    EXPECT_EQ(unit, old_unit) << c.what;
    EXPECT_EQ(c_test, old_c_test) << c.what;
    EXPECT_EQ(list_dir(dir.path()), before) << c.what;
  }
}

// No output takes the place of a file the run reads, of the one its
// standard output goes to, of a FIFO or a device, or of another output:
// each is refused with status 1 before anything is replaced, and every
// file stays as it was.
TEST(Tovimar, OutputsNeverReplaceWhatTheRunReadsOrWhatIsNoFile) {
  struct {
    const char* what;
    std::vector<std::string> args;
    const char* setup;  // shell commands run in the directory first
    const char* message;
  } cases[] = {
      {"-o names an include", {"-o", "types.h"}, "",
       "tovimar: types.h: the unit would be written over this file, which "
       "the run reads; give another file name with -o\n"},
      {"-o names an include by a hard link", {"-o", "other.pas"},
       "ln types.h other.pas",
       "tovimar: types.h: the unit would be written over this file, which "
       "the run reads; give another file name with -o\n"},
      {"the unit is a link to an include", {}, "ln -sf types.h cfgdef.pas",
       "tovimar: types.h: the unit would be written over this file, which "
       "the run reads; give another file name with -o\n"},
      {"the layout test is a link to an include", {"--layout-test"},
       "ln -s types.h cfgtest.c",
       "tovimar: types.h: the layout test 'cfgtest.c' would be written over "
       "this file, which the run reads\n"},
      {"the layout test is a link to the unit", {"--layout-test"},
       "ln -s cfgdef.pas cfgtest.pas",
       "tovimar: cfgdef.pas: the unit and the layout test 'cfgtest.pas' "
       "would be one file\n"},
      {"the layout test is a link to the unit to be", {"--layout-test"},
       "rm cfgdef.pas; ln -s ./cfgdef.pas cfgtest.c",
       "tovimar: cfgdef.pas: the unit and the layout test 'cfgtest.c' would "
       "be one file\n"},
      {"the unit is a FIFO", {}, "rm cfgdef.pas; mkfifo cfgdef.pas",
       "tovimar: cfgdef.pas: not a regular file: only a regular file is "
       "replaced\n"},
      {"the unit is a link to a device", {}, "rm cfgdef.pas; ln -s /dev/null cfgdef.pas",
       "tovimar: cfgdef.pas: not a regular file: only a regular file is "
       "replaced\n"},
      {"the unit is standard output, a file", {"-o", "/dev/stdout"}, "",
       "tovimar: /dev/stdout: the unit would be written over the file that "
       "standard output goes to\n"},
      {"the layout test is a link to a FIFO", {"--layout-test"},
       "mkfifo fifo; ln -s fifo cfgtest.pas",
       "tovimar: cfgtest.pas: not a regular file: only a regular file is "
       "replaced\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.file("cfgdef.h"),
                           "#include \"types.h\"\nstruct _cfg { word w; };\n"));
    ASSERT_TRUE(write_file(dir.file("types.h"), "typedef unsigned int word;\n"));
    ASSERT_TRUE(write_file(dir.file("cfgdef.pas"), "old unit\n"));
    ASSERT_EQ(run_program({"/bin/sh", "-c", c.setup}, dir.path()).exit_code, 0)
        << c.what;
    const std::vector<std::string> before = list_dir(dir.path());
    // Standard output goes to a file the test reads: the banner is all
    // that may be in it.
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$@\" > out.txt",
                                     "sh", TOVIMAR_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const RunResult r = run_program(argv, dir.path());
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_EQ(r.err, c.message) << c.what;
    std::string types, out;
    ASSERT_TRUE(read_file(dir.file("types.h"), types)) << c.what;
    EXPECT_EQ(types, "typedef unsigned int word;\n") << c.what;
    ASSERT_TRUE(read_file(dir.file("out.txt"), out)) << c.what;
    EXPECT_EQ(out, kBanner) << c.what;
    std::vector<std::string> after = list_dir(dir.path());
    after.erase(std::find(after.begin(), after.end(), "out.txt"));
    EXPECT_EQ(after, before) << c.what;
    std::string unit;
    if (std::string(c.setup).find("cfgdef.pas") == std::string::npos) {
      ASSERT_TRUE(read_file(dir.file("cfgdef.pas"), unit));
      EXPECT_EQ(unit, "old unit\n") << c.what;
    }
  }
}

// A header is a file of its own: standard input, a terminal or a device
// is refused, since the unit is named and placed after the header.
TEST(Tovimar, HeaderThatIsStandardInputOrADeviceIsRefused) {
  ScratchDir dir;
  ASSERT_TRUE(write_file(dir.file("cfgdef.h"), "struct _cfg { int a; };\n"));
  struct {
    const char* what;
    const char* command;
    const char* message;
  } cases[] = {
      {"standard input, a pipe", "cat cfgdef.h | exec \"$0\" -o x.pas /dev/stdin",
       "tovimar: /dev/stdin: the header is standard input; give the header's "
       "own file name\n"},
      {"standard input, a file", "exec \"$0\" -o x.pas /dev/stdin < cfgdef.h",
       "tovimar: /dev/stdin: the header is standard input; give the header's "
       "own file name\n"},
      {"a device", "exec \"$0\" -o x.pas /dev/zero",
       "tovimar: /dev/zero: not a regular file or a pipe\n"},
  };
  for (const auto& c : cases) {
    const RunResult r =
        run_program({"/bin/sh", "-c", c.command, TOVIMAR_PATH}, dir.path());
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_EQ(r.err, c.message) << c.what;
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"cfgdef.h"})
        << c.what;
  }
  // A pipe by its name is read: the unit is named by -o.
  const RunResult r = run_program(
      {"/bin/sh", "-c", "mkfifo p.h; cat cfgdef.h > p.h & exec \"$0\" -o x.pas p.h",
       TOVIMAR_PATH},
      dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::string unit;
  EXPECT_TRUE(read_file(dir.file("x.pas"), unit));
  EXPECT_NE(unit.find("\ta                    : integer;"), std::string::npos);
}

// A unit's name may be as long as the directory allows, 255 bytes on most
// file systems: its temporary file then takes a shorter name.
TEST(Tovimar, LongestUnitNameTheDirectoryHoldsIsWritten) {
  ScratchDir dir;
  ASSERT_TRUE(write_file(dir.file("cfgdef.h"), "struct _cfg { int a; };\n"));
  const long longest = pathconf(dir.path().c_str(), _PC_NAME_MAX);
  ASSERT_GT(longest, 8);
  const std::string name = std::string(size_t(longest) - 4, 'a') + ".pas";
  ASSERT_TRUE(write_file(dir.file(name), "old unit\n"));
  const RunResult r = run_tovimar(dir, {"-o", name});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::string unit;
  ASSERT_TRUE(read_file(dir.file(name), unit));
  EXPECT_EQ(unit.rfind("unit " + name.substr(0, name.size() - 4) + ";\r\n", 0), 0u);
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{name, "cfgdef.h"}));
}

// The layout test's #include leads from where its C file is to the header
// read, as the system resolves it: through a linked directory, whose ".."
// is the directory the link leads to, not the one that holds it.
TEST(Tovimar, LayoutTestIncludesTheHeaderThroughLinkedDirectories) {
  struct {
    const char* what;
    const char* setup;
    const char* cwd;
    std::vector<std::string> args;
    const char* c_file;
  } cases[] = {
      {"unit in a linked directory", "mkdir -p inc real && ln -s ../real inc/out",
       "inc", {"-o", "out/x.pas", "h.h"}, "real/xtest.c"},
      {"header through link/..", "mkdir -p inc real && ln -s ../real inc/out",
       ".", {"-o", "x.pas", "inc/out/../h.h"}, "xtest.c"},
      {"both beside each other", "mkdir -p inc", "inc", {"h.h"}, "inc/htest.c"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_EQ(run_program({"/bin/sh", "-c", c.setup}, dir.path()).exit_code, 0);
    // Where "inc/out/../h.h" leads: real/../h.h.
    const std::string header = std::string(c.what) == "header through link/.."
                                   ? dir.file("h.h")
                                   : dir.file("inc/h.h");
    ASSERT_TRUE(write_file(header, "struct _cfg { char a; };\n"));
    std::vector<std::string> argv = {TOVIMAR_PATH, "--layout-test"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const RunResult r = run_program(argv, dir.path() + "/" + c.cwd);
    ASSERT_EQ(r.exit_code, 0) << c.what << r.err;
    std::string c_test;
    ASSERT_TRUE(read_file(dir.file(c.c_file), c_test)) << c.what;
    const size_t at = c_test.find("#include \"");
    ASSERT_NE(at, std::string::npos) << c.what;
    const size_t start = at + 10;
    const std::string include = c_test.substr(start, c_test.find('"', start) - start);
    // What a C compiler opens: the path from the C file's directory.
    const std::string c_dir = dir.file(c.c_file).substr(
        0, dir.file(c.c_file).rfind('/') + 1);
    struct stat opened, read;
    ASSERT_EQ(stat((c_dir + include).c_str(), &opened), 0) << c.what << ": " << include;
    ASSERT_EQ(stat(header.c_str(), &read), 0);
    EXPECT_TRUE(opened.st_dev == read.st_dev && opened.st_ino == read.st_ino)
        << c.what << ": " << include;
  }
}

// The three files of the layout test are replaced together or not at all:
// a rename that cannot be done is found before the first. In a sticky
// directory an ordinary user may not replace another user's file.
TEST(Tovimar, LayoutTestFileThatCannotBeReplacedKeepsAllThree) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const OrdinaryUser user = ordinary_user();
  if (!user.why_not.empty()) GTEST_SKIP() << user.why_not;
  ScratchDir dir;
  const std::vector<std::pair<std::string, std::string>> old_files = {
      {"cfgdef.pas", "old unit\n"}, {"cfgtest.c", "old c\n"},
      {"cfgtest.pas", "old pascal\n"}};
  ASSERT_TRUE(write_file(dir.file("cfgdef.h"), "struct _cfg { int a; };\n"));
  for (const auto& [name, text] : old_files) {
    ASSERT_TRUE(write_file(dir.file(name), text));
    ASSERT_EQ(chmod(dir.file(name).c_str(), 0666), 0);
    // cfgtest.pas stays root's.
    if (name != "cfgtest.pas") {
      ASSERT_EQ(chown(dir.file(name).c_str(), uid_t(user.options.uid),
                      gid_t(user.options.gid)),
                0);
    }
  }
  ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
  const RunResult r =
      run_program({TOVIMAR_PATH, "--layout-test"}, dir.path(), user.options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "tovimar: cfgtest.pas: Operation not permitted\n");
  for (const auto& [name, text] : old_files) {
    std::string now;
    ASSERT_TRUE(read_file(dir.file(name), now));
    EXPECT_EQ(now, text) << name;
  }
  EXPECT_EQ(list_dir(dir.path()),
            (std::vector<std::string>{"cfgdef.h", "cfgdef.pas", "cfgtest.c",
                                      "cfgtest.pas"}));
  chmod(dir.path().c_str(), 0755);
}

// A file of the layout test that cannot be replaced is found before
// anything is renamed: one marked immutable (chattr +i), or one whose link
// leads into a directory marked append-only (chattr +a), where a
// temporary file could be neither renamed nor removed. The unit and the
// other file stay as well, and nothing is left behind.
TEST(Tovimar, UnchangeableLayoutTestFileKeepsAllThree) {
  const struct {
    const char* what;
    const char* setup;
    const char* undo;
  } cases[] = {
      {"immutable", "chattr +i cfgtest.pas", "chattr -i cfgtest.pas"},
      {"in an append-only directory",
       "mkdir other && mv cfgtest.pas other/ && ln -s other/cfgtest.pas . && "
       "chattr +a other",
       "chattr -a other"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    const std::vector<std::pair<std::string, std::string>> old_files = {
        {"cfgdef.pas", "old unit\n"}, {"cfgtest.c", "old c\n"},
        {"cfgtest.pas", "old pascal\n"}};
    ASSERT_TRUE(write_file(dir.file("cfgdef.h"), "struct _cfg { int a; };\n"));
    for (const auto& [name, text] : old_files)
      ASSERT_TRUE(write_file(dir.file(name), text));
    if (run_program({"/bin/sh", "-c", std::string(c.setup) + " 2>/dev/null"},
                    dir.path())
            .exit_code != 0)
      GTEST_SKIP() << "chattr needs root and a file system that has it";
    const std::vector<std::string> before = list_dir(dir.path());
    const RunResult r = run_program({TOVIMAR_PATH, "--layout-test"}, dir.path());
    const std::vector<std::string> in_other = list_dir(dir.file("other"));
    run_program({"/bin/sh", "-c", c.undo}, dir.path());
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_EQ(r.err, "tovimar: cfgtest.pas: Operation not permitted\n") << c.what;
    for (const auto& [name, text] : old_files) {
      std::string now;
      ASSERT_TRUE(read_file(dir.file(name), now));
      EXPECT_EQ(now, text) << c.what << ": " << name;
    }
    EXPECT_EQ(list_dir(dir.path()), before) << c.what;
    EXPECT_LE(in_other.size(), 1u) << c.what << ": a temporary file left";
  }
}

// Records given by the ten thousand cost time in their number, not its
// square: 50,000 -r options, each a record of the header, are written well
// within the time limit (checking each name against every earlier one
// took 16 s).
TEST(Tovimar, FiftyThousandRecordsTakeTimeInTheirNumber) {
  constexpr int kRecords = 50000;
  std::string header;
  std::vector<std::string> argv = {TOVIMAR_PATH};
  for (int i = 0; i < kRecords; ++i) {
    header += "struct R" + std::to_string(i) + " { int a; };\n";
    argv.push_back("-rR" + std::to_string(i));
  }
  argv.push_back("h.h");
  ScratchDir dir;
  ASSERT_TRUE(write_file(dir.file("h.h"), header));
  RunOptions options;
  options.timeout = 10;
  const RunResult r = run_program(argv, dir.path(), options);
  EXPECT_EQ(r.signal, 0) << "killed after " << options.timeout << " s";
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::string unit;
  ASSERT_TRUE(read_file(dir.file("h.pas"), unit));
  EXPECT_NE(unit.find("type R" + std::to_string(kRecords - 1) + " = record\r\n"),
            std::string::npos);
}

}  // namespace
