// Copyright 2026 The tovimar Authors.
// What README.md shows is what a user gets: the worked example is the
// bundled one, its Pascal program reads and writes the record, its
// makefiles behave as it says under make, and its clang commands judge
// the layout test.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_program.h"
#include "tovimar_run.h"

namespace {

// The text of the first fenced block after `after` in `text` that opens
// with the line `fence`: its lines up to the next line "```".
std::string fenced_block(const std::string& text, size_t after,
                         const std::string& fence) {
  const size_t open = text.find("\n" + fence + "\n", after);
  if (open == std::string::npos) return "(no " + fence + " block)";
  const size_t start = open + fence.size() + 2;
  const size_t end = text.find("\n```\n", start - 1);
  return end == std::string::npos ? "(unclosed)"
                                  : text.substr(start, end + 1 - start);
}

// The text of every fenced block in `text` that opens with `fence`.
std::vector<std::string> fenced_blocks(const std::string& text,
                                       const std::string& fence) {
  std::vector<std::string> blocks;
  for (size_t at = text.find("\n" + fence + "\n"); at != std::string::npos;
       at = text.find("\n" + fence + "\n", at + 1))
    blocks.push_back(fenced_block(text, at, fence));
  return blocks;
}

std::string without_cr(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

std::string readme_text() {
  std::string readme;
  EXPECT_TRUE(read_file(README_PATH, readme));
  return readme;
}

std::string readme_section(const std::string& title) {
  const std::string readme = readme_text();
  const size_t at = readme.find("\n## " + title + "\n");
  EXPECT_NE(at, std::string::npos) << title;
  if (at == std::string::npos) return std::string();
  return readme.substr(at, readme.find("\n## ", at + 1) - at);
}

// The example header and its include, copied into `dir`.
void copy_example(const std::string& dir) {
  std::string header, types;
  EXPECT_TRUE(read_file(EXAMPLES_DIR "/cfgdef.h", header));
  EXPECT_TRUE(read_file(EXAMPLES_DIR "/mailtypes.h", types));
  EXPECT_TRUE(write_file(dir + "/cfgdef.h", header));
  EXPECT_TRUE(write_file(dir + "/mailtypes.h", types));
}

// The example header and its include, converted in a fresh directory
// with `args`; the directory is returned for removal.
std::string convert_example(const std::vector<std::string>& args,
                            RunResult& r) {
  const std::string dir = make_temp_dir();
  copy_example(dir);
  std::vector<std::string> argv = {TOVIMAR_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  r = run_program(argv, dir);
  return dir;
}

TEST(Readme, WorkedExampleIsTheBundledOne) {
  const std::string section = readme_section("A worked example");
  std::string header;
  ASSERT_TRUE(read_file(EXAMPLES_DIR "/cfgdef.h", header));
  EXPECT_EQ(fenced_block(section, 0, "```c"), header);
  RunResult r;
  std::string dir = convert_example({}, r);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(fenced_block(section, 0, "```text"), r.err);
  std::string unit;
  EXPECT_TRUE(read_file(dir + "/cfgdef.pas", unit));
  EXPECT_EQ(fenced_block(section, 0, "```pascal"), without_cr(unit));
  remove_tree(dir);

  // As the text after it says: -DISDN adds isdn_card after greeting and
  // leaves only the pointer's warning.
  dir = convert_example({"-DISDN"}, r);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, fenced_block(section, 0, "```text").substr(
                       0, r.err.find('\n') + 1));
  EXPECT_EQ(r.err.find("ISDN"), std::string::npos) << r.err;
  ASSERT_TRUE(read_file(dir + "/cfgdef.pas", unit));
  EXPECT_NE(unit.find("\tgreeting             : word;\r\n"
                      "\tisdn_card            : integer;\r\n"),
            std::string::npos);
  remove_tree(dir);
}

// The records of "Other headers and records": its makefile, run by make
// with tovimar on the PATH, writes the unit it shows from its header.
TEST(Readme, OtherRecordsExampleIsWhatMakeWrites) {
  const std::string section = readme_section("Other headers and records");
  const std::string dir = make_temp_dir();
  ASSERT_TRUE(write_file(dir + "/msgapi.h", fenced_block(section, 0, "```c")));
  ASSERT_TRUE(write_file(dir + "/types.h", ""));
  ASSERT_TRUE(write_file(dir + "/Makefile", fenced_block(section, 0, "```make")));
  std::string bin_dir = TOVIMAR_PATH;
  bin_dir.erase(bin_dir.rfind('/'));
  const RunResult make = run_program(
      {"/bin/sh", "-c", "PATH=\"$0:$PATH\" make -s msgapi.pas", bin_dir}, dir);
  ASSERT_EQ(make.exit_code, 0) << make.out << make.err;
  EXPECT_EQ(make.err, "");
  std::string unit;
  ASSERT_TRUE(read_file(dir + "/msgapi.pas", unit));
  EXPECT_EQ(fenced_block(section, 0, "```pascal"), without_cr(unit));
  remove_tree(dir);
}

// A directory whose `tovimar` and `clang` are the ones under test, for
// commands run as README gives them, by name from the PATH.
class ToolsOnPath {
 public:
  ToolsOnPath() {
    EXPECT_EQ(symlink(TOVIMAR_PATH, dir_.file("tovimar").c_str()), 0);
    EXPECT_EQ(symlink(CLANG_PATH, dir_.file("clang").c_str()), 0);
  }
  // Runs `script` with /bin/sh in `dir`, these tools first on the PATH.
  RunResult run(const std::string& script, const std::string& dir) const {
    return run_program({"/bin/sh", "-c", "PATH=\"$0:$PATH\"; " + script,
                        dir_.path()},
                       dir);
  }

 private:
  ScratchDir dir_;
};

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The first makefile: a unit written but known wrong (exit status 2) is
// removed by make under .DELETE_ON_ERROR, so a second make fails again;
// without it the second make would take the wrong unit as up to date.
// Under -q make's silent output is the warnings alone.
TEST(Readme, MakefileFailsAgainWhileTheRecordDoesNotMatch) {
  const std::string makefile = fenced_block(readme_text(), 0, "```make");
  ASSERT_EQ(makefile.rfind(".DELETE_ON_ERROR:\n", 0), 0u) << makefile;
  const ToolsOnPath tools;
  ScratchDir dir;
  copy_example(dir.path());
  ASSERT_TRUE(write_file(dir.file("cfgdef.h"),
                         "#include \"mailtypes.h\"\n"
                         "struct _cfg { int port; struct later l; word delay; };\n"));
  ASSERT_TRUE(write_file(dir.file("Makefile"), makefile));
  for (int run = 1; run <= 2; ++run) {
    const RunResult make = tools.run("make -s", dir.path());
    EXPECT_NE(make.exit_code, 0) << "run " << run;
    EXPECT_EQ(make.out, "") << "run " << run;
    EXPECT_NE(make.err.find("cfgdef.h:2: warning: member 'l':"),
              std::string::npos)
        << make.err;
    EXPECT_NE(make.err.find("Deleting file 'cfgdef.pas'"), std::string::npos)
        << make.err;
    EXPECT_FALSE(exists(dir.file("cfgdef.pas"))) << "run " << run;
  }

  // Without it, the second make is green over the wrong unit.
  ASSERT_TRUE(write_file(dir.file("Makefile"),
                         makefile.substr(makefile.find("cfgdef.pas:"))));
  EXPECT_NE(tools.run("make -s", dir.path()).exit_code, 0);
  EXPECT_TRUE(exists(dir.file("cfgdef.pas")));
  EXPECT_EQ(tools.run("make -s", dir.path()).exit_code, 0);

  // Mended, the header converts: no banner, the warning of its pointer.
  ASSERT_TRUE(write_file(dir.file("Makefile"), makefile));
  copy_example(dir.path());
  const RunResult make = tools.run("make -s", dir.path());
  EXPECT_EQ(make.exit_code, 0) << make.err;
  EXPECT_EQ(make.out, "");
  EXPECT_EQ(make.err.find('\n'), make.err.size() - 1) << make.err;
  EXPECT_NE(make.err.find("member 'greeting' is a pointer"), std::string::npos);
  std::string unit;
  ASSERT_TRUE(read_file(dir.file("cfgdef.pas"), unit));
  EXPECT_NE(unit.find("\tisdn_card            : integer;\r\n"),
            std::string::npos);
}

// -q leaves out the banner and nothing else.
TEST(Readme, QuietRunDiffersOnlyByTheBanner) {
  RunResult loud, quiet;
  const std::string loud_dir = convert_example({"--layout-test"}, loud);
  const std::string quiet_dir = convert_example({"-q", "--layout-test"}, quiet);
  EXPECT_EQ(loud.out, kBanner);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.exit_code, loud.exit_code);
  EXPECT_EQ(quiet.err, loud.err);
  EXPECT_EQ(list_dir(quiet_dir), list_dir(loud_dir));
  for (const std::string& name : list_dir(loud_dir)) {
    std::string a, b;
    EXPECT_TRUE(read_file(loud_dir + "/" + name, a));
    EXPECT_TRUE(read_file(quiet_dir + "/" + name, b));
    EXPECT_EQ(a, b) << name;
  }
  remove_tree(loud_dir);
  remove_tree(quiet_dir);
}

// The commands of "Checking on your own compilers", run as given on the
// bundled example's layout test: clang's AVR target, byte-aligned as the
// example's C side is, passes it in silence; its MSP430 target,
// word-aligned, fails it at the first field word alignment moves.
TEST(Readme, ClangCommandsJudgeTheLayoutTest) {
  const std::vector<std::string> blocks =
      fenced_blocks(readme_section("Checking on your own compilers"), "```sh");
  ASSERT_EQ(blocks.size(), 3u);
  const ToolsOnPath tools;
  ScratchDir dir;
  copy_example(dir.path());
  const RunResult convert = tools.run("tovimar -q --layout-test", dir.path());
  ASSERT_EQ(convert.exit_code, 0) << convert.err;
  const RunResult setup = tools.run(blocks[0], dir.path());
  ASSERT_EQ(setup.exit_code, 0) << setup.err;
  EXPECT_EQ(setup.out + setup.err, "");

  const RunResult byte_aligned = tools.run(blocks[1], dir.path());
  EXPECT_EQ(byte_aligned.exit_code, 0);
  EXPECT_EQ(byte_aligned.out + byte_aligned.err, "");

  const RunResult word_aligned = tools.run(blocks[2], dir.path());
  EXPECT_NE(word_aligned.exit_code, 0);
  const size_t error = word_aligned.err.find(": error: ");
  ASSERT_NE(error, std::string::npos) << word_aligned.err;
  EXPECT_EQ(word_aligned.err.substr(error, word_aligned.err.find('\n', error) - error),
            ": error: 'offset_of_baud' declared as an array with a negative size");
  EXPECT_EQ(word_aligned.err.find("warning:"), std::string::npos)
      << word_aligned.err;
}

// The program of "Using the unit", compiled as the text says, reads a
// record written as the C side writes it and writes it back changed.
TEST(Readme, PascalProgramReadsAndWritesTheRecord) {
  const std::string program =
      fenced_block(readme_section("Using the unit"), 0, "```pascal");
  RunResult r;
  const std::string dir = convert_example({}, r);
  ASSERT_EQ(r.exit_code, 0);
  ASSERT_TRUE(write_file(dir + "/showcfg.pas", program));
  // The record as a 16-bit DOS C program writes it: port 3 at 0, sysop at
  // 2, baud 2^31 + 9600 at 75, bit-fields ready = 1 and lines = 5 at 95.
  std::string record(97, '\0');
  record[0] = 3;
  record.replace(2, 9, "Ann Smith");
  const unsigned long baud = 0x80000000ul + 9600;
  for (int i = 0; i < 4; ++i) record[size_t(75 + i)] = char(baud >> (8 * i) & 0xff);
  record[95] = char(1 | 5 << 1);
  ASSERT_TRUE(write_file(dir + "/config.dat", record));

  const RunResult fpc = run_program(
      {FPC_PATH, "-B", "-Mtp", "-CPPACKRECORD=1", "showcfg.pas"}, dir);
  ASSERT_EQ(fpc.exit_code, 0) << fpc.out << fpc.err;
  const RunResult run = run_program({dir + "/showcfg"}, dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out,
            "sysop Ann Smith, port 3, baud 2147493248\n"
            "ready 1, lines 5\n");
  std::string written;
  ASSERT_TRUE(read_file(dir + "/config.dat", written));
  std::string expected = record;
  expected[0] = 2;
  EXPECT_EQ(written, expected);
  remove_tree(dir);
}

}  // namespace
