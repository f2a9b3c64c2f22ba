// Copyright 2026 The tovimar Authors.

#include "tokenize.h"

#include <array>
#include <cstring>

#include "char_class.h"

namespace {

// True when `s` spells `word`, whose length the caller has checked.
template <size_t N>
bool spells(std::string_view s, const char (&word)[N]) {
  return std::memcmp(s.data(), word, N - 1) == 0;
}

// The keywords that start with '_', by length: the underscored spellings
// of the memory models, calling conventions and qualifiers.
Word underscored(std::string_view s) {
  switch (s.size()) {
    case 4: return spells(s, "_far") ? Word::kFar : Word::kNone;
    case 5:
      if (spells(s, "__far") || spells(s, "_huge")) return Word::kFar;
      return spells(s, "_near") ? Word::kNear : Word::kNone;
    case 6:
      if (spells(s, "__huge")) return Word::kFar;
      if (spells(s, "__near")) return Word::kNear;
      return spells(s, "_cdecl") ? Word::kDropped : Word::kNone;
    case 7:
      return spells(s, "__cdecl") || spells(s, "_pascal") ||
                     spells(s, "__const")
                 ? Word::kDropped
                 : Word::kNone;
    case 8: return spells(s, "__pascal") ? Word::kDropped : Word::kNone;
    case 9: return spells(s, "__const__") ? Word::kDropped : Word::kNone;
    case 10:
      return spells(s, "_interrupt") || spells(s, "__volatile")
                 ? Word::kDropped
                 : Word::kNone;
    case 12: return spells(s, "__volatile__") ? Word::kDropped : Word::kNone;
    default: return Word::kNone;
  }
}

}  // namespace

Word classify_word(std::string_view s) {
  // By length, then by first byte: most names are turned away by one or
  // two byte compares, and none is hashed.
  if (s.size() < 3 || s.size() > 12) return Word::kNone;
  if (s[0] == '_') return underscored(s);
  const auto is = [&s](auto& word, Word w) {
    return spells(s, word) ? w : Word::kNone;
  };
  switch (s.size()) {
    case 3:
      if (s[0] == 'i') return is("int", Word::kTypeWord);
      if (s[0] == 'f') return is("far", Word::kFar);
      return Word::kNone;
    case 4:
      switch (s[0]) {
        case 'c': return is("char", Word::kTypeWord);
        case 'l': return is("long", Word::kTypeWord);
        case 'v': return is("void", Word::kTypeWord);
        case 'e': return is("enum", Word::kEnum);
        case 'h': return is("huge", Word::kFar);
        case 'a': return is("auto", Word::kDropped);
        case 'n': return is("near", Word::kNear);
        default: return Word::kNone;
      }
    case 5:
      switch (s[0]) {
        case 'u': return is("union", Word::kUnion);
        case 's': return is("short", Word::kTypeWord);
        case 'f': return is("float", Word::kTypeWord);
        case 'c':
          if (spells(s, "const")) return Word::kDropped;
          return is("cdecl", Word::kDropped);
        default: return Word::kNone;
      }
    case 6:
      switch (s[0]) {
        case 's':
          if (spells(s, "struct")) return Word::kStruct;
          if (spells(s, "signed")) return Word::kTypeWord;
          if (spells(s, "sizeof")) return Word::kSizeof;
          return is("static", Word::kDropped);
        case 'd': return is("double", Word::kTypeWord);
        case 'e': return is("extern", Word::kDropped);
        case 'p': return is("pascal", Word::kDropped);
        case 'i': return is("inline", Word::kDropped);
        default: return Word::kNone;
      }
    case 7:
      return s[0] == 't' ? is("typedef", Word::kTypedef) : Word::kNone;
    case 8:
      switch (s[0]) {
        case 'u': return is("unsigned", Word::kTypeWord);
        case 'v': return is("volatile", Word::kDropped);
        case 'r': return is("register", Word::kDropped);
        default: return Word::kNone;
      }
    case 9:
      return s[0] == 'i' ? is("interrupt", Word::kDropped) : Word::kNone;
    default:
      return Word::kNone;
  }
}

namespace {

// The length of the punctuator that starts `rest`, 0 when its first byte
// starts none; the punctuators that stand alone are kAlone's.
size_t punctuator_length(std::string_view rest) {
  const char c = rest[0];
  const char d = rest.size() > 1 ? rest[1] : '\0';
  switch (c) {
    case '.':
      return d == '.' && rest.size() > 2 && rest[2] == '.' ? 3 : 1;
    case '<': case '>':
      // << >> <<= >>= <= >=
      if (d == c) return rest.size() > 2 && rest[2] == '=' ? 3 : 2;
      return d == '=' ? 2 : 1;
    case '#': return d == '#' ? 2 : 1;
    case '-': return d == '>' || d == '-' || d == '=' ? 2 : 1;
    case '+': case '&': case '|':
      // ++ && || and += &= |=
      return d == c || d == '=' ? 2 : 1;
    case '*': case '/': case '%': case '=': case '!': case '^':
      return d == '=' ? 2 : 1;
    default:
      return 0;
  }
}

// The punctuators that never start a longer one, such as ';' and '[', by
// byte: taken without a look at the byte after them.
constexpr std::array<bool, 256> make_alone() {
  std::array<bool, 256> alone{};
  for (char c : {'{', '}', '[', ']', '(', ')', ';', ',', ':', '?', '~'})
    alone[static_cast<unsigned char>(c)] = true;
  return alone;
}
constexpr std::array<bool, 256> kAlone = make_alone();

// Reads the token that starts at `i` of `s`, which is no white space: its
// text, kind and word. Returns the position after it. The one scanner of
// tokens, for a whole line as for one token at a time. The byte after `s`
// is a line's end mark (see LogicalLine): it ends an identifier.
inline size_t scan_token(std::string_view s, size_t i, Token& t) {
  const size_t start = i;
  const char* const p = s.data();
  const char c = p[i];
  if (is_ident_start(c)) {
    while (is_ident_char(p[++i])) {
    }
    t.kind = TokenKind::kIdent;
    t.text = std::string_view(s.data() + start, i - start);
    t.word = classify_word(t.text);
    return i;
  }
  t.word = Word::kNone;
  if (is_digit(c) || (c == '.' && i + 1 < s.size() && is_digit(s[i + 1]))) {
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
  } else if (kAlone[static_cast<unsigned char>(c)]) {
    t.kind = TokenKind::kPunct;
    ++i;
  } else {
    const size_t len = punctuator_length(s.substr(i));
    t.kind = len ? TokenKind::kPunct : TokenKind::kOther;
    i += len ? len : 1;
  }
  t.text = std::string_view(s.data() + start, i - start);
  return i;
}

}  // namespace

// Tokens are copied into the parser's lookahead and lists one by one.
static_assert(sizeof(Token) <= 48, "a token grew past 48 bytes");

size_t lex_tokens(Lexer& lexer, uint32_t file, uint32_t pack, Token* out,
                  size_t most) {
  const LogicalLine& line = *lexer.line;
  const std::string_view s = line.text;
  const size_t n = s.size();
  const long first_line = line.line;
  const bool one_line = line.breaks.empty();
  const char* const p = s.data();
  size_t i = lexer.pos;
  Token* t = out;
  Token* const end = out + most;
  while (t != end) {
    // The line's end mark is no blank: it ends the run.
    const size_t blank = i;
    while (is_blank(p[i])) ++i;
    if (i >= n) break;
    t->macro = nullptr;
    t->instance = 0;
    t->file = file;
    t->pack = pack;
    t->space_before = i > blank || i == 0;
    t->line = one_line ? first_line : line_at(line, i);
    i = scan_token(s, i, *t);
    ++t;
  }
  lexer.pos = i;
  return size_t(t - out);
}

void start_lexer(Lexer& lexer, const LogicalLine& line) {
  lexer.line = &line;
  lexer.pos = 0;
}

bool lex_token(Lexer& lx, Token& t) {
  const std::string_view s = lx.line->text;
  size_t i = lx.pos;
  const size_t start_scan = i;
  while (is_blank(s.data()[i])) ++i;
  if (i >= s.size()) {
    lx.pos = i;
    return false;
  }
  t.space_before = i > start_scan || i == 0;
  t.instance = 0;
  t.macro = nullptr;
  t.line = lx.line->breaks.empty() ? lx.line->line : line_at(*lx.line, i);
  lx.pos = scan_token(s, i, t);
  return true;
}

void append_spelled(std::string& out, const Token* first, const Token* last,
                    size_t limit) {
  for (const Token* t = first; t != last && out.size() < limit; ++t) {
    if (t != first && t->space_before) out += ' ';
    out += t->text;
  }
}
