// Copyright 2026 The tovimar Authors.
// C integer constant expressions: parsed from tokens, evaluated by C's
// rules, and written back as Pascal constant expressions.

#ifndef TOVIMAR_EXPR_H_
#define TOVIMAR_EXPR_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tokenize.h"

/// A value of a C integer constant expression: 64 bits, signed or not.
struct CValue {
  int64_t value = 0;
  bool is_unsigned = false;
};

/// What an expression node is.
enum class ExprKind : uint8_t {
  kNumber,   ///< integer or character literal
  kName,     ///< identifier that no macro replaced
  kSizeof,   ///< sizeof(type)
  kUnary,    ///< + - ~ !
  kBinary,   ///< * / % + - << >> < > <= >= == != & ^ | && ||
  kTernary,  ///< a ? b : c
  kParen,    ///< ( a )
};

/// One node of a parsed expression.
struct ExprNode {
  ExprKind kind = ExprKind::kNumber;
  std::string op;         ///< operator, or the identifier of a name
  int a = -1, b = -1, c = -1;  ///< operand nodes
  size_t first = 0;       ///< its first token
  size_t last = 0;        ///< one past its last token
  size_t op_token = 0;    ///< the operator's token, for its spacing
  CValue value;           ///< its value, when `known`
  bool known = false;     ///< no name without a value stands under it
};

/// A parsed expression: nodes, the root last.
struct Expr {
  std::vector<ExprNode> nodes;
  int root = -1;
};

/// Gives the size in bytes of the type named by tokens [first, last), or
/// -1 when they name no type of known size.
using SizeofType = std::function<long(const std::vector<Token>& tokens,
                                      size_t first, size_t last)>;

/// Parses all of `tokens` as one C constant expression and evaluates it.
/// `sizeof_type`, when given, allows sizeof(type). Returns false with the
/// reason in `error` when it is no such expression, nests too deeply or
/// divides by zero.
bool parse_expression(const std::vector<Token>& tokens, Expr& expr,
                      std::string& error,
                      const SizeofType* sizeof_type = nullptr);

/// Parses `text` as a C integer literal (decimal, 0x hex or leading-0 octal,
/// optional u/l suffixes). Returns false when it is not one or does not fit
/// in 64 bits; `is_unsigned` tells whether C gives it an unsigned type.
bool parse_integer_literal(std::string_view text, uint64_t& value,
                           bool* is_unsigned = nullptr);

/// How a Pascal expression reads at its top.
enum class PascalShape : uint8_t {
  kNumber,  ///< one decimal number
  kName,    ///< one identifier
  kOther,   ///< anything else
};

/// Gives the name to write for a whole macro expansion, or "" to write
/// the expansion itself.
using MacroName = std::function<std::string(const Macro& macro)>;

/// Writes the expression as Pascal: literals in decimal, C operators as
/// Pascal's (div mod shl shr and or xor not), parentheses where Pascal's
/// precedence differs, the source's spacing, and each whole macro
/// expansion as the name `macro_name` gives. A part that Pascal cannot
/// express is written as its value. Returns false when that value is not
/// known.
bool write_pascal_expression(const Expr& expr, const std::vector<Token>& tokens,
                             const MacroName& macro_name, std::string& text,
                             PascalShape& shape);

#endif  // TOVIMAR_EXPR_H_
