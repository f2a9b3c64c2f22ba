// Copyright 2026 The tovimar Authors.
// Proves, with Free Pascal and the C compiler as judges, that the unit's
// record has the C structure's layout under the 16-bit DOS type model.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "header_gen.h"
#include "run_program.h"

namespace {

constexpr int kSeeds = 60;

// The C side: the DOS compiler's types, byte packing, the header itself.
std::string c_probe(const std::vector<HeaderField>& fields) {
  std::string s =
      "#include <stddef.h>\n#include <stdint.h>\n#include <stdio.h>\n"
      "typedef uint16_t word;\ntypedef uint8_t byte;\n"
      "typedef uint32_t ulong;\n"
      "#pragma pack(1)\n"
      "typedef struct { word zone, net, node, point; } znnp;\n"
      "#define int int16_t\n#define long int32_t\n"
      "#include \"cfgdef.h\"\n"
      "#undef int\n#undef long\n#pragma pack()\n"
      "int main(void) {\n";
  for (const HeaderField& f : fields)
    s += "  printf(\"" + f.c_name + " %u\\n\", (unsigned)offsetof(struct _cfg, " +
         f.c_name + "));\n";
  s += "  printf(\"size %u\\n\", (unsigned)sizeof(struct _cfg));\n";
  s += "  return 0;\n}\n";
  return s;
}

// The Pascal side: the unit as written, compiled in Turbo Pascal mode.
std::string pascal_probe(const std::vector<HeaderField>& fields) {
  std::string s =
      "program probe;\nuses cfgdef;\nvar c : _cfg;\nbegin\n";
  for (const HeaderField& f : fields)
    s += "  WriteLn('" + f.c_name + " ', PtrUInt(@c." + f.pascal_name +
         ") - PtrUInt(@c));\n";
  s += "  WriteLn('size ', SizeOf(_cfg));\nend.\n";
  return s;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs tovimar on `header` and both probes, which print every field's
// offset and then the record size; fails at the first line that differs.
void expect_same_layout(const std::string& label, const std::string& header,
                        const std::vector<HeaderField>& fields) {
  const std::string dir = make_temp_dir();
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(write_file(dir + "/cfgdef.h", header));
  // The example takes its types from a shared header; the probe has them.
  ASSERT_TRUE(write_file(dir + "/mailtypes.h", ""));
  RunResult conv = run_program({TOVIMAR_PATH}, dir);
  ASSERT_EQ(conv.exit_code, 0) << label << ": " << conv.err;

  ASSERT_TRUE(write_file(dir + "/probe.pas", pascal_probe(fields)));
  RunResult fpc = run_program(
      {FPC_PATH, "-Mtp", "-CPPACKRECORD=1", "-v0", "-oprobe_pas", "probe.pas"},
      dir);
  ASSERT_EQ(fpc.exit_code, 0) << label << ": fpc failed:\n" << fpc.out;
  ASSERT_TRUE(write_file(dir + "/probe.c", c_probe(fields)));
  RunResult cc = run_program({CC_PATH, "-o", "probe_c", "probe.c"}, dir);
  ASSERT_EQ(cc.exit_code, 0) << label << ": cc failed:\n" << cc.err;

  RunResult pas_run = run_program({dir + "/probe_pas"}, dir);
  RunResult c_run = run_program({dir + "/probe_c"}, dir);
  ASSERT_EQ(pas_run.exit_code, 0) << label;
  ASSERT_EQ(c_run.exit_code, 0) << label;
  const std::vector<std::string> pas = lines_of(pas_run.out);
  const std::vector<std::string> c = lines_of(c_run.out);
  ASSERT_EQ(c.size(), fields.size() + 1) << label;
  ASSERT_EQ(pas.size(), c.size()) << label;
  for (size_t i = 0; i < c.size(); ++i)
    ASSERT_EQ(pas[i], c[i]) << label << ": first difference at "
                            << (i < fields.size() ? fields[i].c_name
                                                  : "the record size")
                            << " (Pascal, then C)";
  remove_tree(dir);
}

class LayoutTest : public testing::TestWithParam<int> {};

TEST_P(LayoutTest, GeneratedHeaderMatchesC) {
  HeaderOptions options;
  options.seed = unsigned(GetParam());
  options.members = 20 + GetParam() % 40;
  std::ostringstream header;
  std::vector<HeaderField> fields;
  generate_header(options, header, &fields);
  expect_same_layout("header of seed " + std::to_string(options.seed),
                     header.str(), fields);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LayoutTest, testing::Range(1, kSeeds + 1));

// The bundled example: its fields are the ones the unit declares.
TEST(Layout, ExampleHeaderMatchesC) {
  std::string header, unit;
  ASSERT_TRUE(read_file(EXAMPLE_HEADER, header));
  const std::string dir = make_temp_dir();
  ASSERT_TRUE(write_file(dir + "/cfgdef.h", header));
  ASSERT_EQ(run_program({TOVIMAR_PATH}, dir).exit_code, 0);
  ASSERT_TRUE(read_file(dir + "/cfgdef.pas", unit));
  remove_tree(dir);
  std::vector<HeaderField> fields;
  for (const std::string& line : lines_of(unit)) {
    if (line.empty() || line[0] != '\t') continue;
    const std::string name = line.substr(1, line.find(' ') - 1);
    fields.push_back({name, name});
  }
  ASSERT_GT(fields.size(), 20u);
  expect_same_layout("examples/cfgdef.h", header, fields);
}

}  // namespace
