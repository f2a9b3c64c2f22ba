// Copyright 2026 The tovimar Authors.
// The Pascal reserved words.

#ifndef TOVIMAR_RESERVED_WORDS_H_
#define TOVIMAR_RESERVED_WORDS_H_

#include <string_view>

/// Returns true when `name` is a Turbo Pascal 7 reserved word, compared
/// without regard to case.
bool is_pascal_reserved_word(std::string_view name);

#endif  // TOVIMAR_RESERVED_WORDS_H_
