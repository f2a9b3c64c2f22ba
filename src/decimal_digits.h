// Copyright 2026 The tovimar Authors.
// Decimal numbers written two digits at a time from a table of pairs, for
// the unit's field lines and the line numbers of warnings, where a
// division by ten for each digit would cost more.

#ifndef TOVIMAR_DECIMAL_DIGITS_H_
#define TOVIMAR_DECIMAL_DIGITS_H_

#include <cstddef>
#include <cstring>

/// The two digits of each number below 100, "00" to "99".
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324"
    "25262728293031323334353637383940414243444546474849"
    "50515253545556575859606162636465666768697071727374"
    "75767778798081828384858687888990919293949596979899";

/// Room for the digits of any unsigned long.
constexpr size_t kDecimalRoom = 20;

/// Puts the decimal digits of `value` at `p`, which has kDecimalRoom bytes
/// of room, and returns their end; the bytes of the room after it are
/// left to what follows. The digits are made from the last on in room of
/// their own and copied in one piece of fixed size.
inline char* put_decimal(char* p, unsigned long value) {
  // The digits end at the middle, so that the copy reads within.
  char digits[2 * kDecimalRoom];
  char* const end = digits + kDecimalRoom;
  char* first = end;
  for (; value >= 100; value /= 100) {
    first -= 2;
    std::memcpy(first, kDigitPairs + 2 * (value % 100), 2);
  }
  if (value >= 10) {
    first -= 2;
    std::memcpy(first, kDigitPairs + 2 * value, 2);
  } else {
    *--first = char('0' + value);
  }
  std::memcpy(p, first, kDecimalRoom);
  return p + (end - first);
}

#endif  // TOVIMAR_DECIMAL_DIGITS_H_
