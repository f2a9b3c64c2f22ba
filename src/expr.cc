// Copyright 2026 The tovimar Authors.

#include "expr.h"

#include <charconv>
#include <climits>

#include "char_class.h"

namespace {

constexpr int kMaxDepth = 256;

bool is_one_of(char c, std::string_view set) {
  return set.find(c) != std::string_view::npos;
}

// C's binary operators and their precedence, loosest first.
int binary_precedence(const Token& t) {
  if (t.kind != TokenKind::kPunct) return 0;
  static const struct {
    std::string_view op;
    int prec;
  } kOps[] = {{"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5},
              {"==", 6}, {"!=", 6}, {"<", 7},  {">", 7},  {"<=", 7},
              {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9},  {"-", 9},
              {"*", 10}, {"/", 10}, {"%", 10}};
  for (const auto& o : kOps)
    if (t.text == o.op) return o.prec;
  return 0;
}

// The value of a character literal such as 'A' or '\n'.
bool char_literal_value(std::string_view s, int64_t& value) {
  if (s.size() < 3 || s.front() != '\'' || s.back() != '\'') return false;
  s = s.substr(1, s.size() - 2);
  if (s[0] != '\\') {
    if (s.size() != 1) return false;
    value = static_cast<unsigned char>(s[0]);
    return true;
  }
  if (s.size() < 2) return false;
  const char e = s[1];
  static const std::string_view kSimple = "n\nt\tr\ra\ab\bf\fv\v\\\\''\"\"??";
  for (size_t i = 0; i + 1 < kSimple.size(); i += 2)
    if (kSimple[i] == e && s.size() == 2) {
      value = static_cast<unsigned char>(kSimple[i + 1]);
      return true;
    }
  int64_t v = 0;
  size_t i = 1;
  if (e == 'x') {
    if (s.size() < 3) return false;
    for (i = 2; i < s.size(); ++i) {
      const char c = s[i];
      int d = is_digit(c) ? c - '0'
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (d < 0 || v > 0xfff) return false;
      v = v * 16 + d;
    }
  } else {
    if (s.size() > 4) return false;
    for (; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '7') return false;
      v = v * 8 + (s[i] - '0');
    }
  }
  value = v & 0xff;
  return true;
}

struct Parser {
  const std::vector<Token>& tokens;
  Expr& expr;
  const SizeofType* sizeof_type;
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
    expr.nodes.push_back(std::move(node));
    return int(expr.nodes.size() - 1);
  }
  const ExprNode& node(int i) const { return expr.nodes[size_t(i)]; }

  bool primary(int& out);
  bool unary(int& out);
  bool binary(int min_prec, int& out);
  bool ternary(int& out);
};

CValue make(int64_t v, bool u) { return CValue{v, u}; }

bool apply_unary(const std::string& op, CValue a, CValue& r) {
  const uint64_t ua = uint64_t(a.value);
  if (op == "+") r = a;
  else if (op == "-") r = make(int64_t(0 - ua), a.is_unsigned);
  else if (op == "~") r = make(int64_t(~ua), a.is_unsigned);
  else r = make(a.value == 0, false);
  return true;
}

bool apply_binary(const std::string& op, CValue a, CValue b, CValue& r,
                  std::string& error) {
  const bool u = a.is_unsigned || b.is_unsigned;
  const uint64_t ua = uint64_t(a.value), ub = uint64_t(b.value);
  if (op == "&&") return r = make(a.value && b.value, false), true;
  if (op == "||") return r = make(a.value || b.value, false), true;
  if (op == "<<" || op == ">>") {
    // The result has the left operand's type.
    const bool out_of_range = b.value < 0 || b.value >= 64;
    if (op == "<<") {
      r = make(out_of_range ? 0 : int64_t(ua << b.value), a.is_unsigned);
    } else if (a.is_unsigned) {
      r = make(out_of_range ? 0 : int64_t(ua >> b.value), true);
    } else {
      r = make(out_of_range ? (a.value < 0 ? -1 : 0) : a.value >> b.value,
               false);
    }
    return true;
  }
  if (op == "*") return r = make(int64_t(ua * ub), u), true;
  if (op == "+") return r = make(int64_t(ua + ub), u), true;
  if (op == "-") return r = make(int64_t(ua - ub), u), true;
  if (op == "&") return r = make(int64_t(ua & ub), u), true;
  if (op == "|") return r = make(int64_t(ua | ub), u), true;
  if (op == "^") return r = make(int64_t(ua ^ ub), u), true;
  if (op == "/" || op == "%") {
    if (b.value == 0) {
      error = "division by zero";
      return false;
    }
    if (u) {
      r = make(int64_t(op == "/" ? ua / ub : ua % ub), true);
    } else if (a.value == INT64_MIN && b.value == -1) {
      r = make(op == "/" ? INT64_MIN : 0, false);
    } else {
      r = make(op == "/" ? a.value / b.value : a.value % b.value, false);
    }
    return true;
  }
  bool v;
  if (op == "==") v = ua == ub;
  else if (op == "!=") v = ua != ub;
  else if (u) {
    v = op == "<" ? ua < ub : op == ">" ? ua > ub : op == "<=" ? ua <= ub : ua >= ub;
  } else {
    v = op == "<"    ? a.value < b.value
        : op == ">"  ? a.value > b.value
        : op == "<=" ? a.value <= b.value
                     : a.value >= b.value;
  }
  r = make(v, false);
  return true;
}

bool Parser::primary(int& out) {
  const Token* t = peek();
  if (!t) return fail("expression ends too early");
  ExprNode n;
  n.first = pos;
  if (t->kind == TokenKind::kNumber) {
    uint64_t v;
    bool u;
    if (!parse_integer_literal(t->text, v, &u))
      return fail(t->text.find_first_of(".eEpP") != std::string::npos &&
                          t->text.find_first_of("xX") == std::string::npos
                      ? "'" + t->text + "' is not an integer"
                      : "'" + t->text + "' is not a valid C integer literal");
    n.kind = ExprKind::kNumber;
    n.value = make(int64_t(v), u);
    n.known = true;
    ++pos;
  } else if (t->kind == TokenKind::kChar) {
    int64_t v;
    if (!char_literal_value(t->text, v))
      return fail("character constant " + t->text + " is not supported");
    n.kind = ExprKind::kNumber;
    n.value = make(v, false);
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
    return fail("unexpected '" + t->text + "'");
  }
  n.last = pos;
  out = add(std::move(n));
  return true;
}

bool Parser::unary(int& out) {
  const Token* t = peek();
  if (!t) return fail("expression ends too early");
  if (t->word == Word::kSizeof) {
    ExprNode n;
    n.first = pos++;
    const Token* open = peek();
    if (!sizeof_type || !open || !is(*open, "("))
      return fail("only sizeof(type) is supported");
    // The type runs to the matching ')'.
    size_t end = pos + 1;
    for (int level = 1; end < tokens.size(); ++end) {
      if (is(tokens[end], "(")) ++level;
      if (is(tokens[end], ")") && --level == 0) break;
    }
    if (end >= tokens.size()) return fail("missing ')'");
    const long size = (*sizeof_type)(tokens, pos + 1, end);
    if (size < 0) return fail("only sizeof(type) of a type of known size is supported");
    pos = end + 1;
    n.kind = ExprKind::kSizeof;
    n.value = make(size, true);
    n.known = true;
    n.last = pos;
    out = add(std::move(n));
    return true;
  }
  if (t->kind == TokenKind::kPunct &&
      (t->text == "+" || t->text == "-" || t->text == "~" || t->text == "!")) {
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
    apply_unary(n.op, node(a).value, n.value);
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
    if (n.known && !apply_binary(n.op, node(lhs).value, node(rhs).value,
                                 n.value, error))
      return false;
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
  const CValue va = node(a).value, vb = node(b).value;
  const bool u = va.is_unsigned || vb.is_unsigned;
  n.value = node(cond).value.value ? make(va.value, u) : make(vb.value, u);
  out = add(std::move(n));
  return true;
}

// Writing Pascal. Levels: 3 a factor, 2 a term (* div mod and shl shr),
// 1 a simple expression (+ - or xor).
struct Written {
  std::string text;
  int level = 3;
  bool sign = false;  // a leading + or -: never an operand as it stands
  PascalShape shape = PascalShape::kOther;
};

struct Writer {
  const Expr& expr;
  const std::vector<Token>& tokens;
  const MacroName& macro_name;

  const ExprNode& node(int i) const { return expr.nodes[size_t(i)]; }
  std::string space_before(size_t token) const {
    return token < tokens.size() && tokens[token].space_before ? " " : "";
  }

  // The macro whose whole expansion, and nothing else, the node spans.
  const Macro* whole_macro(const ExprNode& n) const {
    if (n.first >= n.last) return nullptr;
    const Token& f = tokens[n.first];
    if (f.instance == 0 || f.macro == nullptr) return nullptr;
    for (size_t i = n.first; i < n.last; ++i)
      if (tokens[i].instance != f.instance) return nullptr;
    if (n.first > 0 && tokens[n.first - 1].instance == f.instance)
      return nullptr;
    if (n.last < tokens.size() && tokens[n.last].instance == f.instance)
      return nullptr;
    return f.macro;
  }

  static Written value_of(const CValue& v) {
    Written w;
    char digits[24];
    auto r = v.is_unsigned
                 ? std::to_chars(digits, digits + sizeof digits, uint64_t(v.value))
                 : std::to_chars(digits, digits + sizeof digits, v.value);
    w.text.assign(digits, r.ptr);
    w.sign = w.text[0] == '-';
    w.shape = w.sign ? PascalShape::kOther : PascalShape::kNumber;
    return w;
  }

  static std::string operand(const Written& w, int min_level) {
    if (w.sign || w.level < min_level) return "(" + w.text + ")";
    return w.text;
  }

  // `depth` is the node's distance from the root: a long chain such as
  // 1+1+...+1 is a tree as deep as it is long, and below kMaxDepth each
  // part is written as its value.
  bool write(int i, Written& out, int depth = 0) {
    const ExprNode& n = node(i);
    if (depth >= kMaxDepth) {
      if (!n.known) return false;
      out = value_of(n.value);
      return true;
    }
    if (const Macro* m = whole_macro(n)) {
      std::string name = macro_name(*m);
      if (!name.empty()) {
        out.text = std::move(name);
        out.shape = PascalShape::kName;
        return true;
      }
    }
    switch (n.kind) {
      case ExprKind::kNumber:
      case ExprKind::kSizeof:
        out = value_of(n.value);
        return true;
      case ExprKind::kName:
        out.text = n.op;
        out.shape = PascalShape::kName;
        return true;
      case ExprKind::kParen: {
        Written inner;
        if (!write(n.a, inner, depth + 1)) return false;
        out.text = "(" + space_before(node(n.a).first) + inner.text +
                   space_before(n.last - 1) + ")";
        return true;
      }
      case ExprKind::kUnary: {
        if (n.op == "!") break;
        Written a;
        if (!write(n.a, a, depth + 1)) return false;
        if (n.op == "~") {
          out.text = "not " + operand(a, 3);
        } else {
          out.text = n.op + space_before(node(n.a).first) + operand(a, 3);
          out.sign = true;
        }
        return true;
      }
      case ExprKind::kBinary: {
        static const struct {
          std::string_view c, pas;
          int level;
        } kOps[] = {{"*", "*", 2},     {"/", "div", 2},  {"%", "mod", 2},
                    {"<<", "shl", 2},  {">>", "shr", 2}, {"&", "and", 2},
                    {"+", "+", 1},     {"-", "-", 1},    {"|", "or", 1},
                    {"^", "xor", 1}};
        const std::string_view* pas = nullptr;
        int level = 0;
        for (const auto& o : kOps)
          if (o.c == n.op) {
            pas = &o.pas;
            level = o.level;
          }
        if (!pas) break;
        Written a, b;
        if (!write(n.a, a, depth + 1) || !write(n.b, b, depth + 1))
          return false;
        const bool word = is_ident_start((*pas)[0]);
        out.text = operand(a, level);
        out.text += word ? " " : space_before(n.op_token);
        out.text += *pas;
        out.text += word ? " " : space_before(node(n.b).first);
        out.text += operand(b, level + 1);
        out.level = level;
        return true;
      }
      case ExprKind::kTernary:
        break;
    }
    // Pascal has no such operator: the part is written as its value.
    if (!n.known) return false;
    out = value_of(n.value);
    return true;
  }
};

}  // namespace

bool parse_expression(const std::vector<Token>& tokens, Expr& expr,
                      std::string& error, const SizeofType* sizeof_type) {
  expr.nodes.clear();
  expr.root = -1;
  if (tokens.empty()) {
    error = "empty expression";
    return false;
  }
  Parser p{tokens, expr, sizeof_type, 0, 0, std::string()};
  int root;
  if (!p.ternary(root)) {
    error = p.error.empty() ? "not a constant expression" : p.error;
    return false;
  }
  if (p.pos != tokens.size()) {
    error = "unexpected '" + tokens[p.pos].text + "'";
    return false;
  }
  expr.root = root;
  return true;
}

bool write_pascal_expression(const Expr& expr, const std::vector<Token>& tokens,
                             const MacroName& macro_name, std::string& text,
                             PascalShape& shape) {
  if (expr.root < 0) return false;
  Writer w{expr, tokens, macro_name};
  Written out;
  if (!w.write(expr.root, out)) return false;
  text = std::move(out.text);
  shape = out.shape;
  return true;
}

bool parse_integer_literal(std::string_view text, uint64_t& value,
                           bool* is_unsigned) {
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
  uint64_t v = 0;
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
  if (is_unsigned)
    *is_unsigned = suffix.find('u') != std::string::npos || v > uint64_t(INT64_MAX);
  return true;
}
