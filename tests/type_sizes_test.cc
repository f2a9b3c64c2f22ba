// Copyright 2026 The tovimar Authors.
// The size of every C type name, judged by clang's 16-bit targets and Free
// Pascal: a record with a member of each spelling the C standard allows,
// in every order of its words, and of each DOS type the unit names, is
// converted with its layout test; clang compiles cfgtest.c, whose checks
// hold the converter's sizes and offsets, and the Pascal program, run,
// finds each field of the unit at the C offset.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "c_side.h"
#include "run_program.h"

namespace {

// The type specifiers of C89 (6.5.2), each set of words naming a type;
// the words may come in any order.
const std::vector<std::vector<std::string>> kTypeSpecifiers = {
    {"char"}, {"signed", "char"}, {"unsigned", "char"},
    {"short"}, {"signed", "short"}, {"short", "int"},
    {"signed", "short", "int"},
    {"unsigned", "short"}, {"unsigned", "short", "int"},
    {"int"}, {"signed"}, {"signed", "int"},
    {"unsigned"}, {"unsigned", "int"},
    {"long"}, {"signed", "long"}, {"long", "int"}, {"signed", "long", "int"},
    {"unsigned", "long"}, {"unsigned", "long", "int"},
    {"float"}, {"double"},
    // C99's, which the DOS compilers do not have: written as its bytes.
    {"long", "long"}, {"unsigned", "long", "long"},
    // long double is left out: it has the 10 bytes of the 8087's format on
    // DOS and 8 under both clang targets, so no target here can judge it.
};

// The DOS programs' own type names that the unit writes by their Pascal
// names, as the header defines them, and members that are not plain
// arithmetic types.
const char kDosTypes[] =
    "typedef unsigned int word;\n"
    "typedef unsigned char byte;\n"
    "typedef unsigned long ulong;\n"
    "typedef struct { word zone, net, node, point; } znnp;\n"
    "enum colour { red, green, blue };\n";

const char kOtherMembers[] =
    "  word m_word;\n"
    "  byte m_byte;\n"
    "  ulong m_ulong;\n"
    "  znnp m_znnp;\n"
    "  enum colour m_enum;\n"
    "  enum { one, two } m_enum_anonymous;\n"
    "  const volatile unsigned m_qualified;\n"
    "  char *m_pointer;\n"
    "  int (*m_function)(void);\n"
    "  char m_last;\n";

// The header: `pragma` first, then a member for every order of the words
// of every spelling; a char after each, so that word alignment shows.
std::string header_of_every_type(const std::string& pragma) {
  std::string text = pragma + kDosTypes + "struct _cfg {\n";
  int n = 0;
  for (std::vector<std::string> words : kTypeSpecifiers) {
    std::sort(words.begin(), words.end());
    do {
      std::string spelled;
      for (const std::string& w : words) spelled += w + " ";
      const std::string name = "m" + std::to_string(++n);
      text += "  " + spelled + name + ";\n  char " + name + "_after;\n";
    } while (std::next_permutation(words.begin(), words.end()));
  }
  return text + kOtherMembers + "};\n";
}

struct Judged {
  const char* label;
  Target target;
  const char* pragma;  // the header's own alignment
};

void PrintTo(const Judged& j, std::ostream* os) { *os << j.label; }

class TypeSizes : public ::testing::TestWithParam<Judged> {};

TEST_P(TypeSizes, ClangAndFreePascalAgreeWithTheLayout) {
  const Judged& j = GetParam();
  ScratchDir dir;
  const std::string header = header_of_every_type(j.pragma);
  ASSERT_TRUE(write_file(dir.file("cfgdef.h"), header));
  const RunResult conv =
      run_program({TOVIMAR_PATH, "-q", "--layout-test"}, dir.path());
  // Only the pointers' sizes and long long's bytes are told of.
  ASSERT_EQ(conv.exit_code, 0) << conv.err;
  std::istringstream warnings(conv.err);
  for (std::string line; std::getline(warnings, line);)
    EXPECT_TRUE(line.find("is a pointer") != std::string::npos ||
                line.find("long long (8 bytes) has no Pascal type") !=
                    std::string::npos)
        << line;

  // Each member's offset and size, and the record's, as clang has them.
  ASSERT_TRUE(write_file(dir.file("cfgdef.h"), c_header(header, j.target)));
  std::vector<std::string> cc = clang_target(CLANG_PATH, j.target);
  for (const char* a : {"-Wno-pragma-pack", "-ferror-limit=0",
                        "-fsyntax-only", "cfgtest.c"})
    cc.push_back(a);
  const RunResult c = run_program(cc, dir.path());
  EXPECT_EQ(c.exit_code, 0) << c.err;
  std::string c_test;
  ASSERT_TRUE(read_file(dir.file("cfgtest.c"), c_test));
  EXPECT_NE(c_test.find("size_of_m_function["), std::string::npos);
  EXPECT_NE(c_test.find("offset_of_m_last["), std::string::npos);

  // Each Pascal type has the size of its C type.
  const RunResult fpc = run_program(
      {FPC_PATH, "-Mtp", "-CPPACKRECORD=1", "-v0", "cfgtest.pas"}, dir.path());
  ASSERT_EQ(fpc.exit_code, 0) << fpc.out;
  const RunResult pascal = run_program({dir.file("cfgtest")}, dir.path());
  EXPECT_EQ(pascal.exit_code, 0) << pascal.out;
  EXPECT_EQ(pascal.out, "cfgdef: layout ok\n");
}

INSTANTIATE_TEST_SUITE_P(
    Targets, TypeSizes,
    ::testing::Values(Judged{"ByteAligned", Target::kAvr, ""},
                      Judged{"WordAligned", Target::kMsp430, "#pragma pack(2)\n"}),
    [](const ::testing::TestParamInfo<Judged>& info) {
      return std::string(info.param.label);
    });

}  // namespace
