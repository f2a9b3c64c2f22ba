// Copyright 2026 The tovimar Authors.

#include "tokenize.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// The tokens of `text` read as one line by lex_line, each as its kind's
// letter and its text, " " before it where white space stood.
std::string lexed(const std::string& text) {
  LogicalLine line;
  line.text = text;
  line.line = 7;
  std::vector<Token> tokens;
  lex_line(line, 3, 0, tokens);
  std::string shown;
  for (const Token& t : tokens) {
    EXPECT_EQ(t.line, 7u);
    EXPECT_EQ(t.file, 3u);
    shown += std::string(t.space_before ? " " : "") + "inpsco"[int(t.kind)] +
             std::string(t.text);
  }
  return shown;
}

TEST(LexLine, TokensOfEveryKind) {
  const std::pair<const char*, const char*> cases[] = {
      {"int a_1;", " iint ia_1p;"},
      {"a[N/2]", " iap[iNp/n2p]"},
      {"x>>=1<<2", " ixp>>=n1p<<n2"},
      {"p->q++ --r ... .5e+3", " ipp->iqp++ p--ir p... n.5e+3"},
      {"s = \"a\\\"b\" 'c' \"open", " is p= s\"a\\\"b\" c'c' s\"open"},
      {"## # @ ?:~", " p## p# o@ p?p:p~"},
      {"0x1Fu 1.5f 08", " n0x1Fu n1.5f n08"},
      {"  \t\f ", ""},
  };
  for (const auto& [text, tokens] : cases) EXPECT_EQ(lexed(text), tokens) << text;
}

TEST(LexLine, LineNumbersPastTheLargestHeldStayAtIt) {
  // A token holds its line in 32 bits: a header of more lines than that
  // gives its last ones the largest number, not one wrapped round to 0.
  const std::pair<int64_t, uint32_t> cases[] = {
      {1, 1},
      {2'147'483'647, 2'147'483'647},
      {int64_t(UINT32_MAX) - 1, UINT32_MAX - 1},
      {int64_t(UINT32_MAX), UINT32_MAX},
      {int64_t(UINT32_MAX) + 1, UINT32_MAX},
      {5'000'000'000, UINT32_MAX},
  };
  for (const auto& [physical, held] : cases) {
    if (physical >= LONG_MAX) continue;  // where long has 32 bits
    LogicalLine line;
    line.text = "a b";
    line.line = physical;
    line.breaks = {{2, physical + 1}};
    std::vector<Token> tokens;
    lex_line(line, 0, 0, tokens);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].line, held) << physical;
    EXPECT_EQ(tokens[1].line, token_line(physical + 1)) << physical;
  }
}

TEST(LexLine, ReadsAsTokenByToken) {
  // lex_line and lex_token give the same tokens, words and places, on a
  // line that holds joined physical lines too.
  LogicalLine line;
  line.text = "struct _cfg { far int x[3]; unsigned y : 2; } /**/";
  line.line = 1;
  line.breaks = {{7, 2}, {20, 4}};
  std::vector<Token> whole;
  lex_line(line, 0, 0, whole);
  Lexer lx;
  start_lexer(lx, line);
  size_t n = 0;
  for (Token t; lex_token(lx, t); ++n) {
    ASSERT_LT(n, whole.size());
    EXPECT_EQ(t.text, whole[n].text);
    EXPECT_EQ(t.kind, whole[n].kind);
    EXPECT_EQ(t.word, whole[n].word);
    EXPECT_EQ(t.line, whole[n].line);
    EXPECT_EQ(t.space_before, whole[n].space_before);
  }
  EXPECT_EQ(n, whole.size());
  EXPECT_EQ(whole[1].line, 2);  // _cfg, after the first break
  EXPECT_EQ(whole[0].word, Word::kStruct);
  EXPECT_EQ(whole[3].word, Word::kFar);
}

}  // namespace
