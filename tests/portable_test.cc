// Copyright 2026 The tovimar Authors.
// Proves that a unit written with --portable has the C layout under every
// Free Pascal mode that compiles units, with no packing option: the layout
// test written beside it, whose C side clang's 16-bit targets judge,
// compiles and says "layout ok" in each mode. The unit written without
// --portable does not, which is what the option is for.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "c_side.h"
#include "header_gen.h"
#include "run_program.h"

namespace {

// Free Pascal's modes, each as its -M option gives it.
const char* const kModes[] = {"tp",     "fpc",           "objfpc",
                              "delphi", "delphiunicode", "macpas"};

// Converts `header` (with `extra` files beside it) in a fresh directory
// with `options` and --layout-test; returns the directory.
std::string convert(const std::string& header,
                    const std::map<std::string, std::string>& extra,
                    const std::vector<std::string>& options, int& exit_code) {
  const std::string dir = make_temp_dir();
  EXPECT_TRUE(write_file(dir + "/cfgdef.h", header));
  for (const auto& [name, text] : extra)
    EXPECT_TRUE(write_file(dir + "/" + name, text));
  std::vector<std::string> cmd = {TOVIMAR_PATH, "--layout-test"};
  cmd.insert(cmd.end(), options.begin(), options.end());
  exit_code = run_program(cmd, dir).exit_code;
  return dir;
}

// Builds and runs cfgtest.pas in `dir` under Free Pascal's mode `mode`,
// with no option that packs records; the compiler's warnings about the
// unit are appended to `unit_warnings`.
RunResult run_in_mode(const std::string& dir, const std::string& mode,
                      std::string& unit_warnings) {
  const RunResult fpc =
      run_program({FPC_PATH, "-B", "-M" + mode, "-vw", "cfgtest.pas"}, dir);
  std::istringstream lines(fpc.out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("cfgdef.pas(", 0) == 0) unit_warnings += line + "\n";
  if (fpc.exit_code != 0) return fpc;
  return run_program({dir + "/cfgtest"}, dir);
}

// The portable unit of `header` passes its layout test in every mode; its
// cfgtest.c is the one the default unit gets, and clang's target `judge`
// accepts it, unless there is no judge: clang's 16-bit targets have no
// 10-byte long double.
void expect_portable(const std::string& label, const std::string& header,
                     std::optional<Target> judge,
                     const std::map<std::string, std::string>& extra = {}) {
  int status = -1;
  const std::string plain = convert(header, extra, {}, status);
  ASSERT_EQ(status, 0) << label;
  const std::string dir = convert(header, extra, {"--portable"}, status);
  ASSERT_EQ(status, 0) << label;
  std::string plain_c, portable_c;
  ASSERT_TRUE(read_file(plain + "/cfgtest.c", plain_c));
  ASSERT_TRUE(read_file(dir + "/cfgtest.c", portable_c));
  EXPECT_EQ(portable_c, plain_c) << label;

  if (judge) {
    const std::string judged = make_temp_dir();
    ASSERT_TRUE(write_file(judged + "/cfgdef.h", c_header(header, *judge)));
    for (const auto& [name, text] : extra)
      ASSERT_TRUE(write_file(judged + "/" + name, text));
    ASSERT_TRUE(write_file(judged + "/cfgtest.c", portable_c));
    std::vector<std::string> cc = clang_target(CLANG_PATH, *judge);
    cc.insert(cc.end(),
              {"-std=c89", "-Wno-pragma-pack", "-fsyntax-only", "cfgtest.c"});
    const RunResult c_side = run_program(cc, judged);
    EXPECT_EQ(c_side.exit_code, 0) << label << ":\n" << c_side.err;
    remove_tree(judged);
  }

  for (const char* mode : kModes) {
    std::string unit_warnings;
    const RunResult run = run_in_mode(dir, mode, unit_warnings);
    EXPECT_EQ(run.out, "cfgdef: layout ok\n") << label << ", -M" << mode;
    EXPECT_EQ(run.exit_code, 0) << label << ", -M" << mode;
    EXPECT_EQ(unit_warnings, "") << label << ", -M" << mode;
  }
  remove_tree(dir);
  remove_tree(plain);
}

class PortableUnit : public testing::TestWithParam<int> {};

// The layout oracle's generated headers, byte- and word-aligned.
TEST_P(PortableUnit, GeneratedHeaderHasTheCLayoutInEveryMode) {
  HeaderOptions options;
  options.seed = unsigned(GetParam());
  options.members = 20 + GetParam() % 40;
  options.word_aligned = GetParam() % 2 == 0;
  std::ostringstream header;
  generate_header(options, header, nullptr);
  expect_portable("header of seed " + std::to_string(options.seed),
                  header.str(),
                  options.word_aligned ? Target::kMsp430 : Target::kAvr);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PortableUnit, testing::Range(1, 9));

TEST(PortableUnit, ExampleAndTheTypesModesDisagreeOn) {
  std::string example, types;
  ASSERT_TRUE(read_file(std::string(EXAMPLES_DIR) + "/cfgdef.h", example));
  ASSERT_TRUE(read_file(std::string(EXAMPLES_DIR) + "/mailtypes.h", types));
  expect_portable("examples/cfgdef.h", example, Target::kAvr,
                  {{"mailtypes.h", types}});
  // int is 32 bits in objfpc and delphi, char 16 in delphiunicode, and
  // records are padded without packing.
  expect_portable("int, char, an enum, a union",
                  "struct _cfg {\n  char c;\n  int i;\n  char s[3];\n"
                  "  union { int a; char b[3]; } u;\n"
                  "  enum { A, B } e;\n  struct { char h; long l; } t[2];\n};\n",
                  Target::kAvr);
  // extended is 8 bytes on some targets, 10 on others: long double, 10
  // bytes under the DOS compilers, keeps its size in every mode.
  expect_portable("long double", "struct _cfg {\n  char c;\n  long double x;\n"
                  "  int i;\n};\n", std::nullopt);
}

// Without --portable the example's record is right under -Mtp with
// -CPPACKRECORD=1 only: in objfpc mode its layout test fails.
TEST(PortableUnit, DefaultUnitNeedsTurboPascalsOptions) {
  std::string example, types;
  ASSERT_TRUE(read_file(std::string(EXAMPLES_DIR) + "/cfgdef.h", example));
  ASSERT_TRUE(read_file(std::string(EXAMPLES_DIR) + "/mailtypes.h", types));
  int status = -1;
  const std::string dir = convert(example, {{"mailtypes.h", types}}, {}, status);
  ASSERT_EQ(status, 0);
  std::string unit_warnings;
  const RunResult run = run_in_mode(dir, "objfpc", unit_warnings);
  EXPECT_EQ(run.exit_code, 1) << run.out;
  EXPECT_NE(run.out.find("SizeOf(_cfg) is "), std::string::npos) << run.out;
  remove_tree(dir);
}

}  // namespace
