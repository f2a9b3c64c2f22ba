// Copyright 2026 The tovimar Authors.

#include "dos_text.h"

#include <cstring>

namespace {

constexpr size_t kChunk = 1 << 16;

// Reads the next chunk into the buffer, replacing what it held. Returns
// false when nothing more can be read.
bool refill(DosLineReader& r) {
  r.pos = r.size = 0;
  if (r.input_done) return false;
  if (!r.buffer) r.buffer.reset(new char[kChunk]);
  const std::streamsize got =
      r.in.rdbuf() ? r.in.rdbuf()->sgetn(r.buffer.get(), kChunk) : 0;
  if (got <= 0) {
    r.input_done = true;
    return false;
  }
  r.size = size_t(got);
  if (const void* z = std::memchr(r.buffer.get(), 0x1a, r.size)) {
    r.size = size_t(static_cast<const char*>(z) - r.buffer.get());
    r.input_done = true;
  }
  return r.size > 0;
}

// Appends `n` bytes at `p` to `out`, without their carriage returns.
void append_without_cr(std::string& out, const char* p, size_t n) {
  const char* const end = p + n;
  while (p < end) {
    const void* cr = std::memchr(p, '\r', size_t(end - p));
    const char* stop = cr ? static_cast<const char*>(cr) : end;
    out.append(p, size_t(stop - p));
    p = stop + 1;
  }
}

}  // namespace

bool read_dos_line(DosLineReader& r, std::string_view& line) {
  if (r.pos >= r.size && !refill(r)) return false;
  const char* start = r.buffer.get() + r.pos;
  const size_t avail = r.size - r.pos;
  if (const void* nl = std::memchr(start, '\n', avail)) {
    // The common case: the whole line is in the chunk.
    const size_t len = size_t(static_cast<const char*>(nl) - start);
    r.pos += len + 1;
    if (std::memchr(start, '\r', len) == nullptr) {
      line = std::string_view(start, len);
      return true;
    }
    r.line_scratch.clear();
    append_without_cr(r.line_scratch, start, len);
    line = r.line_scratch;
    return true;
  }
  // The line goes on into later chunks: gather it, each byte copied once.
  r.line_scratch.clear();
  append_without_cr(r.line_scratch, start, avail);
  while (refill(r)) {
    const char* chunk = r.buffer.get();
    if (const void* nl = std::memchr(chunk, '\n', r.size)) {
      const size_t len = size_t(static_cast<const char*>(nl) - chunk);
      append_without_cr(r.line_scratch, chunk, len);
      r.pos = len + 1;
      break;
    }
    append_without_cr(r.line_scratch, chunk, r.size);
  }
  line = r.line_scratch;
  return true;
}
