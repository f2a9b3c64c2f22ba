// Copyright 2026 The tovimar Authors.

#include "translate.h"

#include <charconv>
#include <cstring>

#include "char_class.h"
#include "type_table.h"

namespace {

constexpr size_t kNameColumns = 20;

// Unlike strchr, never matches the NUL byte, which may stand in the input.
bool is_one_of(char c, std::string_view set) {
  return set.find(c) != std::string_view::npos;
}

const char* skip_space(const char* p, const char* end) {
  while (p < end && is_space(*p)) ++p;
  return p;
}

// Skips an identifier, if one starts at `p`.
const char* skip_word(const char* p, const char* end) {
  if (p < end && is_ident_start(*p))
    while (++p < end && is_ident_char(*p)) {
    }
  return p;
}

// Appends "array [0..BOUND] of ".
void append_bound(unsigned long long bound, std::string& out) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, bound);
  out += "array [0..";
  out.append(digits, result.ptr);
  out += "] of ";
}

// A run of letters, digits and '_' only: a name or a number.
bool is_word(std::string_view s) {
  for (char c : s)
    if (!is_ident_char(c)) return false;
  return true;
}

bool is_identifier(std::string_view s) {
  return !s.empty() && is_ident_start(s[0]) && is_word(s);
}

// Shows one byte of the input in a warning: itself when printable,
// otherwise as a \xNN escape, so a warning never carries control bytes.
std::string show_byte(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u < 0x7f) return std::string(1, c);
  static const char kHex[] = "0123456789abcdef";
  return std::string{'\\', 'x', kHex[u >> 4], kHex[u & 15]};
}

// Quotes input text for a warning, escaping bytes that are not printable.
std::string quoted(std::string_view s) {
  std::string q = "'";
  for (char c : s) q += show_byte(c);
  return q + "'";
}

enum class Tok { End, Ident, Brackets, Comma, Unclosed, Other };

struct Token {
  Tok kind;
  std::string_view text;  // identifier, or what stands inside the brackets
  char other;             // the offending character for Tok::Other
};

struct Lexer {
  std::string_view s;
  size_t pos = 0;
};

Token next_token(Lexer& lx) {
  const std::string_view s = lx.s;
  while (lx.pos < s.size() && is_space(s[lx.pos])) ++lx.pos;
  if (lx.pos >= s.size()) return {Tok::End, {}, 0};
  const size_t start = lx.pos;
  const char c = s[start];
  if (is_ident_start(c)) {
    lx.pos = size_t(skip_word(s.data() + start, s.data() + s.size()) - s.data());
    return {Tok::Ident, s.substr(start, lx.pos - start), 0};
  }
  if (c == '[') {
    size_t e = start + 1;
    while (e < s.size() && s[e] != ']' && s[e] != '[') ++e;
    if (e >= s.size() || s[e] == '[') {
      lx.pos = s.size();
      return {Tok::Unclosed, {}, 0};
    }
    lx.pos = e + 1;
    return {Tok::Brackets, s.substr(start + 1, e - start - 1), 0};
  }
  lx.pos = start + 1;
  if (c == ',') return {Tok::Comma, {}, 0};
  return {Tok::Other, {}, c};
}

// Why a declaration stops at token `t` when it cannot go on there.
std::string reason_at(const Token& t) {
  switch (t.kind) {
    case Tok::Unclosed:
      return "unclosed '[' in member declaration; nothing written";
    case Tok::Brackets:
      return "array count without a member name; nothing written";
    case Tok::Comma:
      return "misplaced ',' in member declaration; nothing written";
    case Tok::Ident:
    case Tok::End:
      return "incomplete member declaration; nothing written";
    case Tok::Other:
      break;
  }
  switch (t.other) {
    case '*':
      return "pointer member is not translated; nothing written";
    case ':':
      return "bit-field member is not translated; nothing written";
    case '(':
      return "function or function pointer member is not translated; "
             "nothing written";
    default:
      return "unexpected " + quoted(show_byte(t.other)) +
             " in member declaration; nothing written";
  }
}

// A count expression the Pascal side can evaluate as written: identifiers,
// valid integer literals, arithmetic operators and balanced parentheses.
bool is_constant_expression(std::string_view s) {
  int depth = 0;
  bool has_operand = false;
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    if (is_ident_char(c)) {
      size_t e = i;
      while (e < s.size() && is_ident_char(s[e])) ++e;
      unsigned long long ignored;
      if (is_digit(c) && !parse_integer_literal(s.substr(i, e - i), ignored))
        return false;
      has_operand = true;
      i = e;
      continue;
    }
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth < 0) return false;
    } else if (!is_space(c) && !is_one_of(c, "+-*/%<>&|^~")) {
      return false;
    }
    ++i;
  }
  return depth == 0 && has_operand;
}

// Appends `s` with every run of white space folded to one blank.
void append_folded(std::string_view s, std::string& out) {
  bool in_space = false;
  for (char c : s) {
    if (is_space(c)) {
      in_space = true;
      continue;
    }
    if (in_space) out += ' ';
    in_space = false;
    out += c;
  }
}

// Appends "array [0..BOUND] of " for the count text between one bracket
// pair. Returns false, with a warning, when the member cannot be written.
bool append_dimension(std::string_view count_text, std::string_view name,
                      std::string& out, std::vector<std::string>& warnings) {
  const std::string_view count = trim(count_text);
  auto warn = [&](const std::string& what) {
    warnings.push_back("member " + quoted(name) + what + "; nothing written");
    return false;
  };
  unsigned long long value = 0;
  if (count.empty()) return warn(" has an empty array count");
  if (is_digit(count[0]) && is_word(count)) {
    if (!parse_integer_literal(count, value))
      return warn(": array count " + quoted(count) +
                  " is not a valid C integer literal");
    if (value == 0) return warn(" has a zero array count");
    append_bound(value - 1, out);
    return true;
  }
  if (count[0] == '-' && parse_integer_literal(trim(count.substr(1)), value))
    return warn(value == 0 ? " has a zero array count"
                           : " has a negative array count");
  if (is_identifier(count)) {
    out += "array [0..";
    out += count;
    out += "-1] of ";
    return true;
  }
  if (is_constant_expression(count)) {
    out += "array [0..(";
    append_folded(count, out);
    out += ")-1] of ";
    return true;
  }
  return warn(": array count " + quoted(count) +
              " is not a C constant expression");
}

// Appends the start of a field line: tab, the name padded to 20 columns
// and " : ".
void append_field_start(std::string_view name, bool underscore,
                        std::string& out) {
  const size_t width = name.size() + (underscore ? 1 : 0);
  const size_t pad = width < kNameColumns ? kNameColumns - width : 0;
  const size_t at = out.size();
  out.resize(at + 1 + width + pad + 3);
  char* p = &out[at];
  *p++ = '\t';
  if (underscore) *p++ = '_';
  std::memcpy(p, name.data(), name.size());
  p += name.size();
  std::memset(p, ' ', pad);
  std::memcpy(p + pad, " : ", 3);
}

// Translates one declaration (the trimmed text before one ';'). Returns
// false when it does not fit the member grammar; then nothing of it is
// written and one warning says why.
bool translate_declaration(std::string_view decl, std::string& out,
                           std::vector<std::string>& warnings) {
  const size_t out_mark = out.size();
  const size_t warn_mark = warnings.size();
  auto fail = [&](std::string reason) {
    out.resize(out_mark);
    warnings.resize(warn_mark);
    warnings.push_back(std::move(reason));
    return false;
  };

  Lexer lx{decl};
  Token t = next_token(lx);
  if (t.kind != Tok::Ident) return fail(reason_at(t));

  // Type words, then the first declarator's name: the last identifier of
  // the leading run is the name, the ones before it are the type.
  std::string_view name = t.text;
  std::string_view first_type_word;
  std::string joined_type;
  int type_words = 0;
  t = next_token(lx);
  while (t.kind == Tok::Ident) {
    if (type_words == 0) {
      first_type_word = name;
    } else {
      if (type_words == 1) joined_type.assign(first_type_word);
      joined_type += ' ';
      joined_type += name;
    }
    ++type_words;
    name = t.text;
    t = next_token(lx);
  }
  if (type_words == 0) {
    if (t.kind == Tok::End)
      return fail("declaration of one word is not translated; "
                  "nothing written");
    if (t.kind == Tok::Brackets)
      return fail("member declaration without a type; nothing written");
    return fail(reason_at(t));
  }
  const std::string_view c_type =
      type_words == 1 ? first_type_word : std::string_view(joined_type);
  const std::string_view pas_type = pascal_type_for(c_type);

  for (;;) {
    const bool reserved = is_pascal_reserved_word(name);
    if (reserved)
      warnings.push_back("field " + quoted(name) +
                         " is a Pascal reserved word; written as " +
                         quoted("_" + std::string(name)));
    const size_t line_mark = out.size();
    append_field_start(name, reserved, out);
    bool written = true;
    while (t.kind == Tok::Brackets) {
      if (written && !append_dimension(t.text, name, out, warnings))
        written = false;
      t = next_token(lx);
    }
    if (written) {
      out += pas_type;
      out += ";\r\n";
    } else {
      out.resize(line_mark);
    }
    if (t.kind == Tok::End) return true;
    if (t.kind != Tok::Comma) return fail(reason_at(t));
    t = next_token(lx);
    if (t.kind != Tok::Ident)
      return fail("expected a member name after ','; nothing written");
    name = t.text;
    t = next_token(lx);
  }
}

}  // namespace

bool parse_integer_literal(std::string_view text, unsigned long long& value) {
  // The suffix is the trailing run of u and l letters; C allows u, l, ll
  // (both letters in one case) and u before or after the l's.
  size_t end = text.size();
  while (end > 0 && is_one_of(text[end - 1], "uUlL")) --end;
  std::string suffix(text.substr(end));
  for (char& c : suffix)
    if (c == 'U') c = 'u';
  static constexpr std::string_view kSuffixes[] = {
      "",   "u",   "l",   "L",   "ul",  "uL",  "lu",
      "Lu", "ll",  "LL",  "ull", "uLL", "llu", "LLu"};
  bool known_suffix = false;
  for (std::string_view s : kSuffixes)
    if (s == suffix) known_suffix = true;
  if (!known_suffix) return false;
  std::string_view digits = text.substr(0, end);
  if (digits.empty() || !is_digit(digits[0])) return false;

  unsigned base = 10;
  size_t i = 0;
  if (digits.size() > 1 && digits[0] == '0' &&
      (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    i = 2;
    if (digits.size() == 2) return false;
  } else if (digits[0] == '0') {
    base = 8;
  }
  unsigned long long v = 0;
  for (; i < digits.size(); ++i) {
    char c = digits[i];
    unsigned d;
    if (is_digit(c))
      d = unsigned(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = unsigned(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = unsigned(c - 'A' + 10);
    else
      return false;
    if (d >= base) return false;
    if (__builtin_mul_overflow(v, base, &v) || __builtin_add_overflow(v, d, &v))
      return false;
  }
  value = v;
  return true;
}

bool translate_simple_member(std::string_view line, std::string& out) {
  const char* p = line.data();
  const char* const end = p + line.size();
  p = skip_space(p, end);
  const char* const type = p;
  p = skip_word(p, end);
  const size_t type_len = size_t(p - type);
  if (type_len == 0 || p == end || !is_space(*p)) return false;
  p = skip_space(p, end);
  const char* const name = p;
  p = skip_word(p, end);
  const size_t name_len = size_t(p - name);
  if (name_len == 0) return false;
  p = skip_space(p, end);
  unsigned long count = 0;
  const bool array = p < end && *p == '[';
  if (array) {
    // 1 to 9 decimal digits, no leading zero: the value is plain.
    const char* const digits = ++p;
    if (p == end || *p < '1' || *p > '9') return false;
    while (p < end && is_digit(*p)) count = count * 10 + unsigned(*p++ - '0');
    if (p - digits > 9 || p == end || *p != ']') return false;
    p = skip_space(p + 1, end);
  }
  if (p == end || *p != ';') return false;
  p = skip_space(p + 1, end);
  if (p != end) {
    // One comment may end the line: "// ..." or "/* ... */" and blanks.
    if (end - p < 2 || p[0] != '/') return false;
    if (p[1] == '*') {
      const std::string_view rest(p + 2, size_t(end - p - 2));
      const size_t close = rest.find("*/");
      if (close == std::string_view::npos ||
          skip_space(rest.data() + close + 2, end) != end)
        return false;
    } else if (p[1] != '/') {
      return false;
    }
  }
  const std::string_view name_view(name, name_len);
  if (is_pascal_reserved_word(name_view)) return false;

  // The line is built on the stack and appended at once; a name or type
  // too long for that is left to the general translation.
  const std::string_view pas = pascal_type_for(std::string_view(type, type_len));
  char field[160];
  if (name_len + pas.size() > sizeof field - 64) return false;
  char* o = field;
  *o++ = '\t';
  std::memcpy(o, name, name_len);
  o += name_len;
  // Twenty blanks always fit; only the padding counts.
  std::memcpy(o, "                    ", kNameColumns);
  if (name_len < kNameColumns) o += kNameColumns - name_len;
  std::memcpy(o, " : ", 3);
  o += 3;
  if (array) {
    std::memcpy(o, "array [0..", 10);
    o = std::to_chars(o + 10, o + 30, count - 1).ptr;
    std::memcpy(o, "] of ", 5);
    o += 5;
  }
  std::memcpy(o, pas.data(), pas.size());
  o += pas.size();
  std::memcpy(o, ";\r\n", 3);
  out.append(field, size_t(o + 3 - field));
  return true;
}

void translate_members(std::string_view text, std::string& out,
                       std::vector<std::string>& warnings) {
  size_t start = 0;
  for (;;) {
    const size_t semi = text.find(';', start);
    const std::string_view decl = trim(text.substr(
        start, semi == std::string_view::npos ? std::string_view::npos
                                              : semi - start));
    if (semi == std::string_view::npos) {
      if (!decl.empty() && translate_declaration(decl, out, warnings))
        warnings.push_back("missing ';' after member declaration");
      return;
    }
    if (!decl.empty()) translate_declaration(decl, out, warnings);
    start = semi + 1;
  }
}
