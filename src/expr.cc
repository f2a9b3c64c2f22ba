// Copyright 2026 The tovimar Authors.

#include "expr.h"

#include <climits>

#include "char_class.h"

namespace {

constexpr int kMaxDepth = 256;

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

// False on a division by zero.
bool apply_binary(std::string_view op, CValue a, CValue b, Result& r) {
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
      if (cb.value == 0) return false;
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

// Reads the integer literal `text` in one pass: its digits (decimal, 0x
// hex or leading-0 octal), then its suffix, the u before or after l or
// ll (the l's in one case). False when it is no such literal or does not
// fit in 64 bits; `u` is the suffix's u only.
bool read_integer_literal(std::string_view text, uint64_t& value, bool& u,
                          bool& l, bool& decimal) {
  const size_t size = text.size();
  if (size == 0 || !is_digit(text[0])) return false;
  uint64_t v = 0;
  size_t i = 0;
  decimal = text[0] != '0';
  if (decimal) {
    // Most literals are a few decimal digits: no overflow below 19.
    for (; i < size && i < 18 && is_digit(text[i]); ++i)
      v = v * 10 + unsigned(text[i] - '0');
  } else if (size > 1 && (text[1] == 'x' || text[1] == 'X')) {
    for (i = 2; i < size; ++i) {
      const int d = hex_digit_value(text[i]);
      if (d < 0) break;
      if (v >> 60) return false;
      v = v * 16 + unsigned(d);
    }
    if (i == 2) return false;
  } else {
    for (i = 1; i < size && text[i] >= '0' && text[i] <= '7'; ++i) {
      if (v >> 61) return false;
      v = v * 8 + unsigned(text[i] - '0');
    }
  }
  // Decimal digits past the eighteenth, checked for overflow.
  for (; decimal && i < size && is_digit(text[i]); ++i)
    if (__builtin_mul_overflow(v, 10u, &v) ||
        __builtin_add_overflow(v, unsigned(text[i] - '0'), &v))
      return false;
  u = l = false;
  if (i == size) {
    value = v;
    return true;
  }
  const auto is_u = [](char c) { return c == 'u' || c == 'U'; };
  if (is_u(text[i])) {
    u = true;
    ++i;
  }
  // l, L, ll or LL.
  if (i < size && (text[i] == 'l' || text[i] == 'L')) {
    l = true;
    i += i + 1 < size && text[i + 1] == text[i] ? 2 : 1;
  }
  if (!u && l && i < size && is_u(text[i])) {
    u = true;
    ++i;
  }
  if (i != size) return false;
  value = v;
  return true;
}

// Recursive descent, one function a rule, each appending its node after
// its operands' nodes. The nodes stand in the buffer of `expr`, room for
// them made once: a node takes a token at least, so no node moves while
// the expression is read. The tokens are read where they stand.
struct Parser {
  const Token* tokens;
  size_t size;
  const std::vector<Token>& list;  // the same tokens, for sizeof_type
  Expr& expr;
  const SizeofType* sizeof_type;
  IntModel model;
  std::string& error;
  size_t pos = 0;
  int depth = 0;
  bool failed = false;

  [[gnu::always_inline]] const Token* peek() const {
    return pos < size ? &tokens[pos] : nullptr;
  }
  // Keeps the first reason the expression is refused.
  bool fail(std::string why) {
    if (!failed) error = std::move(why);
    failed = true;
    return false;
  }
  ExprNode& node(int i) { return expr.nodes[size_t(i)]; }
  // A new node at the end, with the tokens from `first`: never past the
  // room made for them.
  [[gnu::always_inline]] ExprNode& add(ExprKind kind, size_t first) {
    ExprNode& n = expr.nodes.emplace_back();
    n.kind = kind;
    n.first = first;
    return n;
  }
  // The index of the node just completed; in #if the 0 or 1 of a
  // comparison is a long as well.
  [[gnu::always_inline]] int finish(ExprNode& n) {
    if (model == IntModel::kPreprocessor) n.value.is_long = true;
    return int(expr.nodes.size() - 1);
  }

  /// The index of the ')' closing the '(' at `open`, or size.
  size_t closing(size_t open) const;
  bool literal(const Token& t, CValue& value);
  bool primary(int& out);
  bool sizeof_operand(ExprNode& n);
  bool cast(const NamedType& type, size_t end, int& out);
  bool unary(int& out);
  bool binary(int min_prec, int& out, int& next_prec);
  bool ternary(int& out);
};

size_t Parser::closing(size_t open) const {
  size_t end = open + 1;
  for (int level = 1; end < size; ++end) {
    if (is(tokens[end], "(")) ++level;
    if (is(tokens[end], ")") && --level == 0) break;
  }
  return end;
}

// integer-literal, typed by its value, suffix and base
bool Parser::literal(const Token& t, CValue& value) {
  // Most literals are a few decimal digits: an int, or in #if a long.
  if (const long small = plain_decimal(t.text, 4); small >= 0) {
    value = CValue{small, false, model == IntModel::kPreprocessor};
    return true;
  }
  uint64_t v;
  bool u, l, decimal;
  if (!read_integer_literal(t.text, v, u, l, decimal))
    return fail(t.text.find_first_of(".eEpP") != std::string::npos &&
                        t.text.find_first_of("xX") == std::string::npos
                    ? "'" + std::string(t.text) + "' is not an integer"
                    : "'" + std::string(t.text) +
                          "' is not a valid C integer literal");
  if (!typed_literal(v, u, l, decimal, model, value))
    return fail("'" + std::string(t.text) +
                "' does not fit in the 32 bits of unsigned long");
  return true;
}

// primary = integer-literal | character-literal | identifier
//         | "(" expression ")"
bool Parser::primary(int& out) {
  const Token* t = peek();
  if (!t) return fail("expression ends too early");
  const size_t first = pos;
  if (t->kind == TokenKind::kNumber) {
    CValue value;
    if (!literal(*t, value)) return false;
    ++pos;
    ExprNode& n = add(ExprKind::kNumber, first);
    n.value = value;
    n.known = true;
    n.last = pos;
    out = finish(n);
    return true;
  }
  if (t->kind == TokenKind::kIdent) {
    ++pos;
    ExprNode& n = add(ExprKind::kName, first);
    n.op = t->text;
    n.last = pos;
    out = finish(n);
    return true;
  }
  if (t->kind == TokenKind::kChar) {
    int64_t v;
    if (!char_literal_value(t->text, v))
      return fail("character constant " + std::string(t->text) +
                  " is not supported");
    ++pos;
    ExprNode& n = add(ExprKind::kNumber, first);
    n.value = CValue{v, false, model == IntModel::kPreprocessor};
    n.known = true;
    n.last = pos;
    out = finish(n);
    return true;
  }
  if (!is(*t, "(")) return fail("unexpected '" + std::string(t->text) + "'");
  if (++depth > kMaxDepth) return fail("expression nested too deeply");
  ++pos;
  int inner;
  if (!ternary(inner)) return false;
  const Token* close = peek();
  if (!close || !is(*close, ")")) return fail("missing ')'");
  ++pos;
  --depth;
  ExprNode& n = add(ExprKind::kParen, first);
  const ExprNode& a = node(inner);
  n.a = inner;
  n.value = a.value;
  n.known = a.known;
  n.last = pos;
  out = finish(n);
  return true;
}

// sizeof(type), sizeof("text" ...) and sizeof "text" ...: an unsigned int.
bool Parser::sizeof_operand(ExprNode& n) {
  const Token* open = peek();
  const bool paren = open && is(*open, "(");
  long bytes = -1;
  if (paren && pos + 1 < size && tokens[pos + 1].kind != TokenKind::kString) {
    const size_t end = closing(pos);
    if (end >= size) return fail("missing ')'");
    if (!sizeof_type) return fail("only sizeof(type) and sizeof of a string are supported");
    bytes = (*sizeof_type)(list, pos + 1, end).size;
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

// cast = "(" type-name ")" unary, the type an integer of `type`; `end` is
// the ')'.
bool Parser::cast(const NamedType& type, size_t end, int& out) {
  if (!type.is_integer || type.size > 4)
    return fail("a cast to a type that is not an integer is not supported");
  if (++depth > kMaxDepth) return fail("expression nested too deeply");
  const size_t first = pos;
  pos = end + 1;
  int operand;
  if (!unary(operand)) return false;
  --depth;
  ExprNode& n = add(ExprKind::kCast, first);
  const ExprNode& a = node(operand);
  n.op_token = first;
  n.a = operand;
  n.known = a.known;
  // A char is made an int again; Pascal writes the value.
  const int64_t v = a.value.value;
  if (type.size == 1) {
    const int64_t low = v & 0xff;
    n.value = plain_int(type.is_unsigned || low < 0x80 ? low : low - 0x100);
  } else {
    n.value = make(v, type.is_unsigned, type.size == 4);
  }
  n.last = pos;
  out = finish(n);
  return true;
}

// unary = "sizeof" sizeof-operand | cast | ("+" | "-" | "~" | "!") unary
//       | primary
bool Parser::unary(int& out) {
  const Token* t = peek();
  if (!t) return fail("expression ends too early");
  if (t->word == Word::kSizeof) {
    // Filled as its operand is read, then added: a sizeof refused adds
    // no node.
    ExprNode n;
    n.first = pos++;
    if (!sizeof_operand(n)) return false;
    n.last = pos;
    expr.nodes.push_back(n);
    out = finish(expr.nodes.back());
    return true;
  }
  // Names and numbers, most operands, are primaries.
  if (t->kind != TokenKind::kPunct) return primary(out);
  if (is(*t, "(") && sizeof_type && pos + 1 < size &&
      tokens[pos + 1].kind == TokenKind::kIdent) {
    const size_t end = closing(pos);
    const NamedType type =
        end < size ? (*sizeof_type)(list, pos + 1, end) : NamedType{};
    if (type.size >= 0) return cast(type, end, out);
  }
  if (t->text.size() != 1 || (t->text[0] != '+' && t->text[0] != '-' &&
                              t->text[0] != '~' && t->text[0] != '!'))
    return primary(out);
  if (++depth > kMaxDepth) return fail("expression nested too deeply");
  const size_t first = pos++;
  int operand;
  if (!unary(operand)) return false;
  --depth;
  ExprNode& n = add(ExprKind::kUnary, first);
  const ExprNode& a = node(operand);
  n.op_token = first;
  n.op = t->text;
  n.a = operand;
  n.known = a.known;
  const Result r = apply_unary(n.op, a.value);
  n.value = r.value;
  n.overflow = n.known && r.overflow;
  n.exact = !(n.known && r.inexact);
  n.last = pos;
  out = finish(n);
  return true;
}

// binary = unary (binary-operator binary)*, each operator binding its
// right operand tighter than itself: precedence climbing. `next_prec`
// gives back the precedence of the token where it stopped, so that each
// operator's precedence is found once.
bool Parser::binary(int min_prec, int& out, int& next_prec) {
  int lhs;
  if (!unary(lhs)) return false;
  const Token* t = peek();
  int prec = t ? binary_precedence(*t) : 0;
  while (prec != 0 && prec >= min_prec) {
    const size_t op_token = pos++;
    const std::string_view op = t->text;
    int rhs;
    if (!binary(prec + 1, rhs, next_prec)) return false;
    const ExprNode& a = node(lhs);
    const ExprNode& b = node(rhs);
    const bool known = a.known && b.known;
    Result r;
    if (known && !apply_binary(op, a.value, b.value, r))
      return fail("division by zero");
    ExprNode& n = add(ExprKind::kBinary, a.first);
    n.op_token = op_token;
    n.op = op;
    n.a = lhs;
    n.b = rhs;
    n.last = node(rhs).last;
    n.known = known;
    if (known) {
      n.value = r.value;
      n.overflow = r.overflow;
      n.exact = !r.inexact;
    }
    lhs = finish(n);
    t = peek();
    prec = next_prec;
  }
  next_prec = prec;
  out = lhs;
  return true;
}

// expression = binary ("?" expression ":" expression)?
bool Parser::ternary(int& out) {
  int cond, next_prec;
  if (!binary(1, cond, next_prec)) return false;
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
  ExprNode& n = add(ExprKind::kTernary, node(cond).first);
  const ExprNode &c = node(cond), &va = node(a), &vb = node(b);
  n.a = cond;
  n.b = a;
  n.c = b;
  n.last = vb.last;
  n.known = c.known && va.known && vb.known;
  // The result has the type both branches take.
  bool u, l;
  common_type(va.value, vb.value, u, l);
  n.value = make(c.value.value ? va.value.value : vb.value.value, u, l);
  out = finish(n);
  return true;
}

}  // namespace

bool parse_expression(const std::vector<Token>& tokens, Expr& expr,
                      std::string& error, const SizeofType* sizeof_type,
                      IntModel model) {
  const size_t size = tokens.size();
  expr.nodes.clear();
  // A node takes a token at least: room for all of them at once, not a
  // vector grown and copied for a huge #if. A reused Expr has it already.
  if (expr.nodes.capacity() < size) expr.nodes.reserve(size);
  expr.root = -1;
  if (size == 0) {
    error = "empty expression";
    return false;
  }
  Parser p{tokens.data(), size, tokens, expr, sizeof_type, model, error};
  int root;
  // One token, the most common expression, is a primary or nothing.
  const bool ok = size == 1 && tokens[0].word != Word::kSizeof &&
                          tokens[0].kind != TokenKind::kPunct
                      ? p.primary(root)
                      : p.ternary(root);
  if (!ok) {
    if (!p.failed) error = "not a constant expression";
    return false;
  }
  if (p.pos != size) {
    error = "unexpected '" + std::string(tokens[p.pos].text) + "'";
    return false;
  }
  expr.root = root;
  return true;
}

bool parse_integer_literal(std::string_view text, uint64_t& value,
                           bool* is_unsigned, bool* is_long, bool* is_decimal) {
  bool u, l, decimal;
  if (!read_integer_literal(text, value, u, l, decimal)) return false;
  if (is_unsigned) *is_unsigned = u || value > uint64_t(INT64_MAX);
  if (is_long) *is_long = l;
  if (is_decimal) *is_decimal = decimal;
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
