// Copyright 2026 The tovimar Authors.
// C tokens of one logical line.

#ifndef TOVIMAR_TOKENIZE_H_
#define TOVIMAR_TOKENIZE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "source.h"

/// What a token is.
enum class TokenKind : uint8_t {
  kIdent,   ///< identifier or keyword
  kNumber,  ///< preprocessing number: an integer literal when it is valid
  kPunct,   ///< operator or punctuator, such as "<<" or "{"
  kString,  ///< string literal, quotes included
  kChar,    ///< character literal, quotes included
  kOther,   ///< any other byte
};

struct Macro;

/// One token with where it came from.
struct Token {
  TokenKind kind = TokenKind::kOther;
  bool space_before = false;     ///< white space stood before it
  uint32_t file = 0;             ///< file it was read from, 0 for cfgdef.h
  uint32_t instance = 0;         ///< macro expansion it came from, or 0
  const Macro* macro = nullptr;  ///< the macro of that expansion
  long line = 0;                 ///< physical line where it starts
  std::string text;              ///< its spelling
};

/// Returns true when `t` is the punctuator or identifier `text`.
inline bool is(const Token& t, std::string_view text) {
  return (t.kind == TokenKind::kPunct || t.kind == TokenKind::kIdent) &&
         t.text == text;
}

/// Reads the tokens of one logical line in turn.
struct Lexer {
  const LogicalLine* line = nullptr;
  size_t pos = 0;
};

/// Starts reading `line` from its beginning.
void start_lexer(Lexer& lexer, const LogicalLine& line);

/// Reads the next token into `token`; returns false at the end of the line.
bool lex_token(Lexer& lexer, Token& token);

#endif  // TOVIMAR_TOKENIZE_H_
