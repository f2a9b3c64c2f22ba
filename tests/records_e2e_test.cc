// Copyright 2026 The tovimar Authors.
// Other headers and records, end to end on the built program: a header
// argument with its includes beside it, -o, -r, and the names refused.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "tovimar_run.h"
#include "unit_check.h"

namespace {

const char kMsgApi[] =
    "/* Message base records. */\n"
    "#include \"types.h\"\n"
    "struct _netaddr { word zone, net, node, point; };\n"
    "typedef struct _xmsg {\n"
    "  char from[NAMELEN];\n"
    "  struct _netaddr orig;\n"
    "  char *subject;\n"
    "} XMSG;\n"
    "struct _log { Foo f; };\n";

// A header in another directory: its include is read beside it, warnings
// cite both by the paths read, and the unit goes beside it, named after it.
TEST(OtherHeaders, HeaderArgumentWithItsIncludesBesideIt) {
  ScratchDir dir;
  ASSERT_EQ(mkdir(dir.file("cfg").c_str(), 0755), 0);
  ASSERT_TRUE(write_file(dir.file("cfg/msgapi.h"), kMsgApi));
  ASSERT_TRUE(write_file(dir.file("cfg/types.h"),
                         "typedef unsigned short word;\n#define NAMELEN 36\n"
                         "#include \"missing.h\"\n"));
  // A decoy in the working directory. Were the include looked up there instead of beside the
  // header, the unit would say NAMELEN = 99, not 36.
  ASSERT_TRUE(write_file(dir.file("types.h"), "#define NAMELEN 99\n"));
  // One -r comes before the header argument and one after it, so options and header may be mixed.
  // XMSG is the typedef name of struct _xmsg, and the unit's record takes the name that was asked
  // for.
  RunResult r = run_tovimar(dir, {"-r", "_netaddr", "cfg/msgapi.h", "-r", "XMSG"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, kBanner);
  // The whole text is compared, so the unknown Foo of _log, which was not asked for, must draw no
  // warning.
  EXPECT_EQ(r.err,
            "cfg/types.h:3: warning: cannot read included file 'missing.h': "
            "No such file or directory; its macros and types are unknown\n"
            "cfg/msgapi.h:7: warning: member 'subject' is a pointer: written "
            "as word, the 2 bytes of a near pointer (small memory model)\n");
  std::string unit;
  ASSERT_TRUE(read_file(dir.file("cfg/msgapi.pas"), unit));
  EXPECT_EQ(unit, with_crlf("unit msgapi;\n\ninterface\n\n"
                            "const\n\tNAMELEN = 36;\n\n"
                            "type _netaddr = record\n"
                            "\tzone                 : word;\n"
                            "\tnet                  : word;\n"
                            "\tnode                 : word;\n"
                            "\tpoint                : word;\n"
                            "end;\n\n"
                            "type XMSG = record\n"
                            "\tfrom                 : array [0..NAMELEN-1] of char;\n"
                            "\torig                 : _netaddr;\n"
                            "\tsubject              : word;\n"
                            "end;\n\n"
                            "implementation\n\nend.\n"));
  // The working directory gains no file: the unit went to cfg, and neither directory keeps a
  // temporary one.
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"cfg", "types.h"}));
  EXPECT_EQ(list_dir(dir.file("cfg")),
            (std::vector<std::string>{"msgapi.h", "msgapi.pas", "types.h"}));
}

// -o names the file and the unit; a long name is warned about; the exit
// status follows the records written, not the header's others.
TEST(OtherHeaders, OutputFileAndExitStatus) {
  ScratchDir dir;
  ASSERT_TRUE(write_file(dir.file("msgapi.h"), kMsgApi));
  ASSERT_TRUE(write_file(dir.file("types.h"), "#define NAMELEN 4\n"));
  RunResult r = run_tovimar(dir, {"msgapi.h", "--output=messagebase.pas",
                                  "--record=_netaddr"});
  EXPECT_EQ(r.exit_code, 0);
  // 'messagebase' has 11 characters, and its first 8 give MESSAGEB. XMSG's pointer warning must be
  // absent, since only _netaddr is written.
  EXPECT_EQ(r.err,
            "tovimar: warning: unit name 'messagebase' is longer than 8 "
            "characters: Turbo Pascal on DOS finds a unit's file by the first "
            "8, so 'uses messagebase' looks for MESSAGEB.TPU\n");
  std::string unit;
  ASSERT_TRUE(read_file(dir.file("messagebase.pas"), unit));
  // The 19 characters are "unit " (5), the name (11), the semicolon (1) and CR LF (2).
  EXPECT_EQ(unit.substr(0, 19), "unit messagebase;\r\n");
  // Foo is declared nowhere: the unit cannot be compiled as it is.
  r = run_tovimar(dir, {"msgapi.h", "-o", "log.pas", "-r", "_log"});
  EXPECT_EQ(r.exit_code, 2);
  // Same header, but _xmsg needs nothing from Foo, so the status is back to 0; its pointer warning
  // doesn't raise it.
  r = run_tovimar(dir, {"msgapi.h", "-o", "x.pas", "-r", "_xmsg"});
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_TRUE(write_file(dir.file("bad.h"),
                         "struct _a { int a; struct _b b; int c; };\n"
                         "struct _c { struct _b b; };\n"));
  r = run_tovimar(dir, {"bad.h", "-r", "_a"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err,
            "bad.h:1: warning: member 'b': 'struct _b' is not defined before "
            "it, so its size is not known; nothing written, and the record no "
            "longer matches the C layout from here on\n");
  // Status 2 still leaves a unit on disk, unlike the refusals with status 1 below.
  EXPECT_TRUE(read_file(dir.file("bad.pas"), unit));
}

// Without -r, or with the default names given, the unit is the one of a
// run without options, byte for byte.
TEST(OtherHeaders, DefaultNamesGiveTheSameUnit) {
  // The forms that name no header rely on cfgdef.h being the default.
  const std::vector<std::vector<std::string>> forms = {
      {"cfgdef.h"}, {"./cfgdef.h"}, {"-r", "_cfg"}, {"-o", "cfgdef.pas"},
      {"cfgdef.h", "-o", "cfgdef.pas", "-r", "_cfg"}};
  for (const char* header : {"basic/cfgdef.h", "mailer/cfgdef.h"}) {
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.file("cfgdef.h"), fixture(header)));
    ASSERT_TRUE(write_file(dir.file("mailtypes.h"), fixture("mailer/mailtypes.h")));
    RunResult plain = run_tovimar(dir, {});
    ASSERT_EQ(plain.exit_code, 0) << header;
    std::string expected, unit;
    ASSERT_TRUE(read_file(dir.file("cfgdef.pas"), expected));
    for (const auto& args : forms) {
      // Removing the last unit keeps a run that writes nothing from passing on the file of the run
      // before it.
      ASSERT_EQ(unlink(dir.file("cfgdef.pas").c_str()), 0);
      RunResult r = run_tovimar(dir, args);
      EXPECT_EQ(r.exit_code, 0) << header << " " << args[0];
      // This holds for ./cfgdef.h too, so a warning must not cite the header differently for the
      // leading "./".
      EXPECT_EQ(r.err, plain.err) << header << " " << args[0];
      ASSERT_TRUE(read_file(dir.file("cfgdef.pas"), unit));
      EXPECT_EQ(unit, expected) << header << " " << args[0];
    }
  }
}

// Every refusal exits 1 and writes nothing: the header and an old unit
// stay as they were, and no temporary file is left.
TEST(OtherHeaders, RefusedNamesWriteNothing) {
  // `banner` tells whether the banner is printed before the refusal. The cases without it are
  // settled by the arguments alone; the link, the absent records and the missing headers take a
  // look at the files. In the case with _usr and PUSER, one good record doesn't save the run. The
  // last case wants the escape byte in the file name shown as the four characters \x1b.
  struct {
    std::vector<std::string> args;
    bool banner;
    const char* message;
  } cases[] = {
      {{"user.h", "other.h"}, false,
       "tovimar: only one header can be read: 'user.h', then 'other.h'; try "
       "'tovimar --help'\n"},
      {{"user.h", "-o", "user.h"}, true,
       "tovimar: user.h: the unit would be written over the header; give "
       "another file name with -o\n"},
      {{"user.h", "-o", "./link.h"}, true,
       "tovimar: user.h: the unit would be written over the header; give "
       "another file name with -o\n"},
      {{"user.h", "-o", "user-1.pas"}, false,
       "tovimar: unit name 'user-1' of 'user-1.pas' is not a Pascal "
       "identifier; give another file name with -o\n"},
      {{"user.h", "-r", "_nope"}, true,
       "tovimar: no struct or union '_nope' in user.h\n"},
      {{"user.h", "-r", "_usr", "-r", "PUSER"}, true,
       "tovimar: no struct or union 'PUSER' in user.h\n"},
      {{"user.h", "-r", "USER"}, false,
       "tovimar: record 'USER' has the unit's name 'user' (Pascal ignores "
       "case); give the unit another file name with -o\n"},
      {{"missing.h"}, true, "tovimar: missing.h: No such file or directory\n"},
      {{"-o", "x.pas", "no\x1b.h"}, true,
       "tovimar: no\\x1b.h: No such file or directory\n"},
  };
  // USER differs from the default unit name 'user' only in case, and PUSER names a pointer to the
  // record, not a record.
  const std::string header =
      "typedef struct _usr { int a; } USER, *PUSER;\n";
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.file("user.h"), header));
    // The link reaches the header under another name, so comparing the two path strings would not
    // notice that -o points at it.
    ASSERT_EQ(symlink("user.h", dir.file("link.h").c_str()), 0);
    // The cases without -o would write to user.pas, so its old text shows whether one did.
    ASSERT_TRUE(write_file(dir.file("user.pas"), "old unit\n"));
    const std::vector<std::string> before = list_dir(dir.path());
    RunResult r = run_tovimar(dir, c.args);
    EXPECT_EQ(r.exit_code, 1) << c.message;
    EXPECT_EQ(r.out, c.banner ? kBanner : "") << c.message;
    EXPECT_EQ(r.err, c.message);
    std::string text;
    ASSERT_TRUE(read_file(dir.file("user.h"), text));
    EXPECT_EQ(text, header) << c.message;
    ASSERT_TRUE(read_file(dir.file("user.pas"), text));
    EXPECT_EQ(text, "old unit\n") << c.message;
    // The listing holds names only, which is why the two contents are read above; it catches a
    // stray x.pas, user-1.pas or temporary file.
    EXPECT_EQ(list_dir(dir.path()), before) << c.message;
  }
}

}  // namespace
