// Copyright 2026 The tovimar Authors.

#include "write_pascal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "lex_for_tests.h"
#include "preprocess.h"

namespace {

std::string pascal_of(const std::string& text) {
  const std::vector<Token> tokens = tokens_of(text);
  Expr expr;
  std::string error;
  if (!parse_expression(tokens, expr, error)) return "error: " + error;
  std::string out;
  PascalShape shape;
  if (!write_pascal_expression(expr, tokens, [](const Macro&) { return ""; },
                               out, shape))
    return "unknown";
  return out + (shape == PascalShape::kNumber ? " #" :
                shape == PascalShape::kName ? " @" : "");
}

TEST(WritePascal, CountExpressions) {
  struct {
    const char* c;
    const char* pascal;
  } cases[] = {
      {"36", "36 #"},
      {"0x20", "32 #"},
      {"N", "N @"},
      {"N+1", "N+1"},
      {"N + 1", "N + 1"},
      {"A/B%C", "A div B mod C"},
      {"A<<B>>C", "A shl B shr C"},
      {"A&B|C^D", "A and B or (C xor D)"},
      {"A|B&C", "A or B and C"},
      {"A&(B|C)", "A and (B or C)"},
      {"A<<B+C", "A shl (B+C)"},
      {"A+B<<C", "(A+B) shl C"},
      {"A|B^C", "A or (B xor C)"},
      {"A-(B-C)", "A-(B-C)"},
      {"A*-B", "A*(-B)"},
      {"~A+1", "not A+1"},
      {"- -A", "- (-A)"},
      {"N < 3 ? 1 : 2", "unknown"},
      {"2 < 3 ? 1 : 2", "1 #"},
      {"N + (2 > 1)", "N + (1)"},
      // Pascal computes whole numbers: where C wraps, C's value is written.
      {"N + (~0u >> 10)", "N + (65535 shr 10)"},
      {"N + ~0u", "N + 65535"},
      {"N + ~5", "N + not 5"},
      {"N + (0u - 1)", "N + (65535)"},
      {"N + (-16 >> 2)", "N + (-4)"},
      {"N + (16 >> 2)", "N + (16 shr 2)"},
      {"N + -1 / 2u", "N + 32767"},
      {"N * (200 * 200)", "N * (-25536)"},
  };
  for (const auto& c : cases) EXPECT_EQ(pascal_of(c.c), c.pascal) << c.c;
}

// The type of `words`, such as {"unsigned", "char"}.
TypeRef type_of(std::initializer_list<const char*> words) {
  TypeWords counted;
  for (const char* w : words) add_type_word(counted, w);
  std::string error;
  return type_of_words(counted, error);
}

// The C types' Pascal names and sizes are judged by clang and Free Pascal
// (tests/type_sizes_test.cc); here, what has no name of the table.
TEST(WritePascal, NamesOutsideTheTypeTable) {
  EXPECT_EQ(pascal_type_name(*unknown_type("FOO")), "FOO");
  EXPECT_EQ(pascal_type_name(*function_type()), "");
  EXPECT_FALSE(is_pascal_type_name("foo"));
  EXPECT_FALSE(is_pascal_type_name(""));
  for (const char* name : {"integer", "word", "longint", "znnp"})
    EXPECT_TRUE(is_pascal_type_name(name)) << name;
}

TEST(WritePascal, ReservedWordsIgnoreCase) {
  for (const char* word : {"and", "asm", "array", "begin", "implementation",
                           "Type", "END", "xor", "shl", "string"})
    EXPECT_TRUE(is_pascal_reserved_word(word)) << word;
  for (const char* word : {"port", "types", "integer", "word", "a", "",
                           "implementations", "_type", "ends"})
    EXPECT_FALSE(is_pascal_reserved_word(word)) << word;
}

}  // namespace

// A field line is put together from many pieces: dimensions enough to
// take more pieces and more numbers than are gathered at once, each
// bound still its own.
TEST(WritePascal, FieldLineOfManyDimensions) {
  std::istringstream header("");
  Preprocessor pp(*header.rdbuf(), nullptr, nullptr);
  PascalNames pascal(pp, nullptr, nullptr);
  TypeRef type = type_of({"char"});
  std::string want = "char";
  for (long count = 1; count <= 40; ++count) {
    type = array_type(type, count, 0);
    want = "array [0.." + std::to_string(count - 1) + "] of " + want;
  }
  // Written with and without a '_' before the name and as a variant, so
  // that the pieces fall differently against the gathering.
  RecordItem item;
  item.type = type;
  item.name = "grid";
  item.named_in_c = true;
  std::string out = "before ";
  pascal.write_item(item, 2, -1, out);
  EXPECT_EQ(out, "before \t\tgrid                 : " + want + ";\r\n");
  item.name = "type";  // a reserved word
  out.clear();
  pascal.write_item(item, 2, -1, out);
  EXPECT_EQ(out, "\t\t_type                : " + want + ";\r\n");
  out.clear();
  pascal.write_item(item, 1, 3, out);
  EXPECT_EQ(out, "\t3: (_type                : " + want + ");\r\n");
}
