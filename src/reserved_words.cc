// Copyright 2026 The tovimar Authors.

#include "reserved_words.h"

#include <cstddef>

#include "char_class.h"

namespace {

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
