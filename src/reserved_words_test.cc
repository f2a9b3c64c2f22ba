// Copyright 2026 The tovimar Authors.

#include "reserved_words.h"

#include <gtest/gtest.h>

// Checks that listed words match in any case and near misses do not.
TEST(ReservedWords, ReservedWordsIgnoreCase) {
  for (const char* word : {"and", "asm", "array", "begin", "implementation",
                           "Type", "END", "xor", "shl", "string"})
    EXPECT_TRUE(is_pascal_reserved_word(word)) << word;
  // "a", "" and the 15-letter "implementations" fail the length check, "_type" the letter check;
  // the others reach the list.
  for (const char* word : {"port", "types", "integer", "word", "a", "",
                           "implementations", "_type", "ends"})
    EXPECT_FALSE(is_pascal_reserved_word(word)) << word;
}
