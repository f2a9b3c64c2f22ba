// Copyright 2026 The tovimar Authors.

#include "expr.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "source.h"

namespace {

std::vector<Token> tokens_of(const std::string& text) {
  LogicalLine line;
  line.text = text;
  line.line = 1;
  Lexer lexer;
  start_lexer(lexer, line);
  std::vector<Token> tokens;
  for (Token t; lex_token(lexer, t);) tokens.push_back(t);
  return tokens;
}

// The value, or "error: ..." when the expression is refused.
std::string value_of(const std::string& text) {
  Expr expr;
  std::string error;
  if (!parse_expression(tokens_of(text), expr, error)) return "error: " + error;
  const CValue v = expr.nodes[size_t(expr.root)].value;
  return v.is_unsigned ? std::to_string(uint64_t(v.value)) + "u"
                       : std::to_string(v.value);
}

TEST(Expression, CValues) {
  struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"010", "8"},           {"0x1F", "31"},         {"12u", "12u"},
      {"7L", "7"},            {"'A'", "65"},          {"'\\n'", "10"},
      {"1 + 2 * 3", "7"},     {"(1 + 2) * 3", "9"},   {"7 / 2", "3"},
      {"-7 / 2", "-3"},       {"-7 % 3", "-1"},       {"1 << 4", "16"},
      {"-16 >> 2", "-4"},     {"6 & 3", "2"},         {"6 | 3", "7"},
      {"6 ^ 3", "5"},         {"~0", "-1"},           {"!5", "0"},
      {"2 < 3", "1"},         {"3 <= 2", "0"},        {"2 == 2", "1"},
      {"2 != 2", "0"},        {"1 && 0", "0"},        {"0 || 2", "1"},
      {"1 ? 2 : 3", "2"},     {"0 ? 2 : 3", "3"},     {"1 - 2 - 3", "-4"},
      {"-1 < 0u", "0"},       {"1 + 2 << 1", "6"},    {"1 | 2 ^ 3 & 4", "3"},
      {"0xFFFFFFFFFFFFFFFF", "18446744073709551615u"},
      {"08", "error: '08' is not a valid C integer literal"},
      {"1 / 0", "error: division by zero"},
      {"(1", "error: missing ')'"},
      {"1 2", "error: unexpected '2'"},
      {"", "error: empty expression"},
      {"sizeof(int)", "error: only sizeof(type) is supported"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_of(c.text), c.value) << c.text;
  EXPECT_EQ(value_of(std::string(300, '(') + "1" + std::string(300, ')')),
            "error: expression nested too deeply");
}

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

TEST(Expression, PascalText) {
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
  };
  for (const auto& c : cases) EXPECT_EQ(pascal_of(c.c), c.pascal) << c.c;
}

TEST(Expression, IntegerLiterals) {
  uint64_t v = 0;
  bool u = false;
  EXPECT_TRUE(parse_integer_literal("0", v, &u));
  EXPECT_EQ(v, 0u);
  EXPECT_TRUE(parse_integer_literal("0777", v));
  EXPECT_EQ(v, 511u);
  EXPECT_TRUE(parse_integer_literal("10ul", v, &u));
  EXPECT_TRUE(u);
  EXPECT_TRUE(parse_integer_literal("10LLu", v));
  for (const char* bad : {"0x", "09", "1lul", "12a", "1Ll", "99999999999999999999"})
    EXPECT_FALSE(parse_integer_literal(bad, v)) << bad;
}

}  // namespace
