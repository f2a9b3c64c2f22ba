// Copyright 2026 The tovimar Authors.
// A copy of a few bytes, such as a name, made without a call: the name of
// a member is copied where it is read and again where its field line is
// put.

#ifndef TOVIMAR_SHORT_COPY_H_
#define TOVIMAR_SHORT_COPY_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

/// The most bytes copy_short copies.
constexpr size_t kShortCopy = 32;

/// The `n` bytes at `from`, `n` at least the size of Word, moved to `to`
/// as two Words that may overlap: one from the start, one up to the end.
template <class Word>
[[gnu::always_inline]] inline void move_two(char* to, const char* from,
                                            size_t n) {
  Word first, last;
  std::memcpy(&first, from, sizeof first);
  std::memcpy(&last, from + n - sizeof last, sizeof last);
  std::memcpy(to, &first, sizeof first);
  std::memcpy(to + n - sizeof last, &last, sizeof last);
}

/// Copies the `n` bytes at `from` to `to`, `n` at most kShortCopy: by two
/// moves of a fixed size that may overlap, neither reading past the last
/// byte, with no call.
[[gnu::always_inline]] inline void copy_short(char* to, const char* from,
                                              size_t n) {
  struct Half {
    uint64_t a, b;
  };
  if (n >= 16)
    move_two<Half>(to, from, n);
  else if (n >= 8)
    move_two<uint64_t>(to, from, n);
  else if (n >= 4)
    move_two<uint32_t>(to, from, n);
  else if (n >= 2)
    move_two<uint16_t>(to, from, n);
  else if (n == 1)
    to[0] = from[0];
}

#endif  // TOVIMAR_SHORT_COPY_H_
