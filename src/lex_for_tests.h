// Copyright 2026 The tovimar Authors.
// The tokens of a line of text, for the tests of the phases that read
// tokens.

#ifndef TOVIMAR_LEX_FOR_TESTS_H_
#define TOVIMAR_LEX_FOR_TESTS_H_

#include <string>
#include <vector>

#include "source.h"
#include "tokenize.h"

/// The tokens of `text`, read as one logical line starting at line 1;
/// they view `text`, which must outlive them.
inline std::vector<Token> tokens_of(const std::string& text) {
  LogicalLine line;
  line.text = text;
  line.line = 1;
  Lexer lexer;
  start_lexer(lexer, line);
  std::vector<Token> tokens;
  for (Token t; lex_token(lexer, t);) tokens.push_back(t);
  return tokens;
}

#endif  // TOVIMAR_LEX_FOR_TESTS_H_
