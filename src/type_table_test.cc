// Copyright 2026 The tovimar Authors.

#include "type_table.h"

#include <gtest/gtest.h>

// Checks both lookups by value: type names map by exact match or come back unchanged, and reserved
// words match in either case while near misses do not.
TEST(TypeTable, MapsEveryCTypeAndPassesOthersThrough) {
  EXPECT_EQ(pascal_type_for("int"), "integer");
  EXPECT_EQ(pascal_type_for("word"), "word");
  EXPECT_EQ(pascal_type_for("byte"), "byte");
  EXPECT_EQ(pascal_type_for("char"), "char");
  EXPECT_EQ(pascal_type_for("ulong"), "longint");
  EXPECT_EQ(pascal_type_for("long"), "longint");
  EXPECT_EQ(pascal_type_for("znnp"), "znnp");
  // Case-sensitive and whole.
  EXPECT_EQ(pascal_type_for("Int"), "Int");
  // A prefix of "int", so matching by prefix would wrongly give "integer".
  EXPECT_EQ(pascal_type_for("in"), "in");
  EXPECT_EQ(pascal_type_for("unsigned long"), "unsigned long");
  EXPECT_EQ(pascal_type_for(""), "");
}

TEST(TypeTable, ReservedWordsIgnoreCase) {
  // "implementation" has 14 letters, the longest length the early size check lets through.
  for (const char* word : {"and", "asm", "array", "begin", "implementation",
                           "Type", "END", "xor", "shl", "string"})
    EXPECT_TRUE(is_pascal_reserved_word(word)) << word;
  // "a", "" and the 15-letter "implementations" fail the length check, "_type" the letter check;
  // "types" and "ends" reach the list and match no word whole.
  for (const char* word : {"port", "types", "integer", "word", "a", "",
                           "implementations", "_type", "ends"})
    EXPECT_FALSE(is_pascal_reserved_word(word)) << word;
}
