// Copyright 2026 The tovimar Authors.

#include "warning.h"

#define TOVIMAR_LAYOUT_LOST \
  "the record no longer matches the C layout from here on"
const WarningTail kNothingWrittenTail = {"; nothing written",
                                         WarningKind::kNothingWritten};
const WarningTail kNothingWrittenNoRoomTail = {"; nothing written",
                                               WarningKind::kNote};
const WarningTail kLayoutLostTail = {"; " TOVIMAR_LAYOUT_LOST,
                                     WarningKind::kLayoutLost};
const WarningTail kNothingWrittenLayoutLostTail = {
    "; nothing written, and " TOVIMAR_LAYOUT_LOST, WarningKind::kLayoutLost};
#undef TOVIMAR_LAYOUT_LOST

namespace {

constexpr size_t kQuoteLimit = 60;

}  // namespace

void append_escaped(std::string& out, std::string_view text, bool keep_high) {
  static const char kHex[] = "0123456789abcdef";
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && (u < 0x7f || (keep_high && u > 0x7f))) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
}

std::string quoted(std::string_view text) {
  std::string q = "'";
  const bool cut = text.size() > kQuoteLimit;
  append_escaped(q, cut ? text.substr(0, kQuoteLimit) : text, false);
  if (cut) q += "...";
  return q + "'";
}
