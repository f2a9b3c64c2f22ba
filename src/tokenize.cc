// Copyright 2026 The tovimar Authors.

#include "tokenize.h"

#include <array>
#include <vector>

#include "char_class.h"

namespace {

constexpr std::string_view kPuncts3[] = {"...", "<<=", ">>="};
constexpr std::string_view kPuncts2[] = {
    "##", "->", "++", "--", "<<", ">>", "<=", ">=", "==", "!=", "&&",
    "||", "*=", "/=", "%=", "+=", "-=", "&=", "^=", "|="};
constexpr std::string_view kPuncts1 = "{}[]()<>;:,.?!~+-*/%^&|=#";
constexpr std::string_view kMultiStart = ".<>#-+*/%=!&|^";

struct Keyword {
  std::string_view text;
  Word word;
};

constexpr Keyword kKeywords[] = {
    {"typedef", Word::kTypedef},     {"struct", Word::kStruct},
    {"union", Word::kUnion},         {"enum", Word::kEnum},
    {"signed", Word::kTypeWord},     {"unsigned", Word::kTypeWord},
    {"char", Word::kTypeWord},       {"short", Word::kTypeWord},
    {"int", Word::kTypeWord},        {"long", Word::kTypeWord},
    {"float", Word::kTypeWord},      {"double", Word::kTypeWord},
    {"void", Word::kTypeWord},       {"sizeof", Word::kSizeof},
    {"word", Word::kTable},          {"byte", Word::kTable},
    {"ulong", Word::kTable},         {"znnp", Word::kTable},
    {"far", Word::kFar},             {"_far", Word::kFar},
    {"__far", Word::kFar},           {"huge", Word::kFar},
    {"_huge", Word::kFar},           {"__huge", Word::kFar},
    {"const", Word::kDropped},       {"volatile", Word::kDropped},
    {"register", Word::kDropped},    {"auto", Word::kDropped},
    {"static", Word::kDropped},      {"extern", Word::kDropped},
    {"near", Word::kDropped},        {"_near", Word::kDropped},
    {"__near", Word::kDropped},      {"cdecl", Word::kDropped},
    {"_cdecl", Word::kDropped},      {"__cdecl", Word::kDropped},
    {"pascal", Word::kDropped},      {"_pascal", Word::kDropped},
    {"__pascal", Word::kDropped},    {"interrupt", Word::kDropped},
    {"_interrupt", Word::kDropped},  {"__const", Word::kDropped},
    {"__volatile", Word::kDropped},  {"__volatile__", Word::kDropped},
    {"__const__", Word::kDropped},   {"inline", Word::kDropped},
};

}  // namespace

Word classify_word(std::string_view text) {
  if (text.size() < 3 || text.size() > 12) return Word::kNone;
  // The keywords by length and first byte, found once: most names are
  // turned away by an empty slot.
  static const auto table = [] {
    std::array<std::array<std::vector<Keyword>, 128>, 13> t;
    for (const Keyword& k : kKeywords)
      t[k.text.size()][static_cast<unsigned char>(k.text[0])].push_back(k);
    return t;
  }();
  const unsigned char first = static_cast<unsigned char>(text[0]);
  if (first >= 128) return Word::kNone;
  for (const Keyword& k : table[text.size()][first])
    if (k.text == text) return k.word;
  return Word::kNone;
}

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
    size_t len = 1;
    switch (c) {
      case '{': case '}': case '[': case ']': case '(': case ')':
      case ';': case ',': case ':': case '?': case '~':
        break;  // never the start of a longer punctuator
      default: {
        const std::string_view rest = s.substr(i);
        bool found = false;
        // Only these bytes start a punctuator of two or three.
        if (rest.size() > 1 && kMultiStart.find(c) != std::string_view::npos) {
          for (std::string_view p : kPuncts3)
            if (!found && rest.substr(0, 3) == p) len = 3, found = true;
          for (std::string_view p : kPuncts2)
            if (!found && rest.substr(0, 2) == p) len = 2, found = true;
        }
        if (!found && kPuncts1.find(c) == std::string_view::npos)
          t.kind = TokenKind::kOther;
      }
    }
    i += len;
  }
  t.text.assign(s.data() + start, i - start);
  t.word = t.kind == TokenKind::kIdent ? classify_word(t.text) : Word::kNone;
  lx.pos = i;
  return true;
}

void append_spelled(std::string& out, const Token* first, const Token* last,
                    size_t limit) {
  for (const Token* t = first; t != last && out.size() < limit; ++t) {
    if (t != first && t->space_before) out += ' ';
    out += t->text;
  }
}
