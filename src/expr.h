// Copyright 2026 The tovimar Authors.
// C integer constant expressions: parsed from tokens and evaluated by the
// 16-bit compiler's rules, each node with its value and whether that is
// the whole number its operator gives.

#ifndef TOVIMAR_EXPR_H_
#define TOVIMAR_EXPR_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tokenize.h"

/// How wide C's integers are where an expression is evaluated.
enum class IntModel : uint8_t {
  kCompiler,      ///< the 16-bit compiler: int and unsigned 16 bits, long 32
  kPreprocessor,  ///< #if: every integer is long or unsigned long, 32 bits
};

/// A value of a C integer constant expression, in the range of its type:
/// int, unsigned, long or unsigned long.
struct CValue {
  int64_t value = 0;
  bool is_unsigned = false;
  bool is_long = false;  ///< long or unsigned long (32 bits), else 16 bits
};

/// What an expression node is.
enum class ExprKind : uint8_t {
  kNumber,   ///< integer or character literal
  kName,     ///< identifier that no macro replaced
  kSizeof,   ///< sizeof(type) or sizeof of a string literal
  kCast,     ///< (type) a
  kUnary,    ///< + - ~ !
  kBinary,   ///< * / % + - << >> < > <= >= == != & ^ | && ||
  kTernary,  ///< a ? b : c
  kParen,    ///< ( a )
};

/// One node of a parsed expression.
struct ExprNode {
  ExprKind kind = ExprKind::kNumber;
  /// The operator, or the identifier of a name: a view into its token's
  /// text.
  std::string_view op;
  int a = -1, b = -1, c = -1;  ///< operand nodes
  size_t first = 0;       ///< its first token
  size_t last = 0;        ///< one past its last token
  size_t op_token = 0;    ///< the operator's token, for its spacing
  CValue value;           ///< its value, when `known`
  bool known = false;     ///< no name without a value stands under it
  /// A signed result out of its type's range: `value` is the wrapped one
  /// the 16-bit compiler uses.
  bool overflow = false;
  /// The operator gives the value it gives on its operands' values taken
  /// as whole numbers: false after an unsigned wrap-around, a negative
  /// number made unsigned, ~ of an unsigned number, a shift by a count
  /// outside its bits or an overflow.
  bool exact = true;
};

/// A parsed expression: nodes, the root last.
struct Expr {
  std::vector<ExprNode> nodes;
  int root = -1;
};

/// A type named inside an expression, for sizeof(type) and casts.
struct NamedType {
  long size = -1;            ///< bytes, -1 when the tokens name no such type
  bool is_integer = false;   ///< a cast to it converts the value
  bool is_unsigned = false;  ///< an unsigned integer type
};

/// Gives the type named by tokens [first, last); its size is -1 when they
/// name no type of known size.
using SizeofType = std::function<NamedType(const std::vector<Token>& tokens,
                                           size_t first, size_t last)>;

/// Parses all of `tokens` as one C constant expression and evaluates it
/// with the integers of `model`. `sizeof_type`, when given, allows
/// sizeof(type) and casts. Returns false with the reason in `error` when it
/// is no such expression, nests too deeply or divides by zero.
bool parse_expression(const std::vector<Token>& tokens, Expr& expr,
                      std::string& error,
                      const SizeofType* sizeof_type = nullptr,
                      IntModel model = IntModel::kCompiler);

/// The value of `text` when it is a decimal number of digits alone, 0 or
/// with no 0 first, of at most `most_digits` digits (18 at most); else -1.
/// Such a number is read without the literal's general reader: most
/// counts, widths and conditions are one.
inline long plain_decimal(std::string_view text, size_t most_digits) {
  const size_t n = text.size();
  if (n == 0 || n > most_digits) return -1;
  const unsigned first = unsigned(text[0]) - '0';
  if (first > 9 || (first == 0 && n > 1)) return -1;
  long v = long(first);
  for (size_t i = 1; i < n; ++i) {
    const unsigned digit = unsigned(text[i]) - '0';
    if (digit > 9) return -1;
    v = v * 10 + long(digit);
  }
  return v;
}

/// Parses `text` as a C integer literal (decimal, 0x hex or leading-0 octal,
/// optional u/l suffixes). Returns false when it is not one or does not fit
/// in 64 bits; `is_unsigned` tells whether it has a u suffix or needs 64
/// bits, `is_long` whether it has an l suffix, `is_decimal` whether it is
/// written in decimal.
bool parse_integer_literal(std::string_view text, uint64_t& value,
                           bool* is_unsigned = nullptr, bool* is_long = nullptr,
                           bool* is_decimal = nullptr);

/// The number of bytes of the string literal `text` (quotes included) with
/// its escapes decoded, without the terminating NUL; false when an escape
/// is not valid.
bool string_literal_bytes(std::string_view text, long& bytes);

/// Appends the bytes of the string literal `text` (quotes included), its
/// escapes decoded, to `out`; false when an escape is not valid.
bool string_literal_text(std::string_view text, std::string& out);

#endif  // TOVIMAR_EXPR_H_
