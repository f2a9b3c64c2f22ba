// Copyright 2026 The tovimar Authors.

#include "dos_text.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kChunk = 1 << 16;

size_t find_from(const DosLineReader& r, size_t from, char c) {
  const void* at = std::memchr(r.buffer.get() + from, c, r.size - from);
  return at ? size_t(static_cast<const char*>(at) - r.buffer.get())
            : std::string::npos;
}

// Appends the next chunk of the stream to the buffer, after dropping what
// was handed out already. Returns false when nothing more can be read.
bool refill(DosLineReader& r) {
  if (r.input_done) return false;
  const size_t kept = r.size - r.pos;
  if (kept + kChunk > r.capacity) {
    // Only a line longer than a chunk makes the buffer grow.
    const size_t capacity = std::max(2 * r.capacity, kept + kChunk);
    std::unique_ptr<char[]> bigger(new char[capacity]);
    if (kept) std::memcpy(bigger.get(), r.buffer.get() + r.pos, kept);
    r.buffer = std::move(bigger);
    r.capacity = capacity;
  } else if (kept) {
    std::memmove(r.buffer.get(), r.buffer.get() + r.pos, kept);
  }
  r.pos = 0;
  r.size = kept;
  const std::streamsize got =
      r.in.rdbuf() ? r.in.rdbuf()->sgetn(r.buffer.get() + kept, kChunk) : 0;
  if (got > 0) {
    r.size += size_t(got);
    const size_t z = find_from(r, kept, 0x1a);
    if (z != std::string::npos) {
      r.size = z;
      r.input_done = true;
    }
  } else {
    r.input_done = true;
  }
  // What was kept has moved: find its first CR anew.
  r.next_cr = find_from(r, 0, '\r');
  return got > 0;
}

}  // namespace

bool read_dos_line(DosLineReader& r, std::string_view& line) {
  size_t end;
  for (size_t searched = r.pos;;) {
    end = r.size > searched ? find_from(r, searched, '\n') : std::string::npos;
    if (end != std::string::npos) break;
    const size_t kept = r.size - r.pos;
    if (!refill(r)) {
      // The last line has no line feed; it may be empty (no line at all).
      if (r.pos >= r.size) return false;
      end = r.size;
      break;
    }
    searched = kept;  // what was kept moved to the front of the buffer
  }
  const size_t start = r.pos;
  r.pos = end < r.size ? end + 1 : end;
  line = std::string_view(r.buffer.get() + start, end - start);
  if (r.next_cr >= end) return true;

  // The line holds carriage returns: hand out a copy without them.
  r.line_scratch.assign(line);
  r.line_scratch.erase(
      std::remove(r.line_scratch.begin(), r.line_scratch.end(), '\r'),
      r.line_scratch.end());
  line = r.line_scratch;
  r.next_cr = r.size > r.pos ? find_from(r, r.pos, '\r') : std::string::npos;
  return true;
}
