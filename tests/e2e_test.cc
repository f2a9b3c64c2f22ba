// Copyright 2026 The tovimar Authors.
// Runs the built tovimar in a scratch directory, as a user would.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "cfgtest.h"
#include "run_program.h"

namespace {

const char kBanner[] = "\r\nTovimar v1\r\n\r\n";

// A scratch directory, removed at the end of each test.
class ScratchDir {
 public:
  ScratchDir() : path_(make_temp_dir()) {}
  ~ScratchDir() { remove_tree(path_); }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string fixture(const std::string& name) {
  std::string text;
  EXPECT_TRUE(read_file(std::string(FIXTURE_DIR) + "/" + name, text)) << name;
  return text;
}

RunResult run_tovimar(const ScratchDir& dir,
                      const std::vector<std::string>& args = {}) {
  std::vector<std::string> argv = {TOVIMAR_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv, dir.path());
}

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

TEST(Tovimar, ArgumentsAreIgnoredAndOldUnitReplaced) {
  ScratchDir dir;
  ASSERT_TRUE(write_file(dir.file("cfgdef.h"), fixture("basic/cfgdef.h")));
  ASSERT_TRUE(write_file(dir.file("cfgdef.pas"), "old unit\n"));
  chmod(dir.file("cfgdef.pas").c_str(), 0640);
  RunResult r = run_tovimar(dir, {"other.h", "-x"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err,
            "tovimar: warning: arguments are ignored; try 'tovimar --help'\n");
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
      {{"--help"}, "usage: tovimar\n"},
      {{"-h"}, "usage: tovimar\n"},
      {{"other.h", "--help"}, "usage: tovimar\n"},
      {{"--version"}, "tovimar 1.0.0\n"},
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
  EXPECT_NE(help.out.find("  --layout-test  also write cfgtest.c and cfgtest.pas"),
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

}  // namespace
