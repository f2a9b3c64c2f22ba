// Copyright 2026 The tovimar Authors.
// What the reader of declarations tells the side that writes them, as it
// reads: the members' names and types, counts that are more than a
// number, typedefs of the table's names; and what it hands on once read:
// the names given to records, the enumerators.

#ifndef TOVIMAR_DECLARATION_LISTENER_H_
#define TOVIMAR_DECLARATION_LISTENER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expr.h"
#include "tokenize.h"
#include "type.h"

/// Told of what the parser reads beyond the layout, as it reads it, by the
/// side that writes the declarations: the members' names, array counts
/// that are more than a number, typedefs of the table's names.
class DeclarationListener {
 public:
  virtual ~DeclarationListener() = default;
  /// A member named `name` is declared at `at`.
  virtual void member_declared(const Token& at, std::string_view name) = 0;
  /// The member `name` declared at `at` is of type `type`, or of arrays of
  /// it; told before the member is laid out.
  virtual void member_type(const Token& at, std::string_view name,
                           const Type& type) = 0;
  /// The anonymous union or structure `type` at `at` is laid out as the
  /// field `name`.
  /// The name the writer gives the member C leaves unnamed, a union when
  /// `is_union`, else a structure, numbered `ordinal` among those of its
  /// kind in its record; the warnings about it name it so.
  virtual std::string unnamed_member_name(bool is_union, int ordinal) const = 0;
  virtual void anonymous_member(const Token& at, const std::string& name,
                                const Type& type) = 0;
  /// The array count `expr`, read from `tokens` at `at` for member
  /// `member`, names a macro or has no known value; `count` is its value,
  /// -1 when not known. Returns false when the count cannot be written;
  /// else sets `spelling`: 0 to write it as its number, else a number of
  /// the listener's own for how it is written.
  virtual bool array_count(const Expr& expr, const std::vector<Token>& tokens,
                           const Token& at, const std::string& member,
                           long count, uint32_t& spelling) = 0;
  /// The typedef `name` at `at`, one of the table's names, gives it `type`,
  /// of another size than the table's type `table`.
  virtual void table_name_resized(const Token& at, const std::string& name,
                                  const Type& type, const Type& table) = 0;
};

/// An enumerator of an enum the header defines, with C's value.
struct Enumerator {
  std::string name;
  int64_t value = 0;
  bool known = false;  ///< its value is a constant the parser could work out
  uint32_t file = 0;   ///< where it is declared
  long line = 0;
};

/// A name given to a struct or union, and where.
struct RecordName {
  std::string name;
  TypeRef type;
  bool is_tag = false;  ///< the tag of its body, else a typedef name
  uint32_t file = 0;    ///< where it is given
  long line = 0;
};

#endif  // TOVIMAR_DECLARATION_LISTENER_H_
