// Copyright 2026 The tovimar Authors.
// Classes of the characters of C source text, by table lookup.

#ifndef TOVIMAR_CHAR_CLASS_H_
#define TOVIMAR_CHAR_CLASS_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

/// Bits of a character's class.
enum CharClassBits : uint8_t {
  kSpace = 1,       ///< blank, tab, vertical tab, form feed, CR, LF
  kIdentStart = 2,  ///< letter or '_'
  kDigit = 4,       ///< '0' to '9'
  kBlank = 8,       ///< blank, tab, vertical tab, form feed: white space a
                    ///< line of text holds, unlike CR and LF
  kLetter = 16,     ///< letter (also kIdentStart)
  kLonePunct = 32,  ///< a punctuator that never starts a longer one, such
                    ///< as ';' or '['
};

/// Builds the class bits of every byte value.
constexpr std::array<uint8_t, 256> make_char_classes() {
  std::array<uint8_t, 256> bits{};
  for (int c : {' ', '\t', '\v', '\f'}) bits[size_t(c)] = kSpace | kBlank;
  for (int c : {'\r', '\n'}) bits[size_t(c)] = kSpace;
  for (int c = 'a'; c <= 'z'; ++c) bits[size_t(c)] = kIdentStart | kLetter;
  for (int c = 'A'; c <= 'Z'; ++c) bits[size_t(c)] = kIdentStart | kLetter;
  bits['_'] = kIdentStart;
  for (int c = '0'; c <= '9'; ++c) bits[size_t(c)] = kDigit;
  for (char c : {'{', '}', '[', ']', '(', ')', ';', ',', ':', '?', '~'})
    bits[static_cast<unsigned char>(c)] = kLonePunct;
  return bits;
}

/// The class bits of every byte value.
inline constexpr std::array<uint8_t, 256> kCharClass = make_char_classes();

/// Returns the class bits of `c`.
inline uint8_t char_class(char c) { return kCharClass[static_cast<uint8_t>(c)]; }

/// Returns true for white space.
inline bool is_space(char c) { return char_class(c) & kSpace; }

/// Returns true for white space other than CR and LF, which end a line.
inline bool is_blank(char c) { return char_class(c) & kBlank; }

/// Returns true for a decimal digit.
inline bool is_digit(char c) { return char_class(c) & kDigit; }

/// The value of the hexadecimal digit `c` (either case), or -1.
inline int hex_digit_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// Returns true for a letter or '_'.
inline bool is_ident_start(char c) { return char_class(c) & kIdentStart; }

/// Returns true for a letter, digit or '_'.
inline bool is_ident_char(char c) {
  return char_class(c) & (kIdentStart | kDigit);
}

/// Returns `c` in lower case when it is an ASCII capital.
inline char to_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

/// Returns `s` with its ASCII capitals in lower case.
inline std::string lower_case(std::string_view s) {
  std::string l(s);
  for (char& c : l) c = to_lower(c);
  return l;
}

#endif  // TOVIMAR_CHAR_CLASS_H_
