// Copyright 2026 The tovimar Authors.
// Proves that units of several named records have the C layout: clang's
// 16-bit targets give every record's field offsets and size, Free Pascal
// compiles the unit and gives the same for its records, each later one
// holding the earlier ones by name.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "c_side.h"
#include "header_gen.h"
#include "run_program.h"

namespace {


// One record of the unit and the fields of it to place.
struct RecordProbe {
  std::string c_type;  // "struct _usr", or a typedef name
  std::string tag;     // as given to -r, and its Pascal name
  std::vector<std::pair<std::string, std::string>> paths;  // C, Pascal
};

// The offsets of every probe's paths, then its size, record by record.
std::vector<long> c_offsets(const std::string& dir, const std::string& header,
                            Target t, const std::vector<RecordProbe>& probes) {
  std::string probe = "#include \"probe.h\"\nunsigned long offsets[] = {\n";
  for (const RecordProbe& r : probes) {
    for (const auto& p : r.paths)
      probe += "  __builtin_offsetof(" + r.c_type + ", " + p.first + "),\n";
    probe += "  sizeof(" + r.c_type + "),\n";
  }
  probe += "};\n";
  EXPECT_TRUE(write_file(dir + "/probe.h", c_header(header, t)));
  EXPECT_TRUE(write_file(dir + "/probe.c", probe));
  std::vector<std::string> cmd = clang_target(CLANG_PATH, t);
  cmd.insert(cmd.end(), {"-Wno-everything", "-S", "-emit-llvm", "-o", "probe.ll", "probe.c"});
  const RunResult cc = run_program(cmd, dir);
  EXPECT_EQ(cc.exit_code, 0) << cc.err;
  std::string ir;
  read_file(dir + "/probe.ll", ir);
  const size_t at = ir.find("@offsets = ");
  const std::string line = at == std::string::npos ? "" : ir.substr(at, ir.find('\n', at) - at);
  static const std::regex number("i32 (\\d+)");
  std::vector<long> out;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), number);
       it != std::sregex_iterator(); ++it)
    out.push_back(std::stol((*it)[1]));
  return out;
}

// Converts `header`, as `name`.h with each probe's record given to -r, and
// compares every offset and size that Free Pascal gives with the C ones.
void expect_records_match(const std::string& label, const std::string& name,
                          const std::string& header, Target target,
                          const std::vector<RecordProbe>& probes) {
  const std::string dir = make_temp_dir();
  ASSERT_TRUE(write_file(dir + "/" + name + ".h", header));
  std::vector<std::string> cmd = {TOVIMAR_PATH, name + ".h"};
  for (const RecordProbe& r : probes) cmd.insert(cmd.end(), {"-r", r.tag});
  const RunResult conv = run_program(cmd, dir);
  ASSERT_EQ(conv.exit_code, 0) << label << ": " << conv.err;
  std::string unit;
  ASSERT_TRUE(read_file(dir + "/" + name + ".pas", unit));

  std::string probe = "program probe;\nuses " + name + ";\nvar\n";
  for (size_t i = 0; i < probes.size(); ++i)
    probe += "  r" + std::to_string(i) + " : " + probes[i].tag + ";\n";
  probe += "begin\n";
  for (size_t i = 0; i < probes.size(); ++i) {
    const std::string var = "r" + std::to_string(i);
    for (const auto& p : probes[i].paths)
      probe += "  WriteLn(PtrUInt(@" + var + "." + p.second + ") - PtrUInt(@" + var + "));\n";
    probe += "  WriteLn(SizeOf(" + probes[i].tag + "));\n";
  }
  probe += "end.\n";
  ASSERT_TRUE(write_file(dir + "/probe.pas", probe));
  const RunResult fpc = run_program(
      {FPC_PATH, "-Mtp", "-CPPACKRECORD=1", "-v0", "-oprobe_pas", "probe.pas"}, dir);
  ASSERT_EQ(fpc.exit_code, 0) << label << ": fpc failed:\n" << fpc.out << "\n" << unit;
  const RunResult run = run_program({dir + "/probe_pas"}, dir);
  ASSERT_EQ(run.exit_code, 0) << label;
  std::vector<long> pascal;
  std::istringstream lines(run.out);
  for (std::string l; std::getline(lines, l);) pascal.push_back(std::stol(l));

  const std::vector<long> c = c_offsets(dir, header, target, probes);
  ASSERT_EQ(pascal.size(), c.size()) << label << "\n" << unit;
  size_t k = 0;
  for (const RecordProbe& r : probes) {
    for (const auto& p : r.paths) {
      EXPECT_EQ(pascal[k], c[k]) << label << ": " << r.tag << "." << p.first
                                 << " (Pascal, then C)\n" << unit;
      ++k;
    }
    EXPECT_EQ(pascal[k], c[k]) << label << ": size of " << r.tag << "\n" << unit;
    ++k;
  }
  remove_tree(dir);
}

// Records that hold each other, a typedef name and a union, by name:
// byte-aligned on AVR, word-aligned (padding in and after) on MSP430.
TEST(RecordsLayout, RecordsHoldingEachOtherMatchC) {
  const std::string records =
      "struct _netaddr { char zone; int net; char node; };\n"
      "typedef struct { char tag; long stamp; } STAMP;\n"
      "union _u { char c; long l; struct _netaddr a; };\n"
      "struct _xmsg {\n"
      "  char a;\n  struct _netaddr orig[3];\n  STAMP when;\n"
      "  union _u u;\n  char b;\n};\n";
  const std::vector<RecordProbe> probes = {
      {"struct _netaddr", "_netaddr", {{"zone", "zone"}, {"net", "net"}, {"node", "node"}}},
      {"STAMP", "STAMP", {{"tag", "tag"}, {"stamp", "stamp"}}},
      {"union _u", "_u", {{"c", "c"}, {"l", "l"}, {"a.node", "a.node"}}},
      {"struct _xmsg", "_xmsg",
       {{"a", "a"}, {"orig[0].zone", "orig[0].zone"}, {"orig[2].node", "orig[2].node"},
        {"when.stamp", "when.stamp"}, {"u.l", "u.l"}, {"u.a.node", "u.a.node"},
        {"b", "b"}}},
  };
  expect_records_match("byte-aligned", "msgapi", records, Target::kAvr, probes);
  expect_records_match("word-aligned", "msgapi", "#pragma pack(2)\n" + records,
                       Target::kMsp430, probes);
}

// The message-base idiom: typedefs of records declared before their
// definitions, forward declarations and typedefs of typedefs, each record
// asked for by its typedef name.
TEST(RecordsLayout, TypedefsDeclaredBeforeTheirRecordsMatchC) {
  const std::string records =
      "typedef struct _netaddr NETADDR;\n"
      "typedef NETADDR ADDR;\n"
      "struct _msg;\n"
      "typedef struct _msg MSG;\n"
      "typedef union _when WHEN;\n"
      "struct _netaddr { char zone; int net; char node; };\n"
      "union _when { char c; long l; };\n"
      "struct _msg { char a; NETADDR from; ADDR to[2]; WHEN w; char b; };\n";
  const std::vector<RecordProbe> probes = {
      {"NETADDR", "NETADDR", {{"zone", "zone"}, {"net", "net"}, {"node", "node"}}},
      {"WHEN", "WHEN", {{"c", "c"}, {"l", "l"}}},
      {"MSG", "MSG",
       {{"a", "a"}, {"from.node", "from.node"}, {"to[1].net", "_to[1].net"},
        {"w.l", "w.l"}, {"b", "b"}}},
      {"ADDR", "ADDR", {{"node", "node"}}},
  };
  expect_records_match("byte-aligned", "msgbase", records, Target::kAvr, probes);
  expect_records_match("word-aligned", "msgbase", "#pragma pack(2)\n" + records,
                       Target::kMsp430, probes);
}

// A message-base header's records between calls of macros that C expands
// to nothing, one record made by a macro of its own.
TEST(RecordsLayout, RecordsAmongMacroCallsMatchC) {
  const std::string records =
      "#ifdef __cplusplus\n#define cpp_begin() extern \"C\" {\n"
      "#define cpp_end() }\n#else\n#define cpp_begin()\n#define cpp_end()\n"
      "#endif\n"
      "#define RECORD(name, type) struct name { char tag; type value; };\n"
      "cpp_begin()\n"
      "struct a1 { char x; int y; };\n"
      "RECORD(a2, long)\n"
      "cpp_end()\n";
  const std::vector<RecordProbe> probes = {
      {"struct a1", "a1", {{"x", "x"}, {"y", "y"}}},
      {"struct a2", "a2", {{"tag", "tag"}, {"value", "value"}}},
  };
  expect_records_match("byte-aligned", "msgcalls", records, Target::kAvr, probes);
  expect_records_match("word-aligned", "msgcalls", "#pragma pack(2)\n" + records,
                       Target::kMsp430, probes);
}

class RecordsLayoutTest : public testing::TestWithParam<int> {};

// The generated headers with their record renamed _usr, written after the
// two records of the header that it may hold, which it then names.
TEST_P(RecordsLayoutTest, GeneratedRecordUnderAnotherName) {
  HeaderOptions options;
  options.seed = unsigned(GetParam());
  options.members = 20 + GetParam() % 30;
  options.word_aligned = GetParam() % 2 == 0;
  std::ostringstream out;
  std::vector<HeaderField> fields;
  generate_header(options, out, &fields);
  const std::string header = std::regex_replace(out.str(), std::regex("\\b_cfg\\b"), "_usr");
  RecordProbe usr{"struct _usr", "_usr", {}};
  for (const HeaderField& f : fields)
    if (!f.bit_field) usr.paths.push_back({f.c_name, f.pascal_name});
  expect_records_match(
      "seed " + std::to_string(options.seed), "userrec", header,
      options.word_aligned ? Target::kMsp430 : Target::kAvr,
      {{"struct link", "link", {{"zone", "zone"}, {"flag", "flag"}}},
       {"addr_t", "addr_t", {{"zone", "zone"}, {"point", "point"}}},
       usr});
}

INSTANTIATE_TEST_SUITE_P(Seeds, RecordsLayoutTest, testing::Range(1, 9));

}  // namespace
