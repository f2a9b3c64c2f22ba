// Copyright 2026 The tovimar Authors.

#include "warning.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

void WarningSink::put_whole(const WarningView& w) const {
  if (!whole_) return;
  made_.line = w.line;
  made_.text.assign(w.text.data(), w.text.size());
  made_.file.assign(w.file.data(), w.file.size());
  made_.kind = w.kind;
  whole_(made_);
}

namespace {

constexpr size_t kQuoteLimit = 60;

constexpr char kHex[] = "0123456789abcdef";

// True when the byte `u` is shown as it is in a warning: not a control
// byte, and below 0x7f unless `keep_high`.
inline bool shown_as_is(unsigned char u, bool keep_high) {
  return u >= 0x20 && (u < 0x7f || (keep_high && u > 0x7f));
}

// Writes `text` at `at`, each byte not shown as it is (see append_escaped)
// as a \xNN escape; `at` has room for four bytes a byte of `text`. Returns
// the end of what it wrote.
char* put_escaped_at(char* at, std::string_view text, bool keep_high) {
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (shown_as_is(u, keep_high)) {
      *at++ = c;
      continue;
    }
    at[0] = '\\';
    at[1] = 'x';
    at[2] = kHex[u >> 4];
    at[3] = kHex[u & 15];
    at += 4;
  }
  return at;
}

}  // namespace

void append_escaped(std::string& out, std::string_view text, bool keep_high) {
  // The bytes before the first to escape, most often all, go as they are.
  size_t plain = 0;
  while (plain < text.size() &&
         shown_as_is(static_cast<unsigned char>(text[plain]), keep_high))
    ++plain;
  out.append(text.data(), plain);
  text.remove_prefix(plain);
  if (text.empty()) return;
  const size_t before = out.size();
  out.resize(before + 4 * text.size());
  char* const end = put_escaped_at(out.data() + before, text, keep_high);
  out.resize(size_t(end - out.data()));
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

void WarningText::grow(size_t n) {
  room_.resize(std::max(2 * room_.size(), size_ + std::max<size_t>(n, 128)));
}

namespace {

// True when every byte of the 8 in `x` is printable ASCII, 0x20 to 0x7e.
// A byte outside sets its high bit in `below` or `above`; a borrow or carry
// out of such a byte may set the bit of the one after it as well, which
// only sends the text the slower way.
inline bool all_printable(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  const uint64_t below = x - kOnes * 0x20;
  const uint64_t above = x + kOnes;
  return ((below | above | x) & kHighs) == 0;
}

}  // namespace

void WarningText::put_escaped(std::string_view text, bool keep_high) {
  // Mostly every byte is printable ASCII, looked at and copied 8 at a
  // time, and fewer than 8 at the end by loads that overlap, into room
  // for the worst case, every byte an escape of four.
  const size_t n = text.size();
  const char* const from = text.data();
  char* const to = room_for(4 * n);
  size_t plain = 0;
  for (; n - plain >= 8; plain += 8) {
    uint64_t x;
    std::memcpy(&x, from + plain, 8);
    if (!all_printable(x)) break;
    std::memcpy(to + plain, &x, 8);
  }
  if (const size_t rest = n - plain; rest != 0 && rest < 8) {
    uint64_t x;
    if (n >= 8) {
      std::memcpy(&x, from + n - 8, 8);
      if (all_printable(x)) {
        std::memcpy(to + n - 8, &x, 8);
        plain = n;
      }
    } else if (n >= 4) {
      uint32_t first, last;
      std::memcpy(&first, from, 4);
      std::memcpy(&last, from + n - 4, 4);
      if (all_printable(first | uint64_t(last) << 32)) {
        std::memcpy(to, &first, 4);
        std::memcpy(to + n - 4, &last, 4);
        plain = n;
      }
    }
  }
  for (; plain != n && static_cast<unsigned char>(from[plain]) - 0x20u < 0x5fu;
       ++plain)
    to[plain] = from[plain];
  // From the first byte that may need an escape on, byte by byte.
  char* const end =
      plain == n ? to + n
                 : put_escaped_at(to + plain, text.substr(plain), keep_high);
  size_ += size_t(end - to);
}

WarningText& WarningText::put_quoted(std::string_view text) {
  const bool cut = text.size() > kQuoteLimit;
  if (cut) text = text.substr(0, kQuoteLimit);
  // Room for the quotes too, made once.
  *room_for(4 * text.size() + 5) = '\'';
  ++size_;
  put_escaped(text, false);
  char* const at = room_.data() + size_;
  if (!cut) {
    *at = '\'';
    ++size_;
    return *this;
  }
  std::memcpy(at, "...'", 4);
  size_ += 4;
  return *this;
}

WarningText& WarningText::put_shown(std::string_view text) {
  put_escaped(text, true);
  return *this;
}
