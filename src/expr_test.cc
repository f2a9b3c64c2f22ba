// Copyright 2026 The tovimar Authors.

#include "expr.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lex_for_tests.h"

namespace {

// The value with its type as a C suffix (u, L, uL), "!" after it when a
// part overflowed, or "error: ..." when the expression is refused.
std::string value_of(const std::string& text,
                     IntModel model = IntModel::kCompiler) {
  Expr expr;
  std::string error;
  if (!parse_expression(tokens_of(text), expr, error, nullptr, model))
    return "error: " + error;
  const CValue v = expr.nodes[size_t(expr.root)].value;
  bool overflow = false;
  for (const ExprNode& n : expr.nodes) overflow = overflow || n.overflow;
  return std::to_string(v.value) + (v.is_unsigned ? "u" : "") +
         (v.is_long ? "L" : "") + (overflow ? "!" : "");
}

// Whether the root's value is the whole number its operator gives on its
// operands' values: where it is not, a writer computing with whole
// numbers must write the value.
TEST(Expression, ExactWhereTheOperatorGivesTheWholeNumber) {
  struct {
    const char* text;
    bool exact;
  } cases[] = {
      {"2 * 3", true},     {"-8 >> 1", true},   {"~0", true},
      {"!5", true},        {"7 / 2", true},     {"1 && 2", true},
      {"~0u", false},      {"-1 < 0u", false},  {"32767 + 1", false},
      {"0u - 1", false},   {"1 << 16", false},  {"5 >> 20", false},
      {"-(-32768)", true}, {"-(-32767 - 1)", false},
  };
  for (const auto& c : cases) {
    Expr expr;
    std::string error;
    ASSERT_TRUE(parse_expression(tokens_of(c.text), expr, error)) << c.text;
    EXPECT_EQ(expr.nodes[size_t(expr.root)].exact, c.exact) << c.text;
  }
}

// Counts are evaluated as the 16-bit compiler does: int and unsigned of
// 16 bits, long of 32, literals typed by C's rules for those sizes.
TEST(Expression, SixteenBitArithmetic) {
  struct {
    const char* text;
    const char* value;
  } cases[] = {
      // Literal types.
      {"32767", "32767"},          {"32768", "32768L"},
      {"40000", "40000L"},         {"65536", "65536L"},
      {"0x7FFF", "32767"},         {"0xFFFF", "65535u"},
      {"0177777", "65535u"},       {"0x10000", "65536L"},
      {"1L", "1L"},                {"1u", "1u"},
      {"70000u", "70000uL"},       {"2147483648", "2147483648uL"},
      {"'\\xff'", "-1"},          {"'\\377'", "-1"},
      // Wrap-around of unsigned, overflow of signed.
      {"~0u >> 10", "63u"},        {"~0u", "65535u"},
      {"~0ul >> 10", "4194303uL"}, {"40000 / 1000", "40L"},
      {"65535u + 1", "0u"},        {"0u - 1", "65535u"},
      {"-1u", "65535u"},           {"200 * 200", "-25536!"},
      {"32767 + 1", "-32768!"},    {"200L * 200", "40000L"},
      {"-32768 / -1", "32768L"},   {"1 << 15", "-32768"},
      {"1 << 16", "0"},            {"1L << 16", "65536L"},
      // Unsigned operands keep the result unsigned.
      {"(0u - 2) / 2", "32767u"},  {"-2 / 2u", "32767u"},
      {"0xFFFF >> 1", "32767u"},   {"-2 >> 1", "-1"},
      {"-1 < 0u", "0"},            {"-1 < 0L", "1"},
      {"-1 < 0uL", "0"},           {"40000 > -1", "1"},
      {"1 ? -1 : 0u", "65535u"},   {"0 ? 1L : 2u", "2L"},
      // == and != bind looser than <, & looser than ==.
      {"2 == 2 < 2", "0"},         {"2 != 2 < 2", "1"},
      {"1 & 2 == 2", "1"},         {"1 | 2 != 2", "1"},
      // Strings: their bytes, escapes decoded, and the NUL.
      {"sizeof \"abc\"", "4u"},
      {"sizeof(\"FreeDOS v1.0\\r\\n\\x1a\")", "16u"},
      {"sizeof(\"ab\" \"cd\")", "5u"},
      {"sizeof(\"\\0\\012\\\"\")", "4u"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_of(c.text), c.value) << c.text;
}

// A decimal literal of a few digits is read without the general literal
// reader: its value and type are what that reader and C's rules give, in
// both integer models, on each side of where the short path stops.
TEST(Expression, ShortDecimalLiteralsAsTheGeneralReaderReadsThem) {
  std::vector<std::string> texts = {"00", "007", "0017", "01234", "1u", "9L",
                                    "9999u", "99999", "32767", "32768"};
  for (int v = 0; v <= 12000; ++v) texts.push_back(std::to_string(v));
  for (const IntModel model : {IntModel::kCompiler, IntModel::kPreprocessor}) {
    for (const std::string& text : texts) {
      uint64_t value;
      bool is_unsigned, is_long, is_decimal;
      ASSERT_TRUE(parse_integer_literal(text, value, &is_unsigned, &is_long,
                                        &is_decimal))
          << text;
      // C's type of a literal below 32768: int unless a suffix or #if
      // makes it wider.
      const bool wide = is_long || model == IntModel::kPreprocessor ||
                        (is_decimal && !is_unsigned && value > 0x7fff);
      const std::string expected = std::to_string(value) +
                                   (is_unsigned ? "u" : "") +
                                   (wide ? "L" : "");
      EXPECT_EQ(value_of(text, model), expected) << text;
    }
  }
}

// #if computes in long and unsigned long, as C89 compilers on DOS do.
TEST(Expression, PreprocessorArithmetic) {
  struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"32767 + 1", "32768L"},  {"0xFFFF + 1", "65536L"},
      {"~0u", "4294967295uL"},  {"-1 < 0u", "0L"},
      {"1 << 20", "1048576L"},  {"(2 > 1) << 20", "1048576L"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(value_of(c.text, IntModel::kPreprocessor), c.value) << c.text;
}

TEST(Expression, CValues) {
  struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"010", "8"},           {"0x1F", "31"},         {"12u", "12u"},
      {"7L", "7L"},           {"'A'", "65"},          {"'\\n'", "10"},
      {"1 + 2 * 3", "7"},     {"(1 + 2) * 3", "9"},   {"7 / 2", "3"},
      {"-7 / 2", "-3"},       {"-7 % 3", "-1"},       {"1 << 4", "16"},
      {"-16 >> 2", "-4"},     {"6 & 3", "2"},         {"6 | 3", "7"},
      {"6 ^ 3", "5"},         {"~0", "-1"},           {"!5", "0"},
      {"2 < 3", "1"},         {"3 <= 2", "0"},        {"2 == 2", "1"},
      {"2 != 2", "0"},        {"1 && 0", "0"},        {"0 || 2", "1"},
      {"1 ? 2 : 3", "2"},     {"0 ? 2 : 3", "3"},     {"1 - 2 - 3", "-4"},
      {"-1 < 0u", "0"},       {"1 + 2 << 1", "6"},    {"1 | 2 ^ 3 & 4", "3"},
      {"0xFFFFFFFF", "4294967295uL"},
      {"0x100000000", "error: '0x100000000' does not fit in the 32 bits of "
                      "unsigned long"},
      {"08", "error: '08' is not a valid C integer literal"},
      {"1 / 0", "error: division by zero"},
      {"(1", "error: missing ')'"},
      {"1 2", "error: unexpected '2'"},
      {"", "error: empty expression"},
      {"sizeof(int)",
       "error: only sizeof(type) and sizeof of a string are supported"},
      {"sizeof x", "error: only sizeof(type) and sizeof of a string are supported"},
      {"sizeof(\"ab\\q\")", "error: string \"ab\\q\" is not a valid C string literal"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_of(c.text), c.value) << c.text;
  EXPECT_EQ(value_of(std::string(300, '(') + "1" + std::string(300, ')')),
            "error: expression nested too deeply");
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

// Every suffix of up to four of the letters u, U, l and L: C takes only
// u, l and ll (the l's in one case), the u before or after them.
TEST(Expression, IntegerSuffixes) {
  const std::set<std::string> valid = {"",   "u",   "l",   "L",   "ul",
                                       "uL", "lu",  "Lu",  "ll",  "LL",
                                       "ull", "uLL", "llu", "LLu"};
  std::vector<std::string> suffixes = {""};
  for (size_t i = 0; i < suffixes.size() && suffixes[i].size() < 4; ++i)
    for (const char c : std::string("uUlL")) suffixes.push_back(suffixes[i] + c);
  ASSERT_EQ(suffixes.size(), 1u + 4 + 16 + 64 + 256);
  for (const std::string& suffix : suffixes) {
    std::string lower = suffix;
    for (char& c : lower)
      if (c == 'U') c = 'u';
    uint64_t v = 0;
    bool is_unsigned = false, is_long = false;
    const bool ok =
        parse_integer_literal("12" + suffix, v, &is_unsigned, &is_long);
    ASSERT_EQ(ok, valid.count(lower) == 1) << suffix;
    if (!ok) continue;
    EXPECT_EQ(v, 12u) << suffix;
    EXPECT_EQ(is_unsigned, lower.find('u') != std::string::npos) << suffix;
    EXPECT_EQ(is_long, lower.find_first_of("lL") != std::string::npos) << suffix;
  }
}

// Each pair of binary operators, in both orders, against the grouping C's
// precedence table gives (a tighter operator groups first, an equal one
// from the left): "a x b y c" is "(a x b) y c" or "a x (b y c)".
TEST(Expression, EveryPrecedencePair) {
  // Loosest first, one group a level.
  const std::vector<std::vector<std::string>> levels = {
      {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="},
      {"<", ">", "<=", ">="}, {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
  for (size_t i = 0; i < levels.size(); ++i)
    for (size_t j = 0; j < levels.size(); ++j)
      for (const std::string& x : levels[i])
        for (const std::string& y : levels[j]) {
          const std::string a = "13", b = "3", c = "2";
          const std::string text = a + " " + x + " " + b + " " + y + " " + c;
          const std::string grouped =
              i >= j ? "(" + a + " " + x + " " + b + ") " + y + " " + c
                     : a + " " + x + " (" + b + " " + y + " " + c + ")";
          EXPECT_EQ(value_of(text), value_of(grouped)) << text;
          EXPECT_EQ(value_of(text, IntModel::kPreprocessor),
                    value_of(grouped, IntModel::kPreprocessor))
              << text;
        }
}

// An expression of one token is read on its own; with a unary + before it
// it goes the whole way through the grammar. Both give the same value,
// type and refusal, in counts and in #if.
TEST(Expression, OneTokenAsTheWholeGrammarReadsIt) {
  for (const char* text :
       {"0", "7", "32767", "32768", "65535", "65536", "2147483647",
        "2147483648", "4294967295", "4294967296", "012", "0177777", "0x7FFF",
        "0x8000", "0xFFFF", "0x10000", "0xFFFFFFFF", "1u", "1L", "1uL",
        "65535u", "65536u", "40000L", "'A'", "'\\xff'", "08", "1e5", "0x",
        "12a", "1lul", "'ab'", "name", "\"s\""})
    for (IntModel model : {IntModel::kCompiler, IntModel::kPreprocessor})
      EXPECT_EQ(value_of(text, model), value_of(std::string("+") + text, model))
          << text;
}

// The edges of 64 bits in each base: the largest literal of each is
// read, one more is refused.
TEST(Expression, IntegerLiteralsAtSixtyFourBits) {
  struct {
    const char* text;
    bool ok;
  } cases[] = {
      {"18446744073709551615", true},    {"18446744073709551616", false},
      {"99999999999999999999", false},   {"999999999999999999", true},
      {"0xFFFFFFFFFFFFFFFF", true},      {"0x10000000000000000", false},
      {"0x0000000000000000001", true},   {"01777777777777777777777", true},
      {"02000000000000000000000", false}, {"0000000000000000000000000", true},
  };
  for (const auto& c : cases) {
    uint64_t v = 0;
    EXPECT_EQ(parse_integer_literal(c.text, v), c.ok) << c.text;
  }
  uint64_t v = 0;
  bool is_unsigned = false;
  ASSERT_TRUE(parse_integer_literal("0xFFFFFFFFFFFFFFFF", v, &is_unsigned));
  EXPECT_EQ(v, UINT64_MAX);
  EXPECT_TRUE(is_unsigned);
  ASSERT_TRUE(parse_integer_literal("01777777777777777777777", v));
  EXPECT_EQ(v, UINT64_MAX);
  ASSERT_TRUE(parse_integer_literal("18446744073709551615", v));
  EXPECT_EQ(v, UINT64_MAX);
}

// A plain decimal number is read without the literal's reader: digits
// alone, no 0 first but for 0 itself, at most the digits asked for; every
// other text is refused, and each value read is the literal's.
TEST(PlainDecimal, DigitsAloneUpToTheirLimit) {
  const struct {
    const char* text;
    size_t most_digits;
    long value;
  } cases[] = {
      {"0", 9, 0},           {"7", 9, 7},
      {"72", 9, 72},         {"999999999", 9, 999999999},
      {"1000000000", 9, -1}, {"999999999999999999", 18, 999999999999999999L},
      {"00", 9, -1},         {"010", 18, -1},
      {"0x10", 18, -1},      {"16u", 18, -1},
      {"1L", 18, -1},        {"1e3", 18, -1},
      {"", 18, -1},          {"-1", 18, -1},
      {"12a", 18, -1},       {"/1", 18, -1},
      {":1", 18, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(plain_decimal(c.text, c.most_digits), c.value);
    uint64_t literal;
    if (c.value >= 0) {
      ASSERT_TRUE(parse_integer_literal(c.text, literal));
      EXPECT_EQ(literal, uint64_t(c.value));
    }
  }
}

}  // namespace
