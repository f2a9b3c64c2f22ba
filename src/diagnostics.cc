// Copyright 2026 The tovimar Authors.

#include "diagnostics.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// The bytes of the 16 at `at` that are below 0x20, or 0x7f, as bits.
inline int control_bytes16(const char* at) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i below = _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(0x1f)), x);
  return _mm_movemask_epi8(_mm_or_si128(below, _mm_cmpeq_epi8(x, _mm_set1_epi8(0x7f))));
}
#endif

// True when `text` holds a byte below 0x20, or 0x7f: tested 16 or 8
// bytes at a time, as warnings are long and nearly always plain.
bool has_control_byte(std::string_view text) {
  size_t i = 0;
#if defined(__SSE2__)
  if (text.size() >= 16) {
    for (; i + 16 <= text.size(); i += 16)
      if (control_bytes16(text.data() + i)) return true;
    // The last 16, which overlap those already looked at.
    return i != text.size() && control_bytes16(text.data() + text.size() - 16);
  }
#endif
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t x;
    std::memcpy(&x, text.data() + i, 8);
    // Any byte below 0x20 sets its high bit in the first; any byte 0x7f,
    // a zero byte of the second's x ^ 0x7f..., in the second.
    const uint64_t below = (x - kOnes * 0x20) & ~x & kHighs;
    const uint64_t del = x ^ (kOnes * 0x7f);
    if (below | ((del - kOnes) & ~del & kHighs)) return true;
  }
  for (; i < text.size(); ++i) {
    const unsigned char u = static_cast<unsigned char>(text[i]);
    if (u < 0x20 || u == 0x7f) return true;
  }
  return false;
}

}  // namespace

void Diagnostics::add(uint32_t file, long line, std::string_view text,
                      WarningKind kind, Concern concern) {
  if (held_back(concern)) return hold(file, line, text, kind);
  // Text quoted from the header never carries control bytes out.
  if (!has_control_byte(text)) return give(file_name(file), line, text, kind);
  escaped_.clear();
  append_escaped(escaped_, text, true);
  give(file_name(file), line, escaped_, kind);
}

void Diagnostics::hold(uint32_t file, long line, std::string_view text,
                       WarningKind kind) {
  if (held_) held_->push_back(HeldWarning{file, line, std::string(text), kind});
}


template <class T>
T& Diagnostics::next_slot(std::vector<T>& slots, size_t& count) {
  if (count == slots.size()) slots.emplace_back();
  return slots[count++];
}

namespace {

// Sets `w` to the warning of the other arguments, in the room it has.
void set_warning(Warning& w, const std::string& file, long line,
                 std::string_view text, WarningKind kind) {
  w.line = line;
  w.text.assign(text.data(), text.size());
  // Most warnings are of the header, whose name is empty.
  if (!file.empty() || !w.file.empty()) w.file = file;
  w.kind = kind;
}

}  // namespace

void Diagnostics::give_otherwise(const std::string& file, long line,
                                 std::string_view text, WarningKind kind) {
  if (owning_) {
    owned_.emplace_back(place_of(file, line),
                        Warning{line, std::string(text), file, kind});
    return;
  }
  if (watch_ && *watch_)
    set_warning(next_slot(watched_, watched_count_), file, line, text, kind);
  if (!in_line_order_) {
    if (out_) out_(WarningView{line, text, file, kind});
    return;
  }
  queue(place_of(file, line), line, text, file, kind);
}

void Diagnostics::give_placed(const PlacedWarning& w) {
  if (!in_line_order_) {
    if (out_) out_(w.second);
    return;
  }
  queue(w.first, w.second.line, w.second.text, w.second.file, w.second.kind);
}

void Diagnostics::queue(long place, long line, std::string_view text,
                        std::string_view file, WarningKind kind) {
  const uint32_t text_at = uint32_t(given_text_.view().size());
  given_text_.put(text);
  // Most warnings are of the header, whose name is empty.
  if (!file.empty()) given_text_.put(file);
  given_.push_back(Given{place, line, text_at, uint32_t(text.size()),
                         text_at + uint32_t(text.size()),
                         uint32_t(file.size()), kind});
  any_given_ = true;
  if (given_.size() >= kMaxHeld) flush();
}

void Diagnostics::flush_given(long line) {
  // A declaration is judged only once the tokens after it are read: a
  // directive read ahead, or the members of a nested block, may be told
  // of before the declaration itself. Mostly they come in order already:
  // sorted only when they do not.
  const auto by_place = [](const Given& a, const Given& b) {
    return a.place < b.place;
  };
  if (!std::is_sorted(given_.begin(), given_.end(), by_place))
    std::stable_sort(given_.begin(), given_.end(), by_place);
  const std::string_view bytes = given_text_.view();
  const bool all = given_.size() >= kMaxHeld;
  size_t n = 0;
  for (; n < given_.size() && (all || given_[n].place < line); ++n) {
    const Given& g = given_[n];
    if (out_)
      out_(WarningView{g.line, {bytes.data() + g.text_at, g.text_size},
                       {bytes.data() + g.file_at, g.file_size}, g.kind});
  }
  if (n == given_.size()) {
    any_given_ = false;
    given_.clear();
    given_text_.clear();
    return;
  }
  // Those left keep their order, their texts moved to the front.
  given_.erase(given_.begin(), given_.begin() + long(n));
  spare_text_.clear();
  for (Given& g : given_) {
    const uint32_t text_at = uint32_t(spare_text_.view().size());
    spare_text_.put({bytes.substr(g.text_at, g.text_size),
                     bytes.substr(g.file_at, g.file_size)});
    g.text_at = text_at;
    g.file_at = text_at + g.text_size;
  }
  std::swap(given_text_, spare_text_);
}

bool Diagnostics::body_begins() {
  // An outermost body read at file scope, its warnings kept: those of the
  // bodies in it are kept with it.
  const bool outermost = body_depth_++ == 0;
  if (!keeps_bodies_ || !skipping_ || !outermost) return false;
  owning_ = true;
  return true;
}

void Diagnostics::body_ends(bool owned) {
  --body_depth_;
  if (owned) owning_ = false;
}
