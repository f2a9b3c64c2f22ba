// Copyright 2026 The tovimar Authors.

#include "constants.h"

#include "char_class.h"
#include "write_pascal.h"

namespace {

// Turbo Pascal's longest string and its longint's range.
constexpr size_t kMaxStringBytes = 255;
// Both bounds are allowed values. They are 64 bits wide, so 4294967295 is compared as it is and
// does not wrap to -1.
constexpr int64_t kLongintMin = -2147483648LL;
constexpr int64_t kLongintMax = 2147483647LL;

}  // namespace

std::string pascal_string(const std::string& bytes) {
  std::string out;
  bool quoted_run = false;
  for (char c : bytes) {
    // Where char is signed, byte 0xff would otherwise be written as #-1 instead of #255.
    const unsigned char b = static_cast<unsigned char>(c);
    const bool printable = b >= 0x20 && b < 0x7f;
    // A quote is due just where the kind of byte changes, so this one opens or closes a run: "a",
    // NUL, "b" gives 'a'#0'b'.
    if (printable != quoted_run) {
      out += '\'';
      quoted_run = printable;
    }
    if (!printable) {
      out += '#' + std::to_string(b);
      continue;
    }
    if (c == '\'') out += '\'';
    out += c;
  }
  if (quoted_run) out += '\'';
  return out.empty() ? "''" : out;
}

std::string pascal_constants(const std::vector<HeaderConstant>& constants,
                             PascalDialect dialect,
                             std::unordered_set<std::string>& declared,
                             std::vector<std::string>& left_out) {
  std::string out;
  for (const HeaderConstant& c : constants) {
    const bool has_value =
        (c.kind == HeaderConstant::Kind::kInteger && c.value >= kLongintMin &&
         c.value <= kLongintMax) ||
        (c.kind == HeaderConstant::Kind::kString &&
         c.bytes.size() <= kMaxStringBytes);
    const std::string low = lower_case(c.name);
    // The insertion comes last, so a name refused for its value or spelling is not marked as
    // taken, and a later constant of that name can still be written.
    if (!has_value || is_pascal_reserved_word(c.name, dialect) ||
        is_pascal_type_name(low) || !declared.insert(low).second) {
      left_out.push_back(c.name);
      continue;
    }
    out += "\t" + c.name + " = " +
           (c.kind == HeaderConstant::Kind::kString ? pascal_string(c.bytes)
                                                    : std::to_string(c.value)) +
           ";\r\n";
  }
  return out;
}
