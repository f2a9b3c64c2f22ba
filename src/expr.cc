// Copyright 2026 The tovimar Authors.

#include "expr.h"

#include <climits>

#include "char_class.h"

namespace {

constexpr int kMaxDepth = 256;

bool is_one_of(char c, std::string_view set) {
  return set.find(c) != std::string_view::npos;
}

// C's binary operators and their precedence, loosest first; 0 for any
// other token. Told apart by their bytes, not looked up in a table.
int binary_precedence(const Token& t) {
  if (t.kind != TokenKind::kPunct) return 0;
  const std::string_view op = t.text;
  if (op.size() == 1) {
    switch (op[0]) {
      case '|': return 3;
      case '^': return 4;
      case '&': return 5;
      case '<': case '>': return 7;
      case '+': case '-': return 9;
      case '*': case '/': case '%': return 10;
      default: return 0;
    }
  }
  if (op.size() != 2) return 0;
  const char first = op[0], second = op[1];
  if (second == '=')
    return first == '=' || first == '!' ? 6 : first == '<' || first == '>' ? 7 : 0;
  if (first != second) return 0;
  switch (first) {
    case '|': return 1;
    case '&': return 2;
    case '<': case '>': return 8;
    default: return 0;
  }
}

// Decodes the character or escape sequence at `s[i]` of a literal's
// body into `byte` and moves `i` past it; false when the escape is not C.
bool next_char(std::string_view s, size_t& i, int64_t& byte) {
  if (s[i] != '\\') {
    byte = static_cast<unsigned char>(s[i++]);
    return true;
  }
  if (++i >= s.size()) return false;
  const char e = s[i];
  static const std::string_view kSimple = "n\nt\tr\ra\ab\bf\fv\v\\\\''\"\"??";
  for (size_t k = 0; k + 1 < kSimple.size(); k += 2)
    if (kSimple[k] == e) {
      byte = static_cast<unsigned char>(kSimple[k + 1]);
      ++i;
      return true;
    }
  int64_t v = 0;
  size_t digits = 0;
  if (e == 'x') {
    for (++i; i < s.size(); ++i, ++digits) {
      const int d = hex_digit_value(s[i]);
      if (d < 0) break;
      v = v * 16 + d;
      if (v > 0xff) return false;
    }
    byte = v;
    return digits > 0;
  }
  for (; digits < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++i, ++digits)
    v = v * 8 + (s[i] - '0');
  byte = v & 0xff;
  return digits > 0;
}

// The value of a character literal such as 'A' or '\n': an int made from
// a char, which the DOS compilers make signed.
bool char_literal_value(std::string_view s, int64_t& value) {
  if (s.size() < 3 || s.front() != '\'' || s.back() != '\'') return false;
  s = s.substr(1, s.size() - 2);
  size_t i = 0;
  int64_t byte;
  if (!next_char(s, i, byte) || i != s.size()) return false;
  value = byte >= 0x80 ? byte - 0x100 : byte;
  return true;
}

int bits_of(bool is_long) { return is_long ? 32 : 16; }

// The whole number `exact` as a type of those bits keeps it: wrapped.
int64_t wrapped(__int128 exact, bool is_unsigned, bool is_long) {
  const int bits = bits_of(is_long);
  const uint64_t mask = (uint64_t(1) << bits) - 1;
  const uint64_t low = uint64_t(exact) & mask;
  if (!is_unsigned && (low >> (bits - 1)) != 0)
    return int64_t(low) - int64_t(mask) - 1;
  return int64_t(low);
}

CValue make(int64_t v, bool is_unsigned, bool is_long) {
  return CValue{wrapped(v, is_unsigned, is_long), is_unsigned, is_long};
}

CValue plain_int(int64_t v) { return CValue{v, false, false}; }

// The type C gives a literal of value `v`: the first of int, unsigned int,
// long and unsigned long that holds it, of those its suffix and base allow
// (a decimal literal without u is never unsigned int); in #if every
// integer is long or unsigned long.
bool typed_literal(uint64_t v, bool u, bool l, bool decimal, IntModel model,
                   CValue& out) {
  if (v > 0xffffffffu) return false;
  const bool wide = l || model == IntModel::kPreprocessor;
  out.value = int64_t(v);
  if (!wide && !u && v <= 0x7fff) {
    out.is_unsigned = out.is_long = false;
  } else if (!wide && (u || !decimal) && v <= 0xffff) {
    out.is_unsigned = true;
    out.is_long = false;
  } else {
    out.is_long = true;
    out.is_unsigned = u || v > 0x7fffffff;
  }
  return true;
}

// The type both operands take before a binary operator: long holds every
// unsigned int, so only an unsigned long operand makes a long unsigned.
void common_type(const CValue& a, const CValue& b, bool& u, bool& l) {
  l = a.is_long || b.is_long;
  u = l ? (a.is_long && a.is_unsigned) || (b.is_long && b.is_unsigned)
        : a.is_unsigned || b.is_unsigned;
}

// One operator's result: the value the compiler keeps, and whether it is
// another than the whole number the operator gives.
struct Result {
  CValue value;
  bool overflow = false;
  bool inexact = false;
};

// Keeps `exact` in the type: a value that does not fit is an overflow of
// a signed type and a wrap-around of an unsigned one.
Result fitted(__int128 exact, bool u, bool l, bool operands_changed) {
  Result r;
  r.value = CValue{wrapped(exact, u, l), u, l};
  const bool wraps = __int128(r.value.value) != exact;
  r.overflow = !u && wraps;
  r.inexact = wraps || operands_changed;
  return r;
}

struct Parser {
  const std::vector<Token>& tokens;
  Expr& expr;
  const SizeofType* sizeof_type;
  IntModel model;
  size_t pos = 0;
  int depth = 0;
  std::string error;

  const Token* peek() const {
    return pos < tokens.size() ? &tokens[pos] : nullptr;
  }
  bool fail(std::string why) {
    if (error.empty()) error = std::move(why);
    return false;
  }
  int add(ExprNode node) {
    // In #if the 0 or 1 of a comparison is a long as well.
    if (model == IntModel::kPreprocessor) node.value.is_long = true;
    expr.nodes.push_back(std::move(node));
    return int(expr.nodes.size() - 1);
  }
  const ExprNode& node(int i) const { return expr.nodes[size_t(i)]; }

  /// The index of the ')' closing the '(' at `open`, or tokens.size().
  size_t closing(size_t open) const;
  bool primary(int& out);
  bool sizeof_operand(ExprNode& n);
  bool unary(int& out);
  bool binary(int min_prec, int& out);
  bool ternary(int& out);
};

// An operator of one or two bytes as one number, for a switch.
constexpr int op_key(std::string_view op) {
  return op.size() == 1 ? op[0] : op[0] * 256 + op[1];
}

Result apply_unary(std::string_view op, CValue a) {
  switch (op[0]) {
    case '+':
      return Result{a, false, false};
    case '-':
      return fitted(-__int128(a.value), a.is_unsigned, a.is_long, false);
    case '~': {
      // ~ of a whole number is -a-1; of an unsigned type it is not.
      Result r = fitted(~a.value, a.is_unsigned, a.is_long, false);
      r.overflow = false;
      r.inexact = a.is_unsigned;
      return r;
    }
    default:
      return Result{plain_int(a.value == 0), false, false};
  }
}

// A shift: the result has the left operand's type. A count outside its
// bits is undefined in C; taken as shifting every bit out.
Result apply_shift(bool left, CValue a, CValue b) {
  if (b.value < 0 || b.value >= bits_of(a.is_long))
    return Result{CValue{!left && a.value < 0 ? -1 : 0, a.is_unsigned, a.is_long},
                  false, true};
  if (left) {
    Result r = fitted(__int128(a.value) * (__int128(1) << b.value),
                      a.is_unsigned, a.is_long, false);
    r.overflow = false;  // a shift into the sign bit is what C programs mean
    return r;
  }
  // The 16-bit compilers shift a negative number arithmetically: the
  // whole number halved, rounded down.
  return Result{CValue{a.value >> b.value, a.is_unsigned, a.is_long}};
}

bool apply_binary(std::string_view op, CValue a, CValue b, Result& r,
                  std::string& error) {
  const int key = op_key(op);
  switch (key) {
    case op_key("&&"): return r = Result{plain_int(a.value && b.value)}, true;
    case op_key("||"): return r = Result{plain_int(a.value || b.value)}, true;
    case op_key("<<"): return r = apply_shift(true, a, b), true;
    case op_key(">>"): return r = apply_shift(false, a, b), true;
    default: break;
  }
  bool u, l;
  common_type(a, b, u, l);
  const CValue ca = make(a.value, u, l), cb = make(b.value, u, l);
  const bool changed = ca.value != a.value || cb.value != b.value;
  const __int128 x = ca.value, y = cb.value;
  bool v;
  switch (key) {
    case '*': return r = fitted(x * y, u, l, changed), true;
    case '+': return r = fitted(x + y, u, l, changed), true;
    case '-': return r = fitted(x - y, u, l, changed), true;
    case '&': return r = fitted(ca.value & cb.value, u, l, changed), true;
    case '|': return r = fitted(ca.value | cb.value, u, l, changed), true;
    case '^': return r = fitted(ca.value ^ cb.value, u, l, changed), true;
    case '/':
    case '%':
      if (cb.value == 0) {
        error = "division by zero";
        return false;
      }
      r = fitted(key == '/' ? x / y : x % y, u, l, changed);
      return true;
    case op_key("=="): v = ca.value == cb.value; break;
    case op_key("!="): v = ca.value != cb.value; break;
    case '<': v = ca.value < cb.value; break;
    case '>': v = ca.value > cb.value; break;
    case op_key("<="): v = ca.value <= cb.value; break;
    default: v = ca.value >= cb.value; break;
  }
  r = Result{plain_int(v), false, changed};
  return true;
}

size_t Parser::closing(size_t open) const {
  size_t end = open + 1;
  for (int level = 1; end < tokens.size(); ++end) {
    if (is(tokens[end], "(")) ++level;
    if (is(tokens[end], ")") && --level == 0) break;
  }
  return end;
}

bool Parser::primary(int& out) {
  const Token* t = peek();
  if (!t) return fail("expression ends too early");
  ExprNode n;
  n.first = pos;
  if (t->kind == TokenKind::kNumber) {
    uint64_t v;
    bool u, l, decimal;
    if (!parse_integer_literal(t->text, v, &u, &l, &decimal))
      return fail(t->text.find_first_of(".eEpP") != std::string::npos &&
                          t->text.find_first_of("xX") == std::string::npos
                      ? "'" + std::string(t->text) + "' is not an integer"
                      : "'" + std::string(t->text) +
                            "' is not a valid C integer literal");
    if (!typed_literal(v, u, l, decimal, model, n.value))
      return fail("'" + std::string(t->text) +
                  "' does not fit in the 32 bits of unsigned long");
    n.kind = ExprKind::kNumber;
    n.known = true;
    ++pos;
  } else if (t->kind == TokenKind::kChar) {
    int64_t v;
    if (!char_literal_value(t->text, v))
      return fail("character constant " + std::string(t->text) +
                  " is not supported");
    n.kind = ExprKind::kNumber;
    n.value = CValue{v, false, model == IntModel::kPreprocessor};
    n.known = true;
    ++pos;
  } else if (t->kind == TokenKind::kIdent) {
    n.kind = ExprKind::kName;
    n.op = t->text;
    ++pos;
  } else if (is(*t, "(")) {
    if (++depth > kMaxDepth) return fail("expression nested too deeply");
    ++pos;
    int inner;
    if (!ternary(inner)) return false;
    const Token* close = peek();
    if (!close || !is(*close, ")")) return fail("missing ')'");
    ++pos;
    --depth;
    n.kind = ExprKind::kParen;
    n.a = inner;
    n.value = node(inner).value;
    n.known = node(inner).known;
  } else {
    return fail("unexpected '" + std::string(t->text) + "'");
  }
  n.last = pos;
  out = add(std::move(n));
  return true;
}

// sizeof(type), sizeof("text" ...) and sizeof "text" ...: an unsigned int.
bool Parser::sizeof_operand(ExprNode& n) {
  const Token* open = peek();
  const bool paren = open && is(*open, "(");
  long bytes = -1;
  if (paren && pos + 1 < tokens.size() &&
      tokens[pos + 1].kind != TokenKind::kString) {
    const size_t end = closing(pos);
    if (end >= tokens.size()) return fail("missing ')'");
    if (!sizeof_type) return fail("only sizeof(type) and sizeof of a string are supported");
    bytes = (*sizeof_type)(tokens, pos + 1, end).size;
    if (bytes < 0)
      return fail("only sizeof(type) of a type of known size is supported");
    pos = end + 1;
  } else {
    // Adjacent string literals are one; its bytes and the NUL.
    if (paren) ++pos;
    long total = 1;
    size_t strings = 0;
    for (const Token* s; (s = peek()) && s->kind == TokenKind::kString; ++pos) {
      long one;
      if (!string_literal_bytes(s->text, one))
        return fail("string " + std::string(s->text) +
                    " is not a valid C string literal");
      total += one;
      ++strings;
    }
    if (strings == 0)
      return fail("only sizeof(type) and sizeof of a string are supported");
    if (paren) {
      if (!peek() || !is(*peek(), ")")) return fail("missing ')'");
      ++pos;
    }
    bytes = total;
  }
  if (bytes > 0xffff)
    return fail("sizeof gives " + std::to_string(bytes) +
                ", more than the 65535 of the 16-bit compiler's unsigned int");
  n.kind = ExprKind::kSizeof;
  n.value = CValue{bytes, true, model == IntModel::kPreprocessor};
  n.known = true;
  return true;
}

bool Parser::unary(int& out) {
  const Token* t = peek();
  if (!t) return fail("expression ends too early");
  if (t->word == Word::kSizeof) {
    ExprNode n;
    n.first = pos++;
    if (!sizeof_operand(n)) return false;
    n.last = pos;
    out = add(std::move(n));
    return true;
  }
  if (is(*t, "(") && sizeof_type && pos + 1 < tokens.size() &&
      tokens[pos + 1].kind == TokenKind::kIdent) {
    // A cast: '(' type-name ')' followed by the operand.
    const size_t end = closing(pos);
    const NamedType type = end < tokens.size()
                               ? (*sizeof_type)(tokens, pos + 1, end)
                               : NamedType{};
    if (type.size >= 0) {
      if (!type.is_integer || type.size > 4)
        return fail("a cast to a type that is not an integer is not supported");
      if (++depth > kMaxDepth) return fail("expression nested too deeply");
      ExprNode n;
      n.first = pos;
      n.op_token = pos;
      pos = end + 1;
      int a;
      if (!unary(a)) return false;
      --depth;
      n.kind = ExprKind::kCast;
      n.a = a;
      n.known = node(a).known;
      // A char is made an int again; Pascal writes the value.
      const int64_t v = node(a).value.value;
      if (type.size == 1) {
        const int64_t low = v & 0xff;
        n.value = plain_int(type.is_unsigned || low < 0x80 ? low : low - 0x100);
      } else {
        n.value = make(v, type.is_unsigned, type.size == 4);
      }
      n.last = pos;
      out = add(std::move(n));
      return true;
    }
  }
  if (t->kind == TokenKind::kPunct && t->text.size() == 1 &&
      (t->text[0] == '+' || t->text[0] == '-' || t->text[0] == '~' ||
       t->text[0] == '!')) {
    if (++depth > kMaxDepth) return fail("expression nested too deeply");
    ExprNode n;
    n.first = n.op_token = pos++;
    n.kind = ExprKind::kUnary;
    n.op = t->text;
    int a;
    if (!unary(a)) return false;
    --depth;
    n.a = a;
    n.known = node(a).known;
    const Result r = apply_unary(n.op, node(a).value);
    n.value = r.value;
    n.overflow = n.known && r.overflow;
    n.exact = !(n.known && r.inexact);
    n.last = pos;
    out = add(std::move(n));
    return true;
  }
  return primary(out);
}

bool Parser::binary(int min_prec, int& out) {
  int lhs;
  if (!unary(lhs)) return false;
  for (;;) {
    const Token* t = peek();
    const int prec = t ? binary_precedence(*t) : 0;
    if (prec == 0 || prec < min_prec) break;
    ExprNode n;
    n.op_token = pos++;
    n.op = t->text;
    int rhs;
    if (!binary(prec + 1, rhs)) return false;
    n.kind = ExprKind::kBinary;
    n.a = lhs;
    n.b = rhs;
    n.first = node(lhs).first;
    n.last = node(rhs).last;
    n.known = node(lhs).known && node(rhs).known;
    if (n.known) {
      Result r;
      if (!apply_binary(n.op, node(lhs).value, node(rhs).value, r, error))
        return false;
      n.value = r.value;
      n.overflow = r.overflow;
      n.exact = !r.inexact;
    }
    lhs = add(std::move(n));
  }
  out = lhs;
  return true;
}

bool Parser::ternary(int& out) {
  int cond;
  if (!binary(1, cond)) return false;
  const Token* t = peek();
  if (!t || !is(*t, "?")) {
    out = cond;
    return true;
  }
  if (++depth > kMaxDepth) return fail("expression nested too deeply");
  ++pos;
  int a, b;
  if (!ternary(a)) return false;
  t = peek();
  if (!t || !is(*t, ":")) return fail("missing ':' after '?'");
  ++pos;
  if (!ternary(b)) return false;
  --depth;
  ExprNode n;
  n.kind = ExprKind::kTernary;
  n.a = cond;
  n.b = a;
  n.c = b;
  n.first = node(cond).first;
  n.last = node(b).last;
  n.known = node(cond).known && node(a).known && node(b).known;
  // The result has the type both branches take.
  const CValue va = node(a).value, vb = node(b).value;
  bool u, l;
  common_type(va, vb, u, l);
  n.value = make(node(cond).value.value ? va.value : vb.value, u, l);
  out = add(std::move(n));
  return true;
}

}  // namespace

bool parse_expression(const std::vector<Token>& tokens, Expr& expr,
                      std::string& error, const SizeofType* sizeof_type,
                      IntModel model) {
  expr.nodes.clear();
  // A node takes a token at least: room for all of them at once, not a
  // vector grown and copied for a huge #if.
  expr.nodes.reserve(tokens.size());
  expr.root = -1;
  if (tokens.empty()) {
    error = "empty expression";
    return false;
  }
  Parser p{tokens, expr, sizeof_type, model, 0, 0, std::string()};
  int root;
  if (!p.ternary(root)) {
    error = p.error.empty() ? "not a constant expression" : p.error;
    return false;
  }
  if (p.pos != tokens.size()) {
    error = "unexpected '" + std::string(tokens[p.pos].text) + "'";
    return false;
  }
  expr.root = root;
  return true;
}

bool parse_integer_literal(std::string_view text, uint64_t& value,
                           bool* is_unsigned, bool* is_long, bool* is_decimal) {
  // Most literals are a few decimal digits without a suffix: read at once.
  if (!text.empty() && text.size() <= 18 && text[0] >= '1' && text[0] <= '9') {
    uint64_t v = 0;
    size_t i = 0;
    while (i < text.size() && is_digit(text[i])) v = v * 10 + unsigned(text[i++] - '0');
    if (i == text.size()) {
      value = v;
      if (is_unsigned) *is_unsigned = false;
      if (is_long) *is_long = false;
      if (is_decimal) *is_decimal = true;
      return true;
    }
  }
  // The suffix is the trailing run of u and l letters; C allows u, l, ll
  // (both letters in one case) and u before or after the l's.
  size_t end = text.size();
  while (end > 0 && is_one_of(text[end - 1], "uUlL")) --end;
  std::string_view suffix = text.substr(end);
  const auto is_u = [](char c) { return c == 'u' || c == 'U'; };
  bool u = false;
  if (!suffix.empty() && is_u(suffix.front())) {
    u = true;
    suffix.remove_prefix(1);
  } else if (!suffix.empty() && is_u(suffix.back())) {
    u = true;
    suffix.remove_suffix(1);
  }
  if (!suffix.empty() && suffix != "l" && suffix != "L" && suffix != "ll" &&
      suffix != "LL")
    return false;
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
  uint64_t v = 0;
  for (; i < digits.size(); ++i) {
    const int digit = hex_digit_value(digits[i]);
    if (digit < 0) return false;
    const unsigned d = unsigned(digit);
    if (d >= base) return false;
    if (__builtin_mul_overflow(v, base, &v) || __builtin_add_overflow(v, d, &v))
      return false;
  }
  value = v;
  if (is_unsigned) *is_unsigned = u || v > uint64_t(INT64_MAX);
  if (is_long) *is_long = !suffix.empty();
  if (is_decimal) *is_decimal = base == 10;
  return true;
}

bool string_literal_bytes(std::string_view text, long& bytes) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  const std::string_view body = text.substr(1, text.size() - 2);
  bytes = 0;
  for (size_t i = 0; i < body.size(); ++bytes) {
    int64_t byte;
    if (!next_char(body, i, byte)) return false;
  }
  return true;
}

bool string_literal_text(std::string_view text, std::string& out) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  const std::string_view body = text.substr(1, text.size() - 2);
  for (size_t i = 0; i < body.size();) {
    int64_t byte;
    if (!next_char(body, i, byte)) return false;
    out += char(byte & 0xff);
  }
  return true;
}
