// Copyright 2026 The tovimar Authors.
// Proves that a unit written with --portable has the C layout under every
// Free Pascal mode that compiles units, with no packing option: the layout
// test written beside it, whose C side clang's 16-bit targets judge,
// compiles and says "layout ok" in each mode. The unit written without
// --portable does not, which is what the option is for. And that --all
// writes every record of a header, each before the records that use it,
// as C lays them out.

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
                    const std::vector<std::string>& options, int& exit_code,
                    std::string* err = nullptr) {
  const std::string dir = make_temp_dir();
  EXPECT_TRUE(write_file(dir + "/cfgdef.h", header));
  for (const auto& [name, text] : extra)
    EXPECT_TRUE(write_file(dir + "/" + name, text));
  std::vector<std::string> cmd = {TOVIMAR_PATH, "--layout-test"};
  cmd.insert(cmd.end(), options.begin(), options.end());
  const RunResult run = run_program(cmd, dir);
  exit_code = run.exit_code;
  if (err) *err = run.err;
  return dir;
}

// Judges cfgtest.c of `dir`, written for `header`, with clang's `judge`.
void expect_c_side_agrees(const std::string& label, const std::string& dir,
                          const std::string& header, Target judge) {
  const RunResult c_side = compile_c_test(CLANG_PATH, dir, header, judge);
  EXPECT_EQ(c_side.exit_code, 0) << label << ":\n" << c_side.err;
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

  if (judge) expect_c_side_agrees(label, dir, header, *judge);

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
  // Words that Delphi or another mode reserves are names of C members.
  expect_portable("names other modes reserve",
                  "struct _cfg {\n  char as, is, out, try;\n  int class;\n"
                  "  char except[2], finally, raise, dispinterface, univ;\n"
                  "  long cppclass;\n};\n",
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

// A header of message-base records: a typedef before its struct, a
// record nested with a tag of its own, an anonymous union, a typedef'd
// anonymous record, a tag and a typedef of one record, a record that
// holds earlier ones by name.
const char kMessageBase[] =
    "typedef struct _netaddr NETADDR;\n"
    "typedef unsigned short word16;\n"
    "struct _netaddr { word16 zone, net, node, point; };\n"
    "typedef struct {\n"
    "  char from[36];\n"
    "  NETADDR orig;\n"
    "  struct _stamp { unsigned date, time; } written;\n"
    "  union { long l; char c[3]; } u;\n"
    "  char attr;\n"
    "} MSGHDR;\n"
    "typedef struct _x { int a; char b; } X, *PX;\n"
    "struct begin { char c; long l; };\n"
    "struct area { MSGHDR h[2]; X x; struct begin b; NETADDR *p; };\n";

// The record lines of a unit, "type NAME = ...", in order.
std::vector<std::string> type_lines(const std::string& unit) {
  std::vector<std::string> out;
  std::istringstream lines(unit);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("type ", 0) == 0) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out.push_back(line);
    }
  return out;
}

TEST(AllRecords, EveryRecordBeforeItsUseWithTheCLayout) {
  for (bool portable : {false, true}) {
    const std::string label = portable ? "--all --portable" : "--all";
    int status = -1;
    std::string err;
    std::vector<std::string> options = {"--all"};
    if (portable) options.push_back("--portable");
    const std::string dir = convert(kMessageBase, {}, options, status, &err);
    EXPECT_EQ(status, 0) << label << ": " << err;
    std::string unit;
    ASSERT_TRUE(read_file(dir + "/cfgdef.pas", unit));
    const std::string record = portable ? "packed record" : "record";
    EXPECT_EQ(type_lines(unit),
              (std::vector<std::string>{
                  "type NETADDR = " + record, "type _netaddr = NETADDR;",
                  "type _stamp = " + record, "type MSGHDR = " + record,
                  "type X = " + record, "type _x = X;",
                  "type _begin = " + record, "type area = " + record}))
        << label << "\n" << unit;
    EXPECT_NE(err.find("cfgdef.h:12: warning: record 'begin' is a Pascal "
                       "reserved word; written as '_begin'"),
              std::string::npos)
        << err;
    expect_c_side_agrees(label, dir, kMessageBase, Target::kAvr);
    // The portable unit in every mode, the other as Turbo Pascal's.
    const std::vector<std::vector<std::string>> builds =
        portable ? std::vector<std::vector<std::string>>{
                       {"-Mtp"}, {"-Mfpc"}, {"-Mobjfpc"}, {"-Mdelphi"},
                       {"-Mdelphiunicode"}, {"-Mmacpas"}}
                 : std::vector<std::vector<std::string>>{
                       {"-Mtp", "-CPPACKRECORD=1"}};
    for (const std::vector<std::string>& build : builds) {
      std::vector<std::string> cmd = {FPC_PATH, "-B"};
      cmd.insert(cmd.end(), build.begin(), build.end());
      cmd.push_back("cfgtest.pas");
      const RunResult fpc = run_program(cmd, dir);
      ASSERT_EQ(fpc.exit_code, 0) << label << " " << build[0] << ":\n" << fpc.out;
      const RunResult run = run_program({dir + "/cfgtest"}, dir);
      EXPECT_EQ(run.out, "cfgdef: layout ok\n") << label << " " << build[0];
    }
    remove_tree(dir);
  }
}

// A record that cannot be written is named and stops no other; one over
// 64 KiB is written and makes the status a lost layout makes.
TEST(AllRecords, RecordsThatCannotBeWrittenAreNamed) {
  const std::string header =
      "typedef struct _never NEVER;\n"
      "struct big { char b[40000]; char c[40000]; };\n"
      "struct Word { char c; };\n"
      "struct small { NEVER *p; char c; };\n";
  int status = -1;
  std::string err;
  const std::string dir = convert(header, {}, {"--all"}, status, &err);
  EXPECT_EQ(status, 2) << err;
  for (const char* said :
       {"cfgdef.h:1: warning: typedef 'NEVER' names 'struct _never', which "
        "the header does not define; not written",
        "cfgdef.h:2: warning: 'struct big' has 80000 bytes, more than the "
        "65535 a 16-bit compiler and Turbo Pascal allow",
        "cfgdef.h:3: warning: record 'Word' has the name of a record, a type "
        "or the unit that the unit declares before it (Pascal ignores case); "
        "not written"})
    EXPECT_NE(err.find(said), std::string::npos) << said << "\n" << err;
  std::string unit;
  ASSERT_TRUE(read_file(dir + "/cfgdef.pas", unit));
  EXPECT_EQ(type_lines(unit), (std::vector<std::string>{"type big = record",
                                                        "type small = record"}));
  remove_tree(dir);
  // The same record asked for by -r says the same of its size.
  const std::string named = make_temp_dir();
  ASSERT_TRUE(write_file(named + "/cfgdef.h", header));
  const RunResult big = run_program({TOVIMAR_PATH, "-r", "big"}, named);
  EXPECT_EQ(big.exit_code, 2) << big.err;
  EXPECT_NE(big.err.find("'struct big' has 80000 bytes"), std::string::npos);
  const RunResult both = run_program({TOVIMAR_PATH, "--all", "-r", "big"}, named);
  EXPECT_EQ(both.exit_code, 1);
  EXPECT_NE(both.err.find("'--all' and '-r' cannot be given together"),
            std::string::npos) << both.err;
  remove_tree(named);
}

TEST(AllRecords, NoRecordForTheLayoutTestIsRefused) {
  // Only the table's znnp, which the unit declares itself: the unit is
  // empty, and a layout test would check nothing.
  const std::string dir = make_temp_dir();
  ASSERT_TRUE(write_file(dir + "/cfgdef.h",
                         "typedef struct { unsigned zone, net, node, point; } znnp;\n"));
  const RunResult plain = run_program({TOVIMAR_PATH, "-q", "--all"}, dir);
  EXPECT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_NE(plain.err.find("cfgdef.h:1: warning: no struct or union with a "
                           "body to write; the unit declares no record"),
            std::string::npos)
      << plain.err;
  ASSERT_TRUE(write_file(dir + "/cfgdef.pas", "old unit"));
  const RunResult test =
      run_program({TOVIMAR_PATH, "-q", "--all", "--layout-test"}, dir);
  EXPECT_EQ(test.exit_code, 1) << test.err;
  EXPECT_NE(test.err.find("tovimar: cfgdef.h: no struct or union for the "
                          "layout test to check"),
            std::string::npos)
      << test.err;
  std::string unit;
  ASSERT_TRUE(read_file(dir + "/cfgdef.pas", unit));
  EXPECT_EQ(unit, "old unit");
  std::string left;
  EXPECT_FALSE(read_file(dir + "/cfgtest.c", left));
  EXPECT_FALSE(read_file(dir + "/cfgtest.pas", left));
  remove_tree(dir);
}

// A message base's attribute flags beside the record whose field they are
// tested against, an enum of states, a version string and macros that
// have no value.
const char kFlagsHeader[] =
    "#define MSGPRIVATE 0x0001\n"
    "#define MSGCRASH   (1u << 1)\n"
    "#define MSGLOCAL   0x0100\n"
    "#define MSGALL     (MSGPRIVATE | MSGCRASH | MSGLOCAL | 0x8000)\n"
    "#define SERIAL     0x12345678L\n"
    "#define WRAPS      (32767 + 1)\n"
    "#define NEG        (-1)\n"
    "#define VERSION    \"2.1 \\\"beta\\\"\\r\\n\" \"it's\"\n"
    "#define EMPTY\n"
    "#define BYTE_T     unsigned char\n"
    "#define INC(x)     ((x) + 1)\n"
    "enum state { IDLE, DIALING = 5, CONNECTED, BUSY = DIALING * 2 + IDLE,\n"
    "             BACK = -3, AFTER_BACK };\n"
    "struct _cfg {\n"
    "  char from[36];\n"
    "  unsigned attr;\n"
    "  enum state st;\n"
    "};\n"
    "enum { LATE = MSGLOCAL, LATER };\n";


TEST(HeaderConstants, EveryMacroAndEnumeratorWithCsValue) {
  int status = -1;
  std::string err;
  const std::string dir =
      convert(kFlagsHeader, {}, {"--constants"}, status, &err);
  EXPECT_EQ(status, 0) << err;
  EXPECT_NE(err.find("warning: not written as constants (no integer or "
                     "string value Pascal can hold, or a name Pascal cannot "
                     "take): EMPTY, BYTE_T\n"),
            std::string::npos)
      << err;
  // The layout test still passes: the record is as it was.
  const RunResult fpc_test =
      run_program({FPC_PATH, "-Mtp", "-CPPACKRECORD=1", "cfgtest.pas"}, dir);
  ASSERT_EQ(fpc_test.exit_code, 0) << fpc_test.out;
  EXPECT_EQ(run_program({dir + "/cfgtest"}, dir).out, "cfgdef: layout ok\n");

  const std::vector<std::string> names = {
      "MSGPRIVATE", "MSGCRASH", "MSGLOCAL", "MSGALL", "SERIAL", "WRAPS",
      "NEG", "IDLE", "DIALING", "CONNECTED", "BUSY", "BACK", "AFTER_BACK",
      "LATE", "LATER"};
  std::string program = "program probe;\nuses cfgdef;\nvar i : integer;\nbegin\n";
  for (const std::string& n : names) program += "  WriteLn(" + n + ");\n";
  program +=
      "  WriteLn(Length(VERSION));\n"
      "  for i := 1 to Length(VERSION) do WriteLn(Ord(VERSION[i]));\n"
      "end.\n";
  ASSERT_TRUE(write_file(dir + "/probe.pas", program));
  const RunResult fpc = run_program({FPC_PATH, "-Mtp", "probe.pas"}, dir);
  ASSERT_EQ(fpc.exit_code, 0) << fpc.out;
  std::vector<long> pascal;
  std::istringstream printed(run_program({dir + "/probe"}, dir).out);
  for (long v; printed >> v;) pascal.push_back(v);
  ASSERT_GT(pascal.size(), names.size());

  std::vector<std::string> exprs = names;
  exprs.push_back("sizeof(VERSION) - 1");
  for (long i = 0; i < pascal[names.size()]; ++i)
    exprs.push_back("(unsigned char)VERSION[" + std::to_string(i) + "]");
  std::vector<long> c;
  std::string error;
  ASSERT_TRUE(clang_values(CLANG_PATH, dir, kFlagsHeader, Target::kMsp430,
                           exprs, c, error))
      << error;
  EXPECT_EQ(pascal, c);
  remove_tree(dir);
}

}  // namespace
