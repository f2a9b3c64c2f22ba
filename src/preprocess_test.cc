// Copyright 2026 The tovimar Authors.

#include "preprocess.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The tokens of active code, joined by blanks, and the warnings.
struct Preprocessed {
  std::string tokens;
  std::vector<std::string> warnings;
  int pack = 1;
};

Preprocessed preprocess(const std::string& text) {
  std::stringbuf in(text);
  Preprocessed run;
  Preprocessor pp(in, nullptr, [&](const Warning& w) {
    run.warnings.push_back(std::to_string(w.line) + ": " + w.text);
  });
  for (Token t; pp.next(t);) {
    if (!run.tokens.empty()) run.tokens += ' ';
    run.tokens += t.text;
    run.pack = pp.pack_of(t).pack;
  }
  return run;
}

TEST(Preprocessor, ObjectLikeMacros) {
  EXPECT_EQ(preprocess("#define N 4\nN N2\n").tokens, "4 N2");
  EXPECT_EQ(preprocess("#define A B\n#define B 3\nA\n").tokens, "3");
  EXPECT_EQ(preprocess("#define N 4\n#undef N\nN\n").tokens, "N");
  // A macro is never expanded again inside its own expansion.
  EXPECT_EQ(preprocess("#define A B\n#define B A\nA B\n").tokens, "A B");
  EXPECT_EQ(preprocess("#define X X + 1\nX\n").tokens, "X + 1");
  // Function-like macros are recorded, not expanded.
  EXPECT_EQ(preprocess("#define F(x) x\nF(1)\n#ifdef F\nyes\n#endif\n").tokens,
            "F ( 1 ) yes");
}

TEST(Preprocessor, ExpansionsViewTheTextOfTheirMacro) {
  // The tokens of an expansion outlive every line read after them: they
  // are views into the macro's own copy of its replacement.
  std::string text = "#define M alpha  beta\nM\n";
  for (int i = 0; i < 1000; ++i) text += "x" + std::to_string(i) + "\n";
  std::stringbuf in(text);
  Preprocessor pp(in, nullptr, nullptr);
  std::vector<Token> tokens;
  for (Token t; pp.next(t);) tokens.push_back(t);
  ASSERT_EQ(tokens.size(), 1002u);
  EXPECT_EQ(tokens[0].text, "alpha");
  EXPECT_EQ(tokens[1].text, "beta");
  EXPECT_EQ(tokens[0].macro, pp.find("M"));
  EXPECT_EQ(tokens[1001].text, "x999");
}

TEST(Preprocessor, AnExpansionStandsAtItsUseHoweverDeepItsMacrosNest) {
  // Every token of an expansion is cited at the line that uses the macro,
  // not at a #define it goes through: warnings come out in line order.
  std::stringbuf in("#define C char *\n#define B C\n#define A B 1\n\nx A\n");
  Preprocessor pp(in, nullptr, nullptr);
  std::string seen;
  for (Token t; pp.next(t);) seen += std::string(t.text) + "@" + std::to_string(t.line) + " ";
  EXPECT_EQ(seen, "x@5 char@5 *@5 1@5 ");
}

TEST(Preprocessor, TokensCarryTheAlignmentWhereTheyWereRead) {
  std::stringbuf in(
      "a\n#pragma pack(2)\n#define M m1 m2\nb M\n#pragma pack(2)\nd\n"
      "#pragma option -a-\nc\n");
  Preprocessor pp(in, nullptr, nullptr);
  std::vector<Token> tokens;
  for (Token t; pp.next(t);) tokens.push_back(t);
  ASSERT_EQ(tokens.size(), 6u);
  const std::pair<int, std::string> expected[] = {
      {1, ""}, {2, "#pragma pack(2)"}, {2, "#pragma pack(2)"},
      {2, "#pragma pack(2)"}, {2, "#pragma pack(2)"}, {1, "#pragma option -a-"}};
  for (size_t i = 0; i < tokens.size(); ++i) {
    EXPECT_EQ(pp.pack_of(tokens[i]).pack, expected[i].first) << tokens[i].text;
    EXPECT_EQ(pp.pack_of(tokens[i]).directive, expected[i].second) << tokens[i].text;
  }
  // A directive that leaves the alignment as it was is not the one that
  // set it: the second pack(2) names the first.
  EXPECT_EQ(tokens[1].pack, tokens[4].pack);
}

TEST(Preprocessor, ConditionalGroups) {
  struct {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"#if 0\na\n#else\nb\n#endif\n", "b"},
      {"#if 1\na\n#else\nb\n#endif\n", "a"},
      {"#define X\n#ifdef X\na\n#endif\n#ifndef X\nb\n#endif\n", "a"},
      {"#if 0\n#if 1\na\n#endif\n#else\nb\n#endif\n", "b"},
      {"#define V 2\n#if V == 1\na\n#elif V == 2\nb\n#elif 1\nc\n#endif\n", "b"},
      {"#if defined X || defined(Y)\na\n#else\nb\n#endif\n", "b"},
      {"#if UNDEFINED_NAME\na\n#endif\nz\n", "z"},
      {"#if (2 + 3) * 2 == 10 && 0x10 == 16 && 010 == 8\na\n#endif\n", "a"},
      {"#if -1 < 0u\na\n#else\nb\n#endif\n", "b"},
      // #if computes in 32 bits, where counts use the 16-bit int.
      {"#if 32767 + 1 == 32768 && 0xFFFF + 1 == 0x10000\na\n#endif\n", "a"},
      {"#if ~0u == 0xFFFFFFFF && ~0u >> 16 == 0xFFFF\na\n#endif\n", "a"},
      {"#if (1 == 1) << 20 == 0x100000\na\n#endif\n", "a"},
      {"#if 0\n#define N 1\n#endif\nN\n", "N"},
      {"#if 0\n#bogus\n#error x\n#endif\nz\n", "z"},
  };
  for (const auto& c : cases) {
    const Preprocessed r = preprocess(c.text);
    EXPECT_EQ(r.tokens, c.tokens) << c.text;
    EXPECT_EQ(r.warnings, std::vector<std::string>{}) << c.text;
  }
}

TEST(Preprocessor, PragmaPack) {
  // The alignment a token after the directives carries.
  struct {
    const char* text;
    int pack;
  } cases[] = {
      {"", 1},
      {"#pragma pack(2)\n", 2},
      {"#pragma pack(2)\n#pragma pack(1)\n", 1},
      {"#pragma pack(push, 2)\n", 2},
      {"#pragma pack(push, 2)\n#pragma pack(pop)\n", 1},
      {"#pragma pack(2)\n#pragma pack()\n", 1},
      {"#pragma pack(2)\n#pragma pack(push)\n#pragma pack(1)\n"
       "#pragma pack(pop)\n", 2},
      // Borland's alignment options: -a and -a2 word, -a- and -a1 byte,
      // -a. back to the setting before.
      {"#pragma option -a\n", 2},
      {"#pragma option -a2\n", 2},
      {"#pragma pack(2)\n#pragma option -a-\n", 1},
      {"#pragma pack(2)\n#pragma option -a1\n", 1},
      {"#pragma pack(2)\n#pragma option -a-\n#pragma option -a.\n", 2},
      {"#pragma option -a -a-\n#pragma option -a.\n", 2},
      {"#pragma option -a.\n", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(preprocess(std::string(c.text) + "x\n").pack, c.pack) << c.text;
  EXPECT_EQ(preprocess("#pragma warning(disable: 4000)\n#pragma once\n").warnings,
            std::vector<std::string>{});
  EXPECT_EQ(preprocess("#pragma option -w-pro -O2\n").warnings,
            std::vector<std::string>{});
  EXPECT_EQ(preprocess("#pragma pack(x)\n").warnings,
            std::vector<std::string>{"1: '#pragma pack(x)' not understood; ignored"});
}

TEST(Preprocessor, ManyOpenGroupsGiveOneWarning) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "#ifdef A" + std::to_string(i) + "\n";
  const Preprocessed r = preprocess(text);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0],
            "1000: 1000 conditional groups not closed by #endif, the first "
            "'#ifdef A0' of line 1");
}

}  // namespace
