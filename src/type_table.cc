// Copyright 2026 The tovimar Authors.

#include "type_table.h"

#include <cstddef>

#include "char_class.h"

namespace {

struct TypeName {
  std::string_view c;
  std::string_view pas;
};

// Slot order matters only for reading: every C name is distinct. "ulong"
// maps to the signed longint because the Pascal side has no unsigned 32-bit
// type; "znnp" keeps its name because the unit head declares it.
constexpr TypeName kTypeTable[] = {
    {"int", "integer"}, {"word", "word"},     {"byte", "byte"},
    {"char", "char"},   {"ulong", "longint"}, {"long", "longint"},
    {"znnp", "znnp"},
};

// Turbo Pascal 7 reserved words, lower case.
constexpr std::string_view kReservedWords[] = {
    "and",       "asm",         "array",     "begin",     "case",
    "const",     "constructor", "destructor", "div",      "do",
    "downto",    "else",        "end",       "exports",   "file",
    "for",       "function",    "goto",      "if",        "implementation",
    "in",        "inherited",   "inline",    "interface", "label",
    "library",   "mod",         "nil",       "not",       "object",
    "of",        "or",          "packed",    "procedure", "program",
    "record",    "repeat",      "set",       "shl",       "shr",
    "string",    "then",        "to",        "type",      "unit",
    "until",     "uses",        "var",       "while",     "with",
    "xor",
};

bool equal_ignoring_case(std::string_view a, std::string_view lower_b) {
  if (a.size() != lower_b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (to_lower(a[i]) != lower_b[i]) return false;
  return true;
}

}  // namespace

std::string_view pascal_type_for(std::string_view c_type) {
  for (const TypeName& t : kTypeTable)
    if (t.c == c_type) return t.pas;
  return c_type;
}

bool is_pascal_reserved_word(std::string_view name) {
  // Reserved words are 2 to 14 letters; names with a digit or '_' (most
  // field names) are turned away before the list is searched.
  if (name.size() < 2 || name.size() > 14) return false;
  for (char c : name)
    if (!(char_class(c) & kLetter)) return false;
  for (std::string_view word : kReservedWords)
    if (equal_ignoring_case(name, word)) return true;
  return false;
}
