// Copyright 2026 The tovimar Authors.
// What README.md shows is what a user gets: the worked example is the
// bundled one, and its Pascal program reads and writes the record.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_program.h"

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

std::string without_cr(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

std::string readme_section(const std::string& title) {
  std::string readme;
  EXPECT_TRUE(read_file(README_PATH, readme));
  const size_t at = readme.find("\n## " + title + "\n");
  EXPECT_NE(at, std::string::npos) << title;
  if (at == std::string::npos) return std::string();
  return readme.substr(at, readme.find("\n## ", at + 1) - at);
}

// The example header and its include, converted in a fresh directory
// with `args`; the directory is returned for removal.
std::string convert_example(const std::vector<std::string>& args,
                            RunResult& r) {
  std::string header, types;
  EXPECT_TRUE(read_file(EXAMPLES_DIR "/cfgdef.h", header));
  EXPECT_TRUE(read_file(EXAMPLES_DIR "/mailtypes.h", types));
  const std::string dir = make_temp_dir();
  EXPECT_TRUE(write_file(dir + "/cfgdef.h", header));
  EXPECT_TRUE(write_file(dir + "/mailtypes.h", types));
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
