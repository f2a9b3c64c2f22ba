// Copyright 2026 The tovimar Authors.

#include "preprocess.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_text.h"

namespace {

// The texts of the tokens `pp` hands out from here on, joined by blanks;
// with `pack`, the alignment the last of them carries.
std::string joined_tokens(Preprocessor& pp, int* pack = nullptr) {
  std::string joined;
  for (Token t; pp.next(t);) {
    if (!joined.empty()) joined += ' ';
    joined += t.text;
    if (pack) *pack = pp.pack_of(t).pack;
  }
  return joined;
}

// The tokens of active code, joined by blanks, and the warnings.
struct Preprocessed {
  std::string tokens;
  std::vector<std::string> warnings;
  int pack = 1;
};

Preprocessed preprocess(const std::string& text,
                        const CompilerSettings& compiler = {},
                        const std::map<std::string, std::string>& includes = {}) {
  std::stringbuf in(text);
  Preprocessed run;
  Preprocessor pp(in, includes_from_memory(includes), [&](const Warning& w) {
    run.warnings.push_back(warning_line(w));
  });
  pp.take_settings(compiler);
  run.tokens = joined_tokens(pp, &run.pack);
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
  EXPECT_EQ(tokens[0].macro, pp.macro_named("M"));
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
      {doubling_macros(10) + "A10\n", "1 + 1",
       "expansion of macro 'A10' is too large; cut"},
      // An #if whose value the cut leaves unknown keeps nothing silently.
      {doubling_macros(10) + "#if A10\nkept\n#endif\nafter\n", "after",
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
      {doubling_macros(8) + "#if A8\n#endif\n#if A8\n#endif\n#if A8\n#endif\n"
                            "#if A8\n#endif\nafter\n",
       "after",
       "the header's macro expansions give more than 2000 tokens in all: "
       "this and every later expansion cut"},
      // The 22 bytes of the lines of code let the expansions give as many
      // tokens more.
      {doubling_macros(8) + "x1 x2 x3 x4\nA8 A8 A8 A8\n", "x1 x2 x3 x4 1 + 1",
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
    const std::string tokens = joined_tokens(pp);
    EXPECT_EQ(tokens.substr(0, c.tokens_start.size()), c.tokens_start);
    ASSERT_FALSE(warnings.empty()) << c.warning;
    EXPECT_EQ(warnings[0].text, c.warning);
    EXPECT_EQ(warnings[0].kind, WarningKind::kLayoutLost) << c.warning;
    EXPECT_TRUE(breaks_layout(warnings[0].kind)) << c.warning;
  }
}

TEST(Preprocessor, ExpansionsAreBoundedAsTheProgramRunsThem) {
  // The limits as they stand: a million tokens an expansion, 16M in all.
  std::stringbuf in(doubling_macros(20) + "#if A20\nkept\n#endif\nafter\n");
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
    EXPECT_EQ(joined_tokens(pp), c.rest) << c.defines;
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
  EXPECT_EQ(tokens[1].macro, pp.macro_named("B"));
  EXPECT_EQ(pp.macro_named("A"), nullptr);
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
      // Every form of pack: a name on the stack, popping back to it; pop
      // with a number; Watcom's underscored push and pop.
      {"#pragma pack(push, outer, 2)\n", 2},
      {"#pragma pack(push, outer)\n#pragma pack(2)\n", 2},
      {"#pragma pack(push, outer, 2)\n#pragma pack(pop)\n", 1},
      {"#pragma pack(push, outer, 2)\n#pragma pack(push, 1)\n"
       "#pragma pack(push, inner, 2)\n#pragma pack(pop, outer)\n", 1},
      {"#pragma pack(push, 2)\n#pragma pack(push, outer, 1)\n"
       "#pragma pack(2)\n#pragma pack(pop, outer)\n", 2},
      {"#pragma pack(push, 2)\n#pragma pack(push, outer, 1)\n"
       "#pragma pack(pop, outer)\n#pragma pack(pop)\n", 1},
      {"#pragma pack(push, a, 2)\n#pragma pack(push, b, 1)\n"
       "#pragma pack(pop, b)\n", 2},
      {"#pragma pack(push, 2)\n#pragma pack(pop, 2)\n", 2},
      {"#pragma pack(__push, 2)\n", 2},
      {"#pragma pack(__push, 2)\n#pragma pack(__pop)\n", 1},
      {"#pragma pack(2)\n#pragma pack(show)\n", 2},
  };
  for (const auto& c : cases) {
    const Preprocessed r = preprocess(std::string(c.text) + "x\n");
    EXPECT_EQ(r.pack, c.pack) << c.text;
    EXPECT_EQ(r.warnings, std::vector<std::string>{}) << c.text;
  }
  EXPECT_EQ(preprocess("#pragma warning(disable: 4000)\n#pragma once\n").warnings,
            std::vector<std::string>{});
  EXPECT_EQ(preprocess("#pragma option -w-pro -O2\n").warnings,
            std::vector<std::string>{});
  EXPECT_EQ(preprocess("#pragma pack(x)\n").warnings,
            std::vector<std::string>{"1: '#pragma pack(x)' not understood; ignored"});
  // A name never pushed pops nothing.
  const Preprocessed unknown =
      preprocess("#pragma pack(push, a, 2)\n#pragma pack(pop, b)\nx\n");
  EXPECT_EQ(unknown.pack, 2);
  EXPECT_EQ(unknown.warnings,
            std::vector<std::string>{
                "2: '#pragma pack(pop, b)': no push named 'b'; ignored"});
  EXPECT_EQ(preprocess("#pragma pack(push, a, 2, 1)\n").warnings,
            std::vector<std::string>{
                "1: '#pragma pack(push, a, 2, 1)' not understood; ignored"});
}

// The command line's alignment holds until a #pragma changes it, and is
// where pack() and Borland's -a. go back to.
TEST(Preprocessor, AlignmentOfTheCommandLine) {
  CompilerSettings word;
  word.align = 2;
  struct {
    const char* text;
    int pack;
  } cases[] = {
      {"", 2},
      {"#pragma pack(1)\n", 1},
      {"#pragma pack(1)\n#pragma pack()\n", 2},
      {"#pragma pack(push, 1)\n#pragma pack(pop)\n", 2},
      {"#pragma option -a-\n", 1},
      {"#pragma option -a-\n#pragma option -a.\n", 2},
      {"#pragma option -a.\n", 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(preprocess(std::string(c.text) + "x\n", word).pack, c.pack) << c.text;
}

// A -D that the header defines again with another replacement gets the C
// compiler's warning, and the header's definition is the one used; the
// same replacement, as C judges it, is no redefinition.
TEST(Preprocessor, HeaderRedefinesACommandLineMacro) {
  CompilerSettings compiler;
  compiler.macros = {{true, "MAX_ALEN", "80"}, {true, "SAME", "a  + b"},
                     {true, "F(x)", "x"}, {true, "LONG", "a + b"}};
  const Preprocessed r = preprocess(
      "#define MAX_ALEN 36\n#define SAME a + b\n#define F(x) (x)\n"
      "#define MAX_ALEN 40\n#define LONG a \\\n   + b\nMAX_ALEN SAME LONG\n",
      compiler);
  EXPECT_EQ(r.tokens, "40 a + b a + b");
  EXPECT_EQ(r.warnings,
            (std::vector<std::string>{
                "1: macro 'MAX_ALEN' redefined: the header's '#define MAX_ALEN "
                "36' replaces -DMAX_ALEN=80 of the command line, as the C "
                "compiler's does",
                "3: macro 'F' redefined: the header's '#define F(x) (x)' "
                "replaces -DF(...)=x of the command line, as the C compiler's "
                "does"}));
  // Redefined again by the header itself, or after an #undef: no word.
  compiler.macros = {{true, "N", "1"}};
  EXPECT_EQ(preprocess("#undef N\n#define N 2\nN\n", compiler).warnings,
            std::vector<std::string>{});
}

// A prerequisite header is read before the header, after the -D options,
// as if the header began with an #include of it.
TEST(Preprocessor, PrerequisiteHeadersComeFirst) {
  CompilerSettings compiler;
  compiler.macros = {{true, "WIDE", "1"}};
  compiler.includes = {"types.h", "more.h"};
  const Preprocessed r = preprocess(
      "#ifndef TYPES_H\nno types\n#endif\nheader\n", compiler,
      {{"types.h", "#define TYPES_H\n#if WIDE\ntypes\n#endif\n"},
       {"more.h", "more\n"}});
  EXPECT_EQ(r.tokens, "types more header");
  EXPECT_EQ(r.warnings, std::vector<std::string>{});
  compiler.includes = {"missing.h"};
  EXPECT_EQ(preprocess("x\n", compiler).warnings,
            std::vector<std::string>{
                "<command line>:1: cannot read included file 'missing.h': No "
                "such file or directory; its macros and types are unknown"});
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

// Every token `text` gives, as "text file:line", each with the count of
// the header's lines read when it was handed out, and that count at the
// end. By runs, as the reader of declarations takes them, a token at a
// time where none is given (`runs` counts those given), or token by token.
std::vector<std::string> tokens_read(const std::string& text,
                                     const std::map<std::string, std::string>& includes,
                                     bool by_runs, int* runs = nullptr) {
  std::stringbuf in(text);
  Preprocessor pp(in, includes_from_memory(includes), [](const Warning&) {});
  std::vector<std::string> seen;
  const auto note = [&](const Token& t) {
    seen.push_back(std::string(t.text) + " " + std::to_string(t.file) + ":" +
                   std::to_string(t.line) + " after " + std::to_string(pp.lines_read));
  };
  for (;;) {
    const Token* begin;
    const Token* end;
    if (by_runs && pp.next_run(begin, end)) {
      if (runs) ++*runs;
      for (const Token* t = begin; t != end; ++t) note(*t);
      continue;
    }
    Token t;
    if (!pp.next(t)) break;
    note(t);
  }
  seen.push_back("end after " + std::to_string(pp.lines_read));
  return seen;
}

TEST(Preprocessor, RunsGiveTheTokensAndLineCountsOfReadingTokenByToken) {
  // Every kind of line a record's body holds: plain ones, lines of blanks
  // and of a comment, a comment that ends a line, directives, names that
  // are macros first, later or expanding to nothing, a splice, a CR, a
  // line of more tokens than are lexed at once, an include's lines and a
  // group left out, and a last line with no line feed.
  std::string longest = "long";
  for (int i = 0; i < 70; ++i) longest += " h" + std::to_string(i) + ",";
  const std::string header =
      "struct _cfg {\n"
      "\n"
      "   \n"
      "/* a comment */\n"
      "  int a; /* note */\n"
      "#define W word\n"
      "#define N 4\n"
      "#define NONE\n"
      "W b;\n"
      "int d[N], e;\n"
      "NONE NONE\n"
      "int f;\n"
      "int \\\n"
      "  g;\n"
      "int h;\r\n" +
      longest + " last;\n"
      "#include \"inc.h\"\n"
      "int k;\n"
      "#if 0\n"
      "int no;\n"
      "#endif\n"
      "int m;\n"
      "} cfg;";
  const std::map<std::string, std::string> includes = {
      {"inc.h", "int i;\n\nW j;\n"}};
  int runs = 0;
  const std::vector<std::string> by_runs = tokens_read(header, includes, true, &runs);
  EXPECT_EQ(by_runs, tokens_read(header, includes, false));
  EXPECT_GT(runs, 10);
  EXPECT_EQ(by_runs.back(), "end after 23");
}

// Every token `text` gives as a record's body reads it, with its line and
// alignment, the warnings, groups left out for a macro never defined
// among them, and the header's lines read at the end.
struct ReadInBody {
  std::vector<std::string> tokens;
  std::vector<std::string> warnings;
  long lines_read = 0;
};

ReadInBody read_in_body(const std::string& text,
                        const ExpansionLimits& limits = {},
                        const std::map<std::string, std::string>& includes = {}) {
  std::stringbuf in(text);
  ReadInBody run;
  Preprocessor pp(in, includes_from_memory(includes), [&](const Warning& w) {
    run.warnings.push_back(warning_line(w));
  });
  pp.limits = limits;
  for (Token t; pp.next(t, true);)
    run.tokens.push_back(std::string(t.text) + " " + std::to_string(t.line) +
                         " pack " + std::to_string(pp.pack_of(t).pack));
  run.lines_read = pp.lines_read;
  return run;
}

// `text` with a CR after the '#' of each directive: the reader of lines
// drops it, but only after the line has been read in full, as any line
// that is not plain is.
std::string read_in_full(const std::string& text) {
  std::string out;
  bool line_start = true;
  for (const char c : text) {
    out += c;
    if (c == '#' && line_start) out += '\r';
    if (c != ' ' && c != '\t') line_start = c == '\n';
  }
  return out;
}

TEST(Preprocessor, DirectivesOnPlainLinesRunAsLinesReadInFull) {
  // A directive on a plain line is lexed as the line is read; one on any
  // other line is read in full first. Both must run alike: groups taken
  // and left out, nested in groups left out or not, with every directive
  // that may stand inside one, and every warning a directive gives.
  const char* const cases[] = {
      "#if 0\n#if 1\na\n#else\nb\n#endif\n#define X 1\n#pragma pack(2)\n"
      "#undef Y\n#bogus\n#else\nc\n#endif\nX d;\n",
      "#define L 2\n#if L > 1\nh\n#elif L == 1\no\n#else\nl\n#endif\n",
      "#ifdef NEVER\ni\n#else\nm\n#endif\n#ifndef NEVER\nn\n#endif\n",
      "#  if   NEVER  \nx\n#  elif 1\ny\n#  endif  \n",
      "#ifndef\nx\n#endif\n#else\n#endif\n#elif 1\n",
      "#if 1\na\n#else\nb\n#else\nc\n#endif\n",
      "#define F(a) a\n#if F\nq\n#endif\n#if F(1)\nr\n#endif\n",
      "#pragma pack(push, 2)\nint a;\n#pragma pack(pop)\nint b;\n"
      "#pragma pack(3)\nint c;\n",
      "#define W word\n#define E\nW E w;\n#undef W\nW v;\n",
      "#error stop here\n#warning look\n#\n# 12\n#line 40\n#foo bar\n",
      "#if 1 + \n#endif\n#if defined\n#endif\n#include <stdio.h>\n",
      "#ifdef A\n#if 1\nz\n",
      "#ifndef NEVER\nn\n#else junk\no\n#endif junk\n#else\n#endif\n"
      "#if 1\n#else\n#else\n#endif\n#if 0\n#if 1\n#else\n#endif\n#endif\n",
  };
  for (const char* text : cases) {
    const ReadInBody plain = read_in_body(text);
    const ReadInBody full = read_in_body(read_in_full(text));
    EXPECT_EQ(plain.tokens, full.tokens) << text;
    EXPECT_EQ(plain.warnings, full.warnings) << text;
    EXPECT_EQ(plain.lines_read, full.lines_read) << text;
  }
  // The runs compared are not empty: the table reaches what it checks.
  const ReadInBody nested = read_in_body(cases[0]);
  EXPECT_EQ(nested.tokens, (std::vector<std::string>{"c 12 pack 1", "X 14 pack 1",
                                                     "d 14 pack 1", "; 14 pack 1"}));
  // An include closes no group of the file that includes it.
  const std::string closes = "#endif\n#else\nb\n#endif\n";
  for (const std::string& include : {closes, read_in_full(closes)}) {
    const ReadInBody r =
        read_in_body("#if 1\n#include \"inc.h\"\na\n#else\nc\n#endif\n", {},
                     {{"inc.h", include}});
    EXPECT_EQ(r.tokens, (std::vector<std::string>{"b 3 pack 1", "a 3 pack 1"}));
    EXPECT_EQ(r.warnings, (std::vector<std::string>{
                              "inc.h:1: #endif without #if; ignored",
                              "inc.h:2: #else without #if; ignored",
                              "inc.h:4: #endif without #if; ignored"}));
  }
  EXPECT_EQ(read_in_body(cases[12]).warnings,
            (std::vector<std::string>{
                "3: group after '#else' of '#ifndef NEVER' (line 1) left out "
                "because the header never defines NEVER; if the C side is "
                "compiled with -DNEVER, give tovimar -DNEVER too, or the record "
                "does not match",
                "6: #else without #if; ignored", "7: #endif without #if; ignored",
                "10: #else after #else; group left out"}));
  EXPECT_EQ(read_in_body(cases[2]).warnings,
            std::vector<std::string>{
                "1: group of '#ifdef NEVER' left out because the header never "
                "defines NEVER; if the C side is compiled with -DNEVER, give "
                "tovimar -DNEVER too, or the record does not match"});
}


TEST(Preprocessor, PlainConditionsHaveTheEvaluatorsValue) {
  // A condition of one operand, or of two compared, is valued without the
  // evaluator; in parentheses it goes through the evaluator. Both must
  // take the same branch and name the same macro never defined, with the
  // bound on expansions near or not.
  const std::string defines =
      "#define TWO 2\n#define ZERO 0\n#define OCTAL 010\n#define HEX 0x2\n"
      "#define EMPTY\n#define F(x) x\n#define SELF SELF\n";
  const char* const conditions[] = {
      "0", "1", "7", "00", "08", "1u", "123456789", "1234567890",
      "NEVER", "TWO", "ZERO", "OCTAL", "HEX", "F", "SELF", "defined",
      "TWO > 1", "TWO < 1", "TWO >= 2", "TWO <= 1", "TWO == 2", "TWO != 2",
      "NEVER == 0", "0 == NEVER", "NEVER > OTHER", "ZERO == TWO", "TWO + 1",
      "TWO > 010", "TWO == F", "defined TWO",
      // sizeof is no name but an operator, which alone has no value.
      "sizeof", "sizeof == 0", "0 != sizeof",
  };
  ExpansionLimits tight;
  tight.in_all = 3;
  tight.per_byte_of_code = 0;
  ExpansionLimits one_token;
  one_token.per_expansion = 1;
  for (const ExpansionLimits& limits : {ExpansionLimits(), tight, one_token}) {
    for (const char* c : conditions) {
      const std::string plain = "#if " + std::string(c) + "\na\n#else\nb\n#endif\n";
      const std::string evaluated =
          "#if (" + std::string(c) + ")\na\n#else\nb\n#endif\n";
      // A few expansions first, so that the bound is near where it is tight.
      const std::string before = defines + "TWO TWO\n";
      const ReadInBody p = read_in_body(before + plain + plain, limits);
      ReadInBody e = read_in_body(before + evaluated + evaluated, limits);
      for (std::string& w : e.warnings) {
        const std::string quoted = "#if (" + std::string(c) + ")";
        for (size_t at; (at = w.find(quoted)) != std::string::npos;)
          w.replace(at, quoted.size(), "#if " + std::string(c));
      }
      EXPECT_EQ(p.tokens, e.tokens) << c;
      EXPECT_EQ(p.warnings, e.warnings) << c;
    }
  }
  // The table reaches both branches and the warning of a macro never
  // defined.
  EXPECT_EQ(read_in_body("#if TWO > 1\na\n#else\nb\n#endif\n").tokens.size(), 1u);
  const ReadInBody never = read_in_body("#if NEVER > 1\na\n#else\nb\n#endif\n");
  EXPECT_EQ(never.tokens, std::vector<std::string>{"b 4 pack 1"});
  ASSERT_EQ(never.warnings.size(), 1u);
  EXPECT_NE(never.warnings[0].find("'#if NEVER > 1' left out because the header "
                                   "never defines NEVER"),
            std::string::npos);
}

TEST(Preprocessor, AGroupIsQuotedAsItsDirectiveIsSpelled) {
  // Written as spelled, a condition is copied whole; any other is spelled
  // token by token, one blank where white space stood, cut before a token
  // once the quote holds 80 bytes.
  std::string long_condition = "#if NEVER";
  std::string long_quote;  // the words up to the first that starts at 80
  while (long_condition.size() < 100) {
    if (long_quote.empty() && long_condition.size() >= 80)
      long_quote = long_condition;
    long_condition += " ||";
    if (long_quote.empty() && long_condition.size() >= 80)
      long_quote = long_condition;
    long_condition += " NEVER";
  }
  struct {
    std::string directive;
    std::string quote;
  } cases[] = {
      {"#ifdef NEVER", "#ifdef NEVER"},
      {"#ifdef\tNEVER", "#ifdef NEVER"},
      {"#  ifdef   NEVER  ", "#ifdef NEVER"},
      {"#if NEVER>1", "#if NEVER>1"},
      {"#if NEVER >  1", "#if NEVER > 1"},
      {"#ifndef TWO_SPELLED_AS_WRITTEN_AND_LONGER_THAN_A_SHORT_STRING", ""},
      {long_condition, long_quote},
  };
  for (const auto& c : cases) {
    const std::string text = "#define TWO_SPELLED_AS_WRITTEN_AND_LONGER_THAN_A_SHORT_STRING\n" +
                             c.directive + "\na\n#endif\n";
    const ReadInBody r = read_in_body(text);
    if (c.quote.empty()) {
      // Defined: left out with no warning; its long buffer is lent on.
      EXPECT_EQ(r.warnings, std::vector<std::string>{}) << c.directive;
      continue;
    }
    ASSERT_EQ(r.warnings.size(), 1u) << c.directive;
    EXPECT_EQ(r.warnings[0].substr(0, r.warnings[0].find("' left out")),
              "2: group of '" + c.quote)
        << c.directive;
  }
}

}  // namespace
