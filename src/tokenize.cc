// Copyright 2026 The tovimar Authors.

#include "tokenize.h"

#include "char_class.h"

namespace {

constexpr std::string_view kPuncts3[] = {"...", "<<=", ">>="};
constexpr std::string_view kPuncts2[] = {
    "##", "->", "++", "--", "<<", ">>", "<=", ">=", "==", "!=", "&&",
    "||", "*=", "/=", "%=", "+=", "-=", "&=", "^=", "|="};
constexpr std::string_view kPuncts1 = "{}[]()<>;:,.?!~+-*/%^&|=#";

}  // namespace

void start_lexer(Lexer& lexer, const LogicalLine& line) {
  lexer.line = &line;
  lexer.pos = 0;
}

bool lex_token(Lexer& lx, Token& t) {
  const std::string_view s = lx.line->text;
  size_t i = lx.pos;
  const size_t start_scan = i;
  while (i < s.size() && is_space(s[i])) ++i;
  if (i >= s.size()) {
    lx.pos = i;
    return false;
  }
  t.space_before = i > start_scan || i == 0;
  t.instance = 0;
  t.macro = nullptr;
  t.line = lx.line->breaks.empty() ? lx.line->line : line_at(*lx.line, i);
  const size_t start = i;
  const char c = s[i];
  if (is_ident_start(c)) {
    while (++i < s.size() && is_ident_char(s[i])) {
    }
    t.kind = TokenKind::kIdent;
  } else if (is_digit(c) ||
             (c == '.' && i + 1 < s.size() && is_digit(s[i + 1]))) {
    for (++i; i < s.size(); ++i) {
      const char d = s[i];
      if ((d == '+' || d == '-') &&
          (s[i - 1] == 'e' || s[i - 1] == 'E' || s[i - 1] == 'p' ||
           s[i - 1] == 'P'))
        continue;
      if (!is_ident_char(d) && d != '.') break;
    }
    t.kind = TokenKind::kNumber;
  } else if (c == '"' || c == '\'') {
    for (++i; i < s.size(); ++i) {
      if (s[i] == '\\') {
        ++i;
      } else if (s[i] == c) {
        ++i;
        break;
      }
    }
    if (i > s.size()) i = s.size();
    t.kind = c == '"' ? TokenKind::kString : TokenKind::kChar;
  } else {
    t.kind = TokenKind::kPunct;
    const std::string_view rest = s.substr(i);
    size_t len = 0;
    for (std::string_view p : kPuncts3)
      if (rest.substr(0, 3) == p) len = 3;
    if (len == 0)
      for (std::string_view p : kPuncts2)
        if (rest.substr(0, 2) == p) len = 2;
    if (len == 0) {
      len = 1;
      if (kPuncts1.find(c) == std::string_view::npos) t.kind = TokenKind::kOther;
    }
    i += len;
  }
  t.text.assign(s.data() + start, i - start);
  lx.pos = i;
  return true;
}
