// Copyright 2026 The tovimar Authors.
// Proves that the unit's record has the C structure's layout: Free Pascal
// compiles the unit, clang's 16-bit targets lay out the C structure (AVR,
// byte-aligned under #pragma pack(1); MSP430, word-aligned, bit-fields in
// 16-bit units) and the converter's own model gives its offsets. All three
// must agree on every field, nested ones included, and on the size.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "convert.h"
#include "header_gen.h"
#include "run_program.h"

namespace {

constexpr int kSeeds = 60;

enum class Target { kAvr, kMsp430 };

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> clang_target(Target t) {
  if (t == Target::kAvr) return {CLANG_PATH, "-target", "avr", "-mdouble=64"};
  return {CLANG_PATH, "-target", "msp430"};
}

// The header as the C side compiles it: on AVR after #pragma pack(1); on
// MSP430 without its #pragma pack lines (its own alignment is the word
// alignment of pack(2), and clang packs bit-fields differently under any
// #pragma pack).
std::string c_header(const std::string& header, Target t) {
  if (t == Target::kAvr) return "#pragma pack(1)\n" + header;
  std::string out;
  for (const std::string& line : lines_of(header))
    if (line.rfind("#pragma pack", 0) != 0) out += line + "\n";
  return out;
}

struct BitPlace {
  std::string name;
  long bit;  // from the record's start
};

// The C side: the offsets of `paths` and the size, read from the IR of a
// table of offsetof values; the bit-fields of _cfg itself from clang's
// record layout dump.
bool c_layout(const std::string& dir, const std::string& header, Target t,
              const std::vector<std::string>& paths, std::vector<long>& offsets,
              std::vector<BitPlace>& bits, std::string& error) {
  if (!write_file(dir + "/probe.h", c_header(header, t))) return false;
  std::string probe = "#include \"probe.h\"\nunsigned long tovimar_offsets[] = {\n";
  for (const std::string& p : paths)
    probe += "  __builtin_offsetof(struct _cfg, " + p + "),\n";
  probe += "  sizeof(struct _cfg)\n};\n";
  if (!write_file(dir + "/probe.c", probe)) return false;
  std::vector<std::string> cmd = clang_target(t);
  for (const char* a : {"-Wno-everything", "-S", "-emit-llvm", "-o", "probe.ll", "probe.c"})
    cmd.push_back(a);
  RunResult cc = run_program(cmd, dir);
  if (cc.exit_code != 0) {
    error = "clang failed:\n" + cc.err;
    return false;
  }
  std::string ir;
  read_file(dir + "/probe.ll", ir);
  const size_t at = ir.find("@tovimar_offsets = ");
  if (at == std::string::npos) {
    error = "no offsets in the IR";
    return false;
  }
  const std::string line = ir.substr(at, ir.find('\n', at) - at);
  static const std::regex number("i32 (\\d+)");
  for (auto it = std::sregex_iterator(line.begin(), line.end(), number);
       it != std::sregex_iterator(); ++it)
    offsets.push_back(std::stol((*it)[1]));
  if (offsets.size() != paths.size() + 1) {
    error = "offsets missing in: " + line;
    return false;
  }
  cmd = clang_target(t);
  for (const char* a : {"-Wno-everything", "-fsyntax-only", "-Xclang",
                        "-fdump-record-layouts", "probe.c"})
    cmd.push_back(a);
  RunResult dump = run_program(cmd, dir);
  bool in_cfg = false;
  static const std::regex top_bit("^\\s*(\\d+):(\\d+)-\\d+ \\|   \\S.* (\\w+)$");
  for (const std::string& l : lines_of(dump.out)) {
    static const std::regex cfg_start("^\\s+0 \\| struct _cfg$");
    if (std::regex_match(l, cfg_start))
      in_cfg = true;
    else if (in_cfg && l.find("[sizeof=") != std::string::npos)
      break;
    std::smatch m;
    if (in_cfg && std::regex_match(l, m, top_bit))
      bits.push_back({m[3], std::stol(m[1]) * 8 + std::stol(m[2])});
  }
  return true;
}

// The bit-fields the unit places: each one's unit field and first bit,
// from the comments of the unit's own lines.
std::map<std::string, std::pair<std::string, long>> unit_bits(
    const std::string& unit) {
  std::map<std::string, std::pair<std::string, long>> bits;
  static const std::regex unit_line("^\\t(_bits\\d+) +: word; \\{ (.*) \\}$");
  static const std::regex entry("(\\w+): bits? (\\d+)");
  for (const std::string& l : lines_of(unit)) {
    std::smatch m;
    if (!std::regex_match(l, m, unit_line)) continue;
    const std::string field = m[1], list = m[2];
    for (auto it = std::sregex_iterator(list.begin(), list.end(), entry);
         it != std::sregex_iterator(); ++it)
      bits[(*it)[1]] = {field, std::stol((*it)[2])};
  }
  return bits;
}

// Runs tovimar on `header` and compares C, Pascal and the model.
void expect_same_layout(const std::string& label, const std::string& header,
                        const std::vector<HeaderField>& fields, Target target,
                        const std::map<std::string, std::string>& extra = {}) {
  const std::string dir = make_temp_dir();
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(write_file(dir + "/cfgdef.h", header));
  for (const auto& [name, text] : extra) ASSERT_TRUE(write_file(dir + "/" + name, text));
  RunResult conv = run_program({TOVIMAR_PATH}, dir);
  ASSERT_EQ(conv.exit_code, 0) << label << ": " << conv.err;
  std::string unit;
  ASSERT_TRUE(read_file(dir + "/cfgdef.pas", unit));
  const auto bits_in_unit = unit_bits(unit);

  std::vector<std::string> c_paths, pascal_paths, labels;
  for (const HeaderField& f : fields) {
    if (f.bit_field) continue;
    c_paths.push_back(f.c_name);
    pascal_paths.push_back(f.pascal_name);
  }
  std::vector<std::string> units;  // the bit-field units, for Pascal
  for (const auto& entry : bits_in_unit)
    if (std::find(units.begin(), units.end(), entry.second.first) == units.end())
      units.push_back(entry.second.first);

  std::vector<long> c_offsets;
  std::vector<BitPlace> c_bits;
  std::string error;
  ASSERT_TRUE(c_layout(dir, header, target, c_paths, c_offsets, c_bits, error))
      << label << ": " << error;

  std::string probe = "program probe;\nuses cfgdef;\nvar c : _cfg;\nbegin\n";
  for (const std::string& p : pascal_paths)
    probe += "  WriteLn(PtrUInt(@c." + p + ") - PtrUInt(@c));\n";
  for (const std::string& u : units)
    probe += "  WriteLn(PtrUInt(@c." + u + ") - PtrUInt(@c));\n";
  probe += "  WriteLn(SizeOf(_cfg));\nend.\n";
  ASSERT_TRUE(write_file(dir + "/probe.pas", probe));
  RunResult fpc = run_program(
      {FPC_PATH, "-Mtp", "-CPPACKRECORD=1", "-v0", "-oprobe_pas", "probe.pas"},
      dir);
  ASSERT_EQ(fpc.exit_code, 0) << label << ": fpc failed:\n" << fpc.out
                              << "\nthe unit:\n" << unit;
  RunResult run = run_program({dir + "/probe_pas"}, dir);
  ASSERT_EQ(run.exit_code, 0) << label;
  std::vector<long> pas;
  for (const std::string& l : lines_of(run.out)) pas.push_back(std::stol(l));
  ASSERT_EQ(pas.size(), pascal_paths.size() + units.size() + 1) << label;

  const UnitLayout model_layout = layout_of(header, extra);
  const long model_size = model_layout.size;
  std::map<std::string, long> model;
  for (const FieldOffset& f : model_layout.fields) model[f.path] = f.offset;

  for (size_t i = 0; i < c_paths.size(); ++i) {
    ASSERT_EQ(pas[i], c_offsets[i])
        << label << ": " << c_paths[i] << " (Pascal, then C)\n" << unit;
    ASSERT_EQ(model.count(pascal_paths[i]), 1u) << label << ": " << pascal_paths[i];
    ASSERT_EQ(model[pascal_paths[i]], c_offsets[i])
        << label << ": " << c_paths[i] << " (model, then C)";
  }
  ASSERT_EQ(pas.back(), c_offsets.back()) << label << ": record size\n" << unit;
  ASSERT_EQ(model_size, c_offsets.back()) << label << ": record size of the model";

  size_t named_bits = 0;
  for (const HeaderField& f : fields) named_bits += f.bit_field;
  ASSERT_EQ(c_bits.size(), named_bits) << label;
  for (const BitPlace& b : c_bits) {
    ASSERT_EQ(bits_in_unit.count(b.name), 1u) << label << ": bit-field " << b.name;
    const auto& [field, start] = bits_in_unit.at(b.name);
    const size_t u = size_t(std::find(units.begin(), units.end(), field) - units.begin());
    ASSERT_EQ(pas[pascal_paths.size() + u] * 8 + start, b.bit)
        << label << ": bit-field " << b.name << " (Pascal, then C)";
    ASSERT_EQ(model[field] * 8 + start, b.bit) << label << ": bit-field " << b.name;
  }
  remove_tree(dir);
}

class LayoutTest : public testing::TestWithParam<int> {};

// Odd seeds: byte-aligned headers against AVR. Even seeds: #pragma pack(2)
// and bit-fields against MSP430.
TEST_P(LayoutTest, GeneratedHeaderMatchesC) {
  HeaderOptions options;
  options.seed = unsigned(GetParam());
  options.members = 20 + GetParam() % 40;
  options.word_aligned = GetParam() % 2 == 0;
  std::ostringstream header;
  std::vector<HeaderField> fields;
  generate_header(options, header, &fields);
  expect_same_layout("header of seed " + std::to_string(options.seed),
                     header.str(), fields,
                     options.word_aligned ? Target::kMsp430 : Target::kAvr);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LayoutTest, testing::Range(1, kSeeds + 1));

// The bundled example and its include: the fields are the ones the unit
// declares.
TEST(Layout, ExampleHeaderMatchesC) {
  std::string header, types, unit;
  ASSERT_TRUE(read_file(std::string(EXAMPLES_DIR) + "/cfgdef.h", header));
  ASSERT_TRUE(read_file(std::string(EXAMPLES_DIR) + "/mailtypes.h", types));
  const std::string dir = make_temp_dir();
  ASSERT_TRUE(write_file(dir + "/cfgdef.h", header));
  ASSERT_TRUE(write_file(dir + "/mailtypes.h", types));
  RunResult r = run_program({TOVIMAR_PATH}, dir);
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  ASSERT_TRUE(read_file(dir + "/cfgdef.pas", unit));
  remove_tree(dir);
  std::vector<HeaderField> fields;
  for (const std::string& line : lines_of(unit)) {
    if (line.size() < 2 || line[0] != '\t' || line[1] == '\t') continue;
    const std::string name = line.substr(1, line.find(' ') - 1);
    fields.push_back({name, name, false});
  }
  ASSERT_GT(fields.size(), 20u);
  expect_same_layout("examples/cfgdef.h", header, fields, Target::kAvr,
                     {{"mailtypes.h", types}});
}

}  // namespace
