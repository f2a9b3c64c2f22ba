// Copyright 2026 The tovimar Authors.
// The header's own constants as Pascal constants, for --constants: every
// object-like macro whose body has a value, and every enumerator.

#ifndef TOVIMAR_CONSTANTS_H_
#define TOVIMAR_CONSTANTS_H_

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "write_pascal.h"

/// A constant of the header, with what the C side makes of it.
struct HeaderConstant {
  enum class Kind : uint8_t {
    kInteger,  ///< an integer constant expression, `value` its value
    kString,   ///< a string literal, `bytes` its bytes without the NUL
    kNone,     ///< anything else: no constant
  };
  std::string name;
  Kind kind = Kind::kNone;
  int64_t value = 0;
  std::string bytes;
};

/// The const section's lines, "\tNAME = VALUE;" each, for the constants
/// Pascal can declare, in order: an integer that longint holds, a string
/// of at most 255 bytes, under a name that is no reserved word of
/// `dialect` and that
/// `declared` (lower case: the unit's names, its types', the constants it
/// has) does not hold already. Each name written is added to `declared`;
/// the others are appended to `left_out`.
std::string pascal_constants(const std::vector<HeaderConstant>& constants,
                             PascalDialect dialect,
                             std::unordered_set<std::string>& declared,
                             std::vector<std::string>& left_out);

/// `bytes` as a Pascal string constant: printable runs quoted, each other
/// byte as #N ('' for none).
std::string pascal_string(const std::string& bytes);

#endif  // TOVIMAR_CONSTANTS_H_
