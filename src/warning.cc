// Copyright 2026 The tovimar Authors.

#include "warning.h"

#define TOVIMAR_LAYOUT_LOST \
  "the record no longer matches the C layout from here on"
const std::string_view kNothingWrittenTail = "; nothing written";
const std::string_view kLayoutLostTail = "; " TOVIMAR_LAYOUT_LOST;
const std::string_view kNothingWrittenLayoutLostTail =
    "; nothing written, and " TOVIMAR_LAYOUT_LOST;
#undef TOVIMAR_LAYOUT_LOST

namespace {

constexpr size_t kQuoteLimit = 60;

bool starts_with(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() &&
         text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

bool breaks_layout(std::string_view text) {
  // #error and #warning end in the header's own words.
  if (starts_with(text, "#error ") || starts_with(text, "#warning "))
    return false;
  // "the record no longer matches the C layout", wherever it stands.
  const std::string_view lost =
      kLayoutLostTail.substr(2, kLayoutLostTail.rfind(" from here on") - 2);
  if (text.find(lost) != std::string_view::npos) return true;
  // A structure defined inside _cfg with no member name takes no room in
  // C either; every other member left out had room there.
  if (ends_with(text, kNothingWrittenTail))
    return !ends_with(text, " declares no member; nothing written");
  // The declarators after the fault are lost.
  if (ends_with(text, "the rest of the declaration is skipped")) return true;
  // A typedef of a table name whose C size is not the Pascal type's.
  if (ends_with(text, "; the record does not match")) return true;
  // Tokens of the header were dropped: whatever they declared is missing.
  return ends_with(text, "expansion cut") || ends_with(text, "too large; cut");
}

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
