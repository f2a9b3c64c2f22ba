// Copyright 2026 The tovimar Authors.

#include "warning.h"

namespace {

constexpr size_t kQuoteLimit = 60;

}  // namespace

std::string quoted(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string q = "'";
  const bool cut = text.size() > kQuoteLimit;
  if (cut) text = text.substr(0, kQuoteLimit);
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f) {
      q += c;
    } else {
      q += "\\x";
      q += kHex[u >> 4];
      q += kHex[u & 15];
    }
  }
  if (cut) q += "...";
  return q + "'";
}
