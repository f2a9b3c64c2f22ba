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
  const auto shown_as_is = [keep_high](unsigned char u) {
    return u >= 0x20 && (u < 0x7f || (keep_high && u > 0x7f));
  };
  // Runs of bytes shown as they are go in whole.
  size_t i = 0;
  while (i < text.size()) {
    size_t end = i;
    while (end < text.size() && shown_as_is(static_cast<unsigned char>(text[end])))
      ++end;
    out.append(text.data() + i, end - i);
    if (end == text.size()) break;
    const unsigned char u = static_cast<unsigned char>(text[end]);
    const char escape[4] = {'\\', 'x', kHex[u >> 4], kHex[u & 15]};
    out.append(escape, 4);
    i = end + 1;
  }
}

void append_quoted(std::string& out, std::string_view text) {
  const bool cut = text.size() > kQuoteLimit;
  out += '\'';
  append_escaped(out, cut ? text.substr(0, kQuoteLimit) : text, false);
  if (cut) out += "...";
  out += '\'';
}

std::string quoted(std::string_view text) {
  std::string q;
  append_quoted(q, text);
  return q;
}
