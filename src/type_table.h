// Copyright 2026 The tovimar Authors.
// The fixed C-to-Pascal type-name table and the Pascal reserved words.

#ifndef TOVIMAR_TYPE_TABLE_H_
#define TOVIMAR_TYPE_TABLE_H_

#include <string_view>

/// Returns the Pascal type name for the C type text `c_type`, or `c_type`
/// itself when the table does not hold it (unknown types pass through).
std::string_view pascal_type_for(std::string_view c_type);

/// Returns true when `name` is a Turbo Pascal 7 reserved word, compared
/// without regard to case.
bool is_pascal_reserved_word(std::string_view name);

#endif  // TOVIMAR_TYPE_TABLE_H_
