// Copyright 2026 The tovimar Authors.
// Proves that the unit's record has the C structure's layout: Free Pascal
// compiles the unit, clang's 16-bit targets lay out the C structure with
// Microsoft's bit-fields (AVR, byte-aligned under #pragma pack(1); MSP430,
// word-aligned under #pragma pack(2)) and the converter's own model gives
// its offsets. All three must agree on every field, nested ones included,
// and on the size.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "c_side.h"
#include "convert.h"
#include "header_gen.h"
#include "run_program.h"

namespace {

constexpr int kSeeds = 60;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

struct BitPlace {
  std::string name;
  long bit;  // from the record's start
};


// The C side: the offsets of `paths` and the size, then the bit-fields of
// _cfg itself from clang's record layout dump.
bool c_layout(const std::string& dir, const std::string& header, Target t,
              const std::vector<std::string>& paths, std::vector<long>& offsets,
              std::vector<BitPlace>& bits, std::string& error,
              const PointerModel* pointers) {
  std::vector<std::string> exprs;
  for (const std::string& p : paths)
    exprs.push_back("__builtin_offsetof(struct _cfg, " + p + ")");
  exprs.push_back("sizeof(struct _cfg)");
  if (!clang_values(CLANG_PATH, dir, header, t, exprs, offsets, error, pointers)) return false;
  std::vector<std::string> cmd = clang_target(CLANG_PATH, t);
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
  static const std::regex unit_line(
      "^\\t(_bits\\d+) +: (?:byte|word|longint); \\{ (.*) \\}$");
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

// How the C side is compiled, beyond the target's own alignment: tovimar's
// options for it, the settings they stand for, and for the C side the
// pointer sizes of its memory model (null: clang's own 2-byte pointers).
struct CompiledAs {
  std::vector<std::string> options;
  CompilerSettings settings;
  const PointerModel* pointers = nullptr;
};

// The fields `paths`, each the same in C and in Pascal.
std::vector<HeaderField> fields_named(std::initializer_list<const char*> paths) {
  std::vector<HeaderField> fields;
  for (const char* f : paths) fields.push_back({f, f, false});
  return fields;
}

// The C side compiled word-aligned, as tovimar's `option` says.
CompiledAs word_aligned(const char* option = "--align=2") {
  CompiledAs compiled;
  compiled.options = {option};
  compiled.settings.align = 2;
  return compiled;
}

// Runs tovimar on `header` and compares C, Pascal and the model.
void expect_same_layout(const std::string& label, const std::string& header,
                        const std::vector<HeaderField>& fields, Target target,
                        const std::map<std::string, std::string>& extra = {},
                        const CompiledAs& compiled = {}) {
  const std::string dir = make_temp_dir();
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(write_file(dir + "/cfgdef.h", header));
  for (const auto& [name, text] : extra) ASSERT_TRUE(write_file(dir + "/" + name, text));
  std::vector<std::string> command{TOVIMAR_PATH};
  command.insert(command.end(), compiled.options.begin(), compiled.options.end());
  RunResult conv = run_program(command, dir);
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
  ASSERT_TRUE(c_layout(dir, header, target, c_paths, c_offsets, c_bits, error,
                       compiled.pointers))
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

  const UnitLayout model_layout = layout_of(header, extra, compiled.settings);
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
// and zero-width bit-fields against MSP430.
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

// The pointer sizes of each memory model, as the Borland and Microsoft
// manuals give them.
const PointerModel kSmallPointers{false, false}, kMediumPointers{false, true},
    kCompactPointers{true, false}, kLargePointers{true, true};

HeaderOptions generated(int seed, bool word_aligned) {
  HeaderOptions options;
  options.seed = unsigned(seed);
  options.members = 20 + seed % 40;
  options.word_aligned = word_aligned;
  return options;
}

class CommandLineLayoutTest : public testing::TestWithParam<int> {};

// A byte-aligned header compiled word-aligned, as --align=2 and /Zp2 say,
// is laid out as MSP430 lays it out after #pragma pack(2); the header's
// own Borland -a- still wins where it stands.
TEST_P(CommandLineLayoutTest, WordAlignmentOfTheCommandLineMatchesMsp430) {
  std::ostringstream header;
  std::vector<HeaderField> fields;
  generate_header(generated(GetParam(), false), header, &fields);
  expect_same_layout("word-aligned header of seed " + std::to_string(GetParam()),
                     header.str(), fields, Target::kMsp430, {},
                     word_aligned(GetParam() % 2 ? "--align=2" : "/Zp2"));
}

// In the large model every pointer is far: data and function pointers
// take 4 bytes, under either alignment.
TEST_P(CommandLineLayoutTest, LargeModelMatchesFourBytePointers) {
  const bool word = GetParam() % 2 == 0;
  std::ostringstream header;
  std::vector<HeaderField> fields;
  generate_header(generated(GetParam(), word), header, &fields);
  CompiledAs compiled;
  compiled.options = {GetParam() % 3 ? "--model=large" : "-ml"};
  compiled.settings.model = MemoryModel::kLarge;
  compiled.pointers = &kLargePointers;
  expect_same_layout("large-model header of seed " + std::to_string(GetParam()),
                     header.str(), fields, word ? Target::kMsp430 : Target::kAvr,
                     {}, compiled);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CommandLineLayoutTest, testing::Range(1, 13));

// Every memory model on both targets: pointers the model sizes, near and
// far written in the declarator, a pointer typedef, function pointers and
// arrays of pointers, each between chars that the alignment pads around.
TEST(Layout, EveryMemoryModelMatchesC) {
  const std::string header =
      "typedef char *PSTR;\ntypedef void (far *FARPROC)(void);\n"
      "struct _cfg {\n  char a;\n  char *data;\n  char b;\n"
      "  int (*code)(int);\n  char c;\n  char near *n;\n  char d;\n"
      "  char far *f;\n  char e;\n  void huge *h;\n  char g;\n"
      "  PSTR name;\n  char i;\n  FARPROC proc;\n  char j;\n"
      "  long *list[3];\n  char k;\n  void (near *handler)(void);\n"
      "  char l;\n};\n";
  const std::vector<HeaderField> fields =
      fields_named({"a", "data", "b", "code", "c", "n", "d", "f", "e", "h",
                        "g", "name", "i", "proc", "j", "list", "k", "handler",
                        "l"});
  const struct {
    const char* option;
    MemoryModel model;
    const PointerModel* pointers;
  } models[] = {
      {"-mt", MemoryModel::kTiny, &kSmallPointers},
      {"/AS", MemoryModel::kSmall, &kSmallPointers},
      {"--model=medium", MemoryModel::kMedium, &kMediumPointers},
      {"/AC", MemoryModel::kCompact, &kCompactPointers},
      {"/AL", MemoryModel::kLarge, &kLargePointers},
      {"-mh", MemoryModel::kHuge, &kLargePointers},
  };
  for (const auto& m : models)
    for (Target target : {Target::kAvr, Target::kMsp430}) {
      CompiledAs compiled;
      compiled.options = {m.option};
      compiled.settings.model = m.model;
      compiled.pointers = m.pointers;
      if (target == Target::kMsp430) {
        compiled.options.push_back("-a");
        compiled.settings.align = 2;
      }
      expect_same_layout(std::string(m.option) +
                             (target == Target::kMsp430 ? " -a" : ""),
                         header, fields, target, {}, compiled);
    }
}

// The forms of #pragma pack that clang shares with the DOS compilers, named
// pushes among them, on a C side compiled word-aligned: pack() and a pop
// of the first push go back to the command line's alignment. Each
// structure keeps the alignment at its '{'.
TEST(Layout, PackFormsMatchC) {
  const std::string header =
      "#pragma pack(push, outer, 1)\n"
      "struct s1 { char c; int i; };\n"
      "#pragma pack(push, 2)\n"
      "struct s2 { char c; int i; };\n"
      "#pragma pack(push, inner, 1)\n"
      "struct s3 { char c; long l; };\n"
      "#pragma pack(pop, outer)\n"
      "struct s4 { char c; int i; };\n"
      "#pragma pack(push)\n#pragma pack(1)\n"
      "struct s5 { char c; int i; };\n"
      "#pragma pack(pop)\n"
      "struct s6 { char c; int i; };\n"
      "#pragma pack(push, 1)\n#pragma pack(pop, 1)\n"
      "struct s7 { char c; int i; };\n"
      "#pragma pack()\n"
      "struct _cfg {\n  char a;\n  struct s1 s1;\n  char b;\n  struct s2 s2;\n"
      "  char c;\n  struct s3 s3;\n  char d;\n  struct s4 s4;\n  char e;\n"
      "  struct s5 s5;\n  char f;\n  struct s6 s6;\n  char g;\n"
      "  struct s7 s7;\n  char h;\n};\n";
  const std::vector<HeaderField> fields =
      fields_named({"a", "s1", "s1.i", "b", "s2", "s2.i", "c", "s3", "s3.l",
                        "d", "s4", "s4.i", "e", "s5", "s5.i", "f", "s6", "s6.i",
                        "g", "s7", "s7.i", "h"});
  expect_same_layout("pack forms", header, fields, Target::kMsp430, {},
                     word_aligned());
}

// A zero-width bit-field after a bit-field aligns what follows, and the
// record, to its type, whatever the pack; after another member it does
// nothing.
TEST(Layout, ZeroWidthBitFieldsMatchC) {
  const std::string header =
      "struct z1 { char c : 3; unsigned : 0; char d; };\n"
      "struct z2 { char x; char a : 1; unsigned : 0; char b; };\n"
      "struct z3 { int a : 1, b : 3; int : 0; char c; };\n"
      "struct z4 { char c : 3; char : 0; char d; };\n"
      "struct z5 { char c; unsigned : 0; char d; };\n"
      "struct _cfg {\n  char a;\n  struct z1 z1;\n  char b;\n  struct z2 z2;\n"
      "  char c;\n  struct z3 z3;\n  char d;\n  struct z4 z4;\n  char e;\n"
      "  struct z5 z5;\n  char f;\n};\n";
  const std::vector<HeaderField> fields =
      fields_named({"a", "z1", "z1.d", "b", "z2", "z2.b", "c", "z3", "z3.c",
                        "d", "z4", "z4.d", "e", "z5", "z5.d", "f"});
  expect_same_layout("zero widths, pack 1", header, fields, Target::kAvr);
  expect_same_layout("zero widths, pack 2", header, fields, Target::kMsp430, {},
                     word_aligned());
}

// A mailer's header and its include: the fields are the ones the unit
// declares.
TEST(Layout, MailerHeaderMatchesC) {
  std::string header, types, unit;
  ASSERT_TRUE(read_file(std::string(MAILER_DIR) + "/cfgdef.h", header));
  ASSERT_TRUE(read_file(std::string(MAILER_DIR) + "/mailtypes.h", types));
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
  expect_same_layout("fixtures/mailer/cfgdef.h", header, fields, Target::kAvr,
                     {{"mailtypes.h", types}});
}

// The layout test that tovimar --layout-test writes, built by the compilers
// that judge each header, and by those that lay the record out otherwise.

Target other_than(Target t) {
  return t == Target::kAvr ? Target::kMsp430 : Target::kAvr;
}

struct CCheck {
  std::string name;  // the typedef
  std::string expr;  // the offsetof or sizeof it compares
  long expected;
};

// The checks of cfgtest.c, read back from its text.
std::vector<CCheck> c_checks(const std::string& text) {
  const std::string joined = std::regex_replace(text, std::regex("\r\n    "), "");
  static const std::regex check("typedef char (\\w+)\\[(.+?) == (\\d+) \\? 1 : -1\\];");
  std::vector<CCheck> checks;
  for (auto it = std::sregex_iterator(joined.begin(), joined.end(), check);
       it != std::sregex_iterator(); ++it)
    checks.push_back({(*it)[1], (*it)[2], std::stol((*it)[3])});
  return checks;
}


// What clang says about cfgtest.c itself, not about the header.
std::vector<std::string> said_about_c_test(const std::string& err) {
  std::vector<std::string> lines;
  for (const std::string& l : lines_of(err))
    if (l.rfind("cfgtest.c:", 0) == 0) lines.push_back(l);
  return lines;
}

// The checks that stopped the compile.
std::set<std::string> failed_checks(const std::string& err) {
  static const std::regex failed("error: '(\\w+)' declared as an array with a negative size");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(err.begin(), err.end(), failed);
       it != std::sregex_iterator(); ++it)
    names.insert((*it)[1]);
  return names;
}

// Compiles cfgtest.pas in `dir` with Free Pascal in TP mode (`options`
// added), which must not warn, and runs it.
RunResult run_pascal_test(const std::string& dir,
                          const std::vector<std::string>& options) {
  std::vector<std::string> cmd = {FPC_PATH, "-Mtp", "-vew"};
  cmd.insert(cmd.end(), options.begin(), options.end());
  cmd.push_back("cfgtest.pas");
  RunResult fpc = run_program(cmd, dir);
  EXPECT_EQ(fpc.exit_code, 0) << "fpc failed:\n" << fpc.out;
  EXPECT_EQ(fpc.out.find("Warning:"), std::string::npos) << fpc.out;
  if (fpc.exit_code != 0) return fpc;
  return run_program({dir + "/cfgtest"}, dir);
}

// Writes `header` (and `extra` files) to a fresh directory and runs
// tovimar --layout-test there, which should end with `exit_code`; returns
// the directory.
std::string with_layout_test(const std::string& label, const std::string& header,
                             const std::map<std::string, std::string>& extra,
                             RunResult& conv, int exit_code = 0) {
  const std::string dir = make_temp_dir();
  EXPECT_TRUE(write_file(dir + "/cfgdef.h", header));
  for (const auto& [name, text] : extra) EXPECT_TRUE(write_file(dir + "/" + name, text));
  conv = run_program({TOVIMAR_PATH, "--layout-test"}, dir);
  EXPECT_EQ(conv.exit_code, exit_code) << label << ": " << conv.err;
  return dir;
}

// cfgtest.c compiles, without a word about itself, under the target that
// judges `header`; under the other one it fails at exactly the checks whose
// offset or size that target gives otherwise. cfgtest.pas, built as the
// unit is meant to be, says the layout is ok. Returns whether the other
// target failed.
bool expect_layout_test_holds(const std::string& label, const std::string& header,
                              Target judge,
                              const std::map<std::string, std::string>& extra = {}) {
  RunResult conv;
  const std::string dir = with_layout_test(label, header, extra, conv);
  std::string c_test;
  EXPECT_TRUE(read_file(dir + "/cfgtest.c", c_test)) << label;
  const std::vector<CCheck> checks = c_checks(c_test);
  EXPECT_FALSE(checks.empty()) << label;

  const RunResult judged = compile_c_test(CLANG_PATH, dir, header, judge);
  EXPECT_EQ(judged.exit_code, 0) << label << ":\n" << judged.err;
  EXPECT_EQ(said_about_c_test(judged.err), std::vector<std::string>{}) << label;

  const Target other = other_than(judge);
  std::vector<std::string> exprs;
  for (const CCheck& c : checks) exprs.push_back(c.expr);
  std::vector<long> values;
  std::string error;
  EXPECT_TRUE(clang_values(CLANG_PATH, dir, header, other, exprs, values, error))
      << label << ": " << error;
  std::set<std::string> differing;
  for (size_t i = 0; i < values.size() && i < checks.size(); ++i)
    if (values[i] != checks[i].expected) differing.insert(checks[i].name);
  const RunResult other_run = compile_c_test(CLANG_PATH, dir, header, other);
  EXPECT_EQ(failed_checks(other_run.err), differing) << label;
  EXPECT_EQ(other_run.exit_code != 0, !differing.empty())
      << label << ":\n" << other_run.err;

  const RunResult pascal = run_pascal_test(dir, {"-CPPACKRECORD=1"});
  EXPECT_EQ(pascal.exit_code, 0) << label;
  EXPECT_EQ(pascal.out, "cfgdef: layout ok\n") << label;
  remove_tree(dir);
  return !differing.empty();
}

class LayoutTestFiles : public testing::TestWithParam<int> {};

TEST_P(LayoutTestFiles, GeneratedHeaderPassesItsJudgeAndFailsTheOther) {
  HeaderOptions options;
  options.seed = unsigned(GetParam());
  options.members = 20 + GetParam() % 40;
  options.word_aligned = GetParam() % 2 == 0;
  std::ostringstream header;
  generate_header(options, header, nullptr);
  expect_layout_test_holds("header of seed " + std::to_string(options.seed),
                           header.str(),
                           options.word_aligned ? Target::kMsp430 : Target::kAvr);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LayoutTestFiles, testing::Range(1, kSeeds + 1));

TEST(LayoutTestFiles, ExampleAndSmallHeaders) {
  std::string example, types;
  ASSERT_TRUE(read_file(std::string(EXAMPLES_DIR) + "/cfgdef.h", example));
  ASSERT_TRUE(read_file(std::string(EXAMPLES_DIR) + "/mailtypes.h", types));
  EXPECT_TRUE(expect_layout_test_holds("examples/cfgdef.h", example, Target::kAvr,
                                       {{"mailtypes.h", types}}));
  std::string mailer, mailer_types;
  ASSERT_TRUE(read_file(std::string(MAILER_DIR) + "/cfgdef.h", mailer));
  ASSERT_TRUE(read_file(std::string(MAILER_DIR) + "/mailtypes.h", mailer_types));
  EXPECT_TRUE(expect_layout_test_holds("mailer's cfgdef.h", mailer, Target::kAvr,
                                       {{"mailtypes.h", mailer_types}}));
  // A char before a word: the two packings differ. A header that asks
  // for word alignment itself is laid out alike under both, as the DOS
  // compilers do whatever their default.
  const std::string fields = "struct _cfg {\n  char flag;\n  int port;\n};\n";
  EXPECT_TRUE(expect_layout_test_holds("byte-aligned", fields, Target::kAvr));
  EXPECT_FALSE(expect_layout_test_holds("word-aligned", "#pragma pack(2)\n" + fields,
                                        Target::kMsp430));
  // Paths too long for one line are broken where both compilers take it.
  const std::string n(40, 'n');
  expect_layout_test_holds(
      "long paths",
      "struct _cfg {\n  char a;\n  struct { struct { struct { int " + n +
          "; } " + n + "; } " + n + "[2]; } " + n + ";\n};\n",
      Target::kAvr);
}

// Free Pascal's own alignment (no -CPPACKRECORD=1) pads after the char: the
// program names the first field off and exits 1.
TEST(LayoutTestFiles, PaddedPascalRecordFailsNamingTheFirstFieldOff) {
  RunResult conv;
  const std::string dir = with_layout_test(
      "padded", "struct _cfg {\n  char flag;\n  int port;\n  long baud;\n};\n",
      {}, conv);
  const RunResult run = run_pascal_test(dir, {});
  EXPECT_EQ(run.exit_code, 1);
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "cfgdef: port is at offset 2 in Pascal, 1 in C");
  for (const std::string& l : lines) EXPECT_EQ(l.rfind("cfgdef: ", 0), 0u) << l;
  EXPECT_EQ(run.out.find("layout ok"), std::string::npos);
  remove_tree(dir);
}

// A record the unit cannot place in full is not reported ok: the program
// says how far it was checked, with tovimar's own warnings, and exits 1.
// Text that would end a comment or a literal is quoted safely.
TEST(LayoutTestFiles, RecordNotCheckedInFullFailsSayingWhy) {
  RunResult conv;
  const std::string dir = with_layout_test(
      "unplaced",
      "struct _cfg {\n  char flag;\n  struct missing m\n"
      "#warning */ (* *) } { '\n  ;\n  int port;\n};\n",
      {}, conv, 2);
  const std::vector<std::string> warnings = lines_of(conv.err);
  ASSERT_EQ(warnings.size(), 2u);
  const RunResult run = run_pascal_test(dir, {"-CPPACKRECORD=1"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(lines_of(run.out),
            (std::vector<std::string>{
                "cfgdef: not checked in full: the unit cannot place the fields "
                "after the member declaration of cfgdef.h line 3, so neither "
                "they nor the record's size are checked",
                warnings[0], warnings[1]}));
  remove_tree(dir);
}

// A member of a type the unit does not declare leaves the fields after it
// unchecked: both files say why with the warning, the record written for
// struct _cfg or asked for by name.
TEST(LayoutTestFiles, UnknownTypeNamesItsWarning) {
  const char header[] = "struct one { int a; sword s; int b; };\n"
                        "struct _cfg { int a; sword s; int b; };\n";
  const struct {
    std::vector<std::string> args;
    std::string test, warning;
  } cases[] = {
      {{}, "cfgtest", "cfgdef.h:2: warning: member 's': type 'sword'"},
      {{"-r", "one", "-o", "u.pas"}, "utest",
       "cfgdef.h:1: warning: member 's': type 'sword'"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.file("cfgdef.h"), header));
    std::vector<std::string> cmd = {TOVIMAR_PATH, "--layout-test"};
    cmd.insert(cmd.end(), c.args.begin(), c.args.end());
    const RunResult conv = run_program(cmd, dir.path());
    EXPECT_EQ(conv.exit_code, 2) << c.test << ": " << conv.err;
    for (const char* ext : {".c", ".pas"}) {
      std::string text;
      ASSERT_TRUE(read_file(dir.file(c.test + ext), text)) << c.test << ext;
      const std::string flat = std::regex_replace(text, std::regex("\r\n *"), " ");
      EXPECT_NE(flat.find("tovimar's warning: " + c.warning), std::string::npos)
          << c.test << ext << "\n" << text;
    }
  }
}

// Structures nested past the depth the unit reads still give a unit and a
// layout test that Free Pascal compiles; the test says what it left out.
TEST(LayoutTestFiles, RecordsNestedTooDeepStillCompile) {
  std::string header = "struct _cfg { int a; ";
  for (int i = 0; i < 101; ++i) header += "struct {";
  header += "int q;";
  for (int i = 0; i < 101; ++i) header += "};";
  header += " int z; };\n";
  RunResult conv;
  const std::string dir = with_layout_test("101 deep", header, {}, conv, 2);
  EXPECT_EQ(lines_of(conv.err).front(),
            "cfgdef.h:1: warning: structures nested more than 100 deep are not "
            "read; the record no longer matches the C layout from here on");
  const RunResult run = run_pascal_test(dir, {"-CPPACKRECORD=1"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out.rfind("cfgdef: not checked in full", 0), 0u) << run.out;
  remove_tree(dir);
}

// A layout test for a unit of other names and two records, one holding
// the other, written beside the unit in another directory than the header.
class NamedRecordsLayoutTest : public testing::Test {
 protected:
  const std::string header_ =
      "struct _netaddr { char zone; int net; char node; };\n"
      "struct _xmsg {\n  char attr;\n  struct _netaddr orig[2];\n"
      "  long stamp;\n};\n";

  void SetUp() override {
    dir_ = make_temp_dir();
    ASSERT_EQ(mkdir((dir_ + "/inc").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir_ + "/out").c_str(), 0755), 0);
    ASSERT_TRUE(write_file(dir_ + "/inc/msgapi.h", header_));
    conv_ = run_program({TOVIMAR_PATH, "--layout-test", "-o", "out/msgapi.pas",
                         "-r", "_netaddr", "-r", "_xmsg", "inc/msgapi.h"},
                        dir_);
  }
  void TearDown() override { remove_tree(dir_); }

  // Compiles out/msgatest.c with the header as the C side of `t` sees it.
  RunResult compile_c(Target t) {
    EXPECT_TRUE(write_file(dir_ + "/inc/msgapi.h", c_header(header_, t)));
    std::vector<std::string> cmd = clang_target(CLANG_PATH, t);
    for (const char* a : {"-std=c89", "-pedantic", "-Wno-pragma-pack",
                          "-ferror-limit=0", "-fsyntax-only", "msgatest.c"})
      cmd.push_back(a);
    return run_program(cmd, dir_ + "/out");
  }

  // Compiles out/msgatest.pas and the unit anew (-B) with Free Pascal in
  // TP mode, and runs it.
  RunResult run_pascal(const std::vector<std::string>& options) {
    std::vector<std::string> cmd = {FPC_PATH, "-Mtp", "-vew", "-B"};
    cmd.insert(cmd.end(), options.begin(), options.end());
    cmd.push_back("msgatest.pas");
    const RunResult fpc = run_program(cmd, dir_ + "/out");
    EXPECT_EQ(fpc.exit_code, 0) << "fpc failed:\n" << fpc.out;
    EXPECT_EQ(fpc.out.find("Warning:"), std::string::npos) << fpc.out;
    if (fpc.exit_code != 0) return fpc;
    return run_program({dir_ + "/out/msgatest"}, dir_ + "/out");
  }

  std::string dir_;
  RunResult conv_;
};

TEST_F(NamedRecordsLayoutTest, FilesGoBesideTheUnitAndIncludeTheHeaderRead) {
  ASSERT_EQ(conv_.exit_code, 0) << conv_.err;
  EXPECT_EQ(list_dir(dir_ + "/out"),
            (std::vector<std::string>{"msgapi.pas", "msgatest.c", "msgatest.pas"}));
  EXPECT_EQ(list_dir(dir_ + "/inc"), std::vector<std::string>{"msgapi.h"});
  std::string c_test, pascal_test;
  ASSERT_TRUE(read_file(dir_ + "/out/msgatest.c", c_test));
  ASSERT_TRUE(read_file(dir_ + "/out/msgatest.pas", pascal_test));
  EXPECT_NE(c_test.find("\r\n#include \"../inc/msgapi.h\"\r\n"), std::string::npos);
  EXPECT_NE(pascal_test.find("\r\nprogram msgatest;\r\n\r\nuses msgapi;\r\n"),
            std::string::npos);
  // Every field of both records and both sizes are checked on each side.
  std::set<std::string> names;
  for (const CCheck& c : c_checks(c_test)) names.insert(c.name);
  for (const char* name :
       {"offset_of__netaddr_zone", "offset_of__netaddr_net", "size_of__netaddr_node",
        "size_of__netaddr", "offset_of__xmsg_attr", "offset_of__xmsg_orig_0_net",
        "size_of__xmsg_stamp", "size_of__xmsg"})
    EXPECT_EQ(names.count(name), 1u) << name;
  for (const char* line :
       {"check('_netaddr.net', Ofs(c1.net) - Ofs(c1), 1);",
        "check('_xmsg.orig[0].node', Ofs(c2.orig[0].node) - Ofs(c2), 4);",
        "check_size('_netaddr', SizeOf(_netaddr), 4);",
        "check_size('_xmsg', SizeOf(_xmsg), 13);"})
    EXPECT_NE(pascal_test.find(line), std::string::npos) << line;
}

// Byte-aligned as the header is: both compilers pass it. Compiled with
// word alignment, which the header does not ask for, the C file stops at
// exactly the checks whose numbers differ, each naming its record's field;
// Free Pascal's own padding fails naming the first field off.
TEST_F(NamedRecordsLayoutTest, PassesOnTheHeaderAndFailsNamingTheField) {
  ASSERT_EQ(conv_.exit_code, 0) << conv_.err;
  const RunResult judged = compile_c(Target::kAvr);
  EXPECT_EQ(judged.exit_code, 0) << judged.err;
  EXPECT_EQ(judged.err.find("msgatest.c:"), std::string::npos) << judged.err;
  const RunResult pascal = run_pascal({"-CPPACKRECORD=1"});
  EXPECT_EQ(pascal.exit_code, 0);
  EXPECT_EQ(pascal.out, "msgapi: layout ok\n");

  std::string c_test;
  ASSERT_TRUE(read_file(dir_ + "/out/msgatest.c", c_test));
  const std::vector<CCheck> checks = c_checks(c_test);
  std::vector<std::string> exprs;
  for (const CCheck& c : checks) exprs.push_back(c.expr);
  std::vector<long> values;
  std::string error;
  ASSERT_TRUE(clang_values(CLANG_PATH, dir_, header_, Target::kMsp430, exprs, values, error))
      << error;
  std::set<std::string> differing;
  for (size_t i = 0; i < checks.size(); ++i)
    if (values[i] != checks[i].expected) differing.insert(checks[i].name);
  EXPECT_EQ(differing.count("offset_of__netaddr_net"), 1u);
  EXPECT_EQ(differing.count("offset_of__xmsg_orig"), 1u);
  EXPECT_EQ(differing.count("size_of__xmsg"), 1u);
  const RunResult word_aligned = compile_c(Target::kMsp430);
  EXPECT_NE(word_aligned.exit_code, 0);
  EXPECT_EQ(failed_checks(word_aligned.err), differing) << word_aligned.err;

  const RunResult padded = run_pascal({});
  EXPECT_EQ(padded.exit_code, 1);
  const std::vector<std::string> lines = lines_of(padded.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "msgapi: _netaddr.net is at offset 2 in Pascal, 1 in C");
  EXPECT_EQ(padded.out.find("layout ok"), std::string::npos);
}

// One record asked for by name, the unit beside its header: the test
// includes the header by its base name and both compilers pass it. A unit
// whose name the test's files would take is refused before anything is
// written.
TEST(LayoutTestFiles, RecordOfAnotherHeaderBesideItsUnit) {
  const std::string header = "struct _usr {\n  char flag;\n  int port;\n};\n";
  const std::string dir = make_temp_dir();
  ASSERT_TRUE(write_file(dir + "/user.h", c_header(header, Target::kAvr)));
  const RunResult conv =
      run_program({TOVIMAR_PATH, "--layout-test", "-r", "_usr", "user.h"}, dir);
  ASSERT_EQ(conv.exit_code, 0) << conv.err;
  std::string c_test;
  ASSERT_TRUE(read_file(dir + "/usertest.c", c_test));
  EXPECT_NE(c_test.find("\r\n#include \"user.h\"\r\n"), std::string::npos);
  EXPECT_NE(c_test.find("offset_of_port[offsetof(struct _usr, port) == 1"),
            std::string::npos);
  std::vector<std::string> cc = clang_target(CLANG_PATH, Target::kAvr);
  cc.insert(cc.end(), {"-std=c89", "-pedantic", "-Wno-pragma-pack",
                       "-fsyntax-only", "usertest.c"});
  const RunResult judged = run_program(cc, dir);
  EXPECT_EQ(judged.exit_code, 0) << judged.err;
  const RunResult fpc = run_program(
      {FPC_PATH, "-Mtp", "-v0", "-CPPACKRECORD=1", "usertest.pas"}, dir);
  ASSERT_EQ(fpc.exit_code, 0) << fpc.out;
  const RunResult run = run_program({dir + "/usertest"}, dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "user: layout ok\n");

  const RunResult refused = run_program(
      {TOVIMAR_PATH, "--layout-test", "-r", "_usr", "-o", "UserTest.pas", "user.h"},
      dir);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err,
            "tovimar: the layout test 'Usertest.pas' would take the unit's "
            "place; give the unit another file name with -o\n");
  EXPECT_FALSE(read_file(dir + "/UserTest.pas", c_test));
  remove_tree(dir);
}

// A project whose header needs a types header first, compiled word-aligned
// in the large model: the unit, its layout test and the warnings all
// follow the command line, and the test's C file includes the types header
// before the header, as the project's own C files do.
TEST(LayoutTestFiles, PrerequisiteHeaderAndCompilerOptions) {
  const std::string types =
      "typedef unsigned short word16;\ntypedef char near *NSTR;\n";
  const std::string header =
      "struct _msg {\n  char attr;\n  word16 id;\n  char *subject;\n"
      "  NSTR reply;\n  char c;\n  void (*done)(void);\n};\n";
  const std::string dir = make_temp_dir();
  ASSERT_EQ(mkdir((dir + "/inc").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir + "/out").c_str(), 0755), 0);
  ASSERT_TRUE(write_file(dir + "/types.h", types));
  ASSERT_TRUE(write_file(dir + "/inc/msg.h", header));
  const RunResult conv =
      run_program({TOVIMAR_PATH, "--include", "types.h", "--layout-test", "-a",
                   "/AL", "-r", "_msg", "-o", "out/msgs.pas", "inc/msg.h"},
                  dir);
  ASSERT_EQ(conv.exit_code, 0) << conv.err;
  EXPECT_EQ(conv.err,
            "inc/msg.h:4: warning: member 'subject' is a pointer: written as "
            "longint, the 4 bytes of a far pointer (large memory model)\n"
            "inc/msg.h:5: warning: member 'reply' is a near pointer: written as "
            "word, 2 bytes (large memory model)\n"
            "inc/msg.h:7: warning: member 'done' is a pointer: written as "
            "longint, the 4 bytes of a far pointer (large memory model)\n");
  std::string c_test;
  ASSERT_TRUE(read_file(dir + "/out/msgstest.c", c_test));
  EXPECT_NE(c_test.find("\r\n#include <stddef.h>\r\n#include \"../types.h\"\r\n"
                        "#include \"../inc/msg.h\"\r\n"),
            std::string::npos)
      << c_test;

  // The C side, as the project compiles it: MSP430 word-aligned, with the
  // large model's pointers.
  ASSERT_TRUE(write_file(dir + "/types.h",
                         c_header(types, Target::kMsp430, kLargePointers)));
  ASSERT_TRUE(write_file(dir + "/inc/msg.h",
                         c_header(header, Target::kMsp430, kLargePointers)));
  std::vector<std::string> cc = clang_target(CLANG_PATH, Target::kMsp430);
  cc.insert(cc.end(), {"-std=c89", "-pedantic", "-Wno-pragma-pack",
                       "-fsyntax-only", "msgstest.c"});
  const RunResult judged = run_program(cc, dir + "/out");
  EXPECT_EQ(judged.exit_code, 0) << judged.err;
  const RunResult fpc = run_program(
      {FPC_PATH, "-Mtp", "-v0", "-CPPACKRECORD=1", "msgstest.pas"}, dir + "/out");
  ASSERT_EQ(fpc.exit_code, 0) << fpc.out;
  const RunResult run = run_program({dir + "/out/msgstest"}, dir + "/out");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "msgs: layout ok\n");

  // A prerequisite that cannot be read stops the run: nothing is written.
  const RunResult missing = run_program(
      {TOVIMAR_PATH, "--include", "typez.h", "-r", "_msg", "-o", "out/other.pas",
       "inc/msg.h"},
      dir);
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("tovimar: typez.h: No such file or directory\n"),
            std::string::npos)
      << missing.err;
  EXPECT_FALSE(read_file(dir + "/out/other.pas", c_test));
  // Nor may the header's directory, through a link, turn its name into
  // another file's.
  ASSERT_EQ(mkdir((dir + "/real").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir + "/real/inc").c_str(), 0755), 0);
  ASSERT_TRUE(write_file(dir + "/real/types.h", "typedef long word16;\n"));
  ASSERT_TRUE(write_file(dir + "/real/inc/msg.h", header));
  ASSERT_EQ(symlink("real/inc", (dir + "/link").c_str()), 0);
  const RunResult linked = run_program(
      {TOVIMAR_PATH, "--include", "types.h", "-r", "_msg", "-o", "out/other.pas",
       "link/msg.h"},
      dir);
  EXPECT_EQ(linked.exit_code, 1);
  EXPECT_NE(linked.err.find("tovimar: types.h: cannot be named from the "
                            "header's directory; give it by an absolute path\n"),
            std::string::npos)
      << linked.err;
  EXPECT_FALSE(read_file(dir + "/out/other.pas", c_test));
  remove_tree(dir);
}

}  // namespace
