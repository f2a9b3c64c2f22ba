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

// Macros A0 to A`top`, each twice the one before: A20 gives 2M tokens.
std::string doubling(int top) {
  std::string s = "#define A0 1\n";
  for (int i = 1; i <= top; ++i)
    s += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) +
         "+A" + std::to_string(i - 1) + "\n";
  return s;
}

TEST(Preprocessor, AnExpansionCutByALimitIsALostLayout) {
  // The limits are lowered: 1,000 tokens an expansion, 2,000 in all and
  // one more for each byte of code.
  struct Case {
    std::string text;
    std::string tokens_start;  // the first tokens handed out
    std::string warning;       // the first warning
  };
  const std::vector<Case> cases = {
      // A10 gives 2,047 tokens.
      {doubling(10) + "A10\n", "1 + 1", "expansion of macro 'A10' is too large; cut"},
      // An #if whose value the cut leaves unknown keeps nothing silently.
      {doubling(10) + "#if A10\nkept\n#endif\nafter\n", "after",
       "'#if A10': group left out: macro 'A10' too large to evaluate, its "
       "expansion cut"},
      // Macros nested deeper than 200.
      {[] {
         std::string s = "#define D0 x\n";
         for (int i = 1; i <= 300; ++i)
           s += "#define D" + std::to_string(i) + " D" + std::to_string(i - 1) + "\n";
         return s + "D300 after\n";
       }(),
       "after", "macro 'D99' nests more than 200 deep; expansion cut"},
      // A8 gives 511 tokens: the fourth #if is cut.
      {doubling(8) + "#if A8\n#endif\n#if A8\n#endif\n#if A8\n#endif\n"
                     "#if A8\n#endif\nafter\n",
       "after",
       "the header's macro expansions give more than 2000 tokens in all: "
       "this and every later expansion cut"},
      // The 22 bytes of the lines of code let the expansions give as many
      // tokens more.
      {doubling(8) + "x1 x2 x3 x4\nA8 A8 A8 A8\n", "x1 x2 x3 x4 1 + 1",
       "the header's macro expansions give more than 2022 tokens in all: "
       "this and every later expansion cut"},
  };
  for (const Case& c : cases) {
    std::stringbuf in(c.text);
    std::vector<Warning> warnings;
    Preprocessor pp(in, nullptr, [&](const Warning& w) { warnings.push_back(w); });
    pp.limits.per_expansion = 1000;
    pp.limits.in_all = 2000;
    pp.limits.per_byte_of_code = 1;
    std::string tokens;
    for (Token t; pp.next(t);)
      if (tokens.size() < 100)
        tokens += (tokens.empty() ? "" : " ") + std::string(t.text);
    EXPECT_EQ(tokens.substr(0, c.tokens_start.size()), c.tokens_start);
    ASSERT_FALSE(warnings.empty()) << c.warning;
    EXPECT_EQ(warnings[0].text, c.warning);
    EXPECT_EQ(warnings[0].kind, WarningKind::kLayoutLost) << c.warning;
    EXPECT_TRUE(breaks_layout(warnings[0].text)) << c.warning;
  }
}

TEST(Preprocessor, ExpansionsAreBoundedAsTheProgramRunsThem) {
  // The limits as they stand: a million tokens an expansion, 16M in all.
  std::stringbuf in(doubling(20) + "#if A20\nkept\n#endif\nafter\n");
  std::vector<Warning> warnings;
  Preprocessor pp(in, nullptr, [&](const Warning& w) { warnings.push_back(w); });
  EXPECT_EQ(pp.limits.per_expansion, size_t(1) << 20);
  EXPECT_EQ(pp.limits.in_all, uint64_t(1) << 24);
  Token t;
  ASSERT_TRUE(pp.next(t));
  EXPECT_EQ(t.text, "after");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].text.find("'#if A20': group left out"), std::string::npos);
}

TEST(Preprocessor, AnExpansionIsCutOnlyWhereNoClosingTokenCanComeOfIt) {
  struct Case {
    std::string defines;
    bool cut;
    std::string rest;  // the tokens after the first, the line's "end" last
  };
  const std::vector<Case> cases = {
      {"#define B 1+C\n#define C 2*3\n", true, "end"},
      {"#define B 1+C\n#define C 2]\n", false, "+ 2 ] end"},
      {"#define B 1;2\n", false, "; 2 end"},
      // A macro met inside itself adds nothing more.
      {"#define B 1+C\n#define C B+D\n#define D }\n", false, "+ B + } end"},
      {"#define B 1+C\n#define C B\n", true, "end"},
  };
  for (const Case& c : cases) {
    std::stringbuf in(c.defines + "B end\n");
    Preprocessor pp(in, nullptr, nullptr);
    Token t;
    ASSERT_TRUE(pp.next(t));
    EXPECT_EQ(t.text, "1");
    EXPECT_EQ(pp.cut_expansion(), c.cut) << c.defines;
    std::string rest;
    while (pp.next(t)) rest += (rest.empty() ? "" : " ") + std::string(t.text);
    EXPECT_EQ(rest, c.rest) << c.defines;
  }
}

TEST(Preprocessor, AMacroUndefinedIsFreedUnlessItsTokensWereHandedOut) {
  std::stringbuf in("#define A 1\n#undef A\n#define B 2\nB\n#undef B\n"
                    "#define B 3\n#define B 4\nB\n");
  Preprocessor pp(in, nullptr, nullptr);
  std::vector<Token> tokens;
  for (Token t; pp.next(t);) tokens.push_back(t);
  ASSERT_EQ(tokens.size(), 2u);
  // The first B's tokens were handed out: it is kept, though undefined;
  // A and the B defined as 3 are gone.
  EXPECT_EQ(pp.kept_macros.size(), 1u);
  EXPECT_EQ(tokens[0].text, "2");
  EXPECT_EQ(tokens[0].macro, pp.kept_macros[0].get());
  EXPECT_EQ(tokens[1].text, "4");
  EXPECT_EQ(tokens[1].macro, pp.find("B"));
  EXPECT_EQ(pp.find("A"), nullptr);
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
