// Copyright 2026 The tovimar Authors.

#include "dos_text.h"

#include <cstring>

#if defined(TOVIMAR_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

std::unique_ptr<char[]> ChunkKeeper::take() {
  if (free_.empty())
    return std::unique_ptr<char[]>(new char[kChunk + kNulsAfter]);
  std::unique_ptr<char[]> chunk = std::move(free_.back());
  free_.pop_back();
  return chunk;
}

void ChunkKeeper::retire(std::unique_ptr<char[]> chunk,
                         uint64_t kept_when_taken) {
  // A chunk no line was kept from, such as one of an include of nothing
  // but directives, is done with: the next reader may take it.
  if (kept_when_taken == lines_kept) {
    give_up(std::move(chunk));
    return;
  }
  retired_.push_back({std::move(chunk), lines_kept});
  oldest_retired_ = retired_.front().after;
}

void ChunkKeeper::give_up(std::unique_ptr<char[]> chunk) {
#if defined(TOVIMAR_ADDRESS_SANITIZER)
  // Under AddressSanitizer a chunk given up is freed, not lent again:
  // a view read after its line was dropped is reported.
  ASAN_UNPOISON_MEMORY_REGION(chunk.get(), kChunk + kNulsAfter);
  chunk.reset();
#else
  free_.push_back(std::move(chunk));
#endif
}

void ChunkKeeper::release_retired(uint64_t first_kept) {
  size_t n = 0;
  while (n < retired_.size() && retired_[n].after <= first_kept) {
    give_up(std::move(retired_[n].chunk));
    ++n;
  }
  retired_.erase(retired_.begin(), retired_.begin() + long(n));
  oldest_retired_ = retired_.empty() ? UINT64_MAX : retired_.front().after;
}

DosLineReader::DosLineReader(ByteSource input, ChunkKeeper* chunk_keeper,
                             std::string_view watched_bytes)
    : in(input), keeper(chunk_keeper) {
  for (char c : watched_bytes)
    if (watched_count < kMostWatched) watched[watched_count++] = c;
}

DosLineReader::~DosLineReader() {
  if (keeper && buffer) keeper->retire(std::move(buffer), kept_when_taken);
}

void find_watched(DosLineReader& r, const char* from) {
  const char* first = r.buffer.get() + r.size;
  for (size_t i = 0; i < r.watched_count; ++i) {
    if (r.next_watched[i] < from)
      r.next_watched[i] = find_in_chunk(r, from, r.watched[i]);
    if (r.next_watched[i] < first) first = r.next_watched[i];
  }
  r.next_any_watched = first;
}

namespace {

constexpr size_t kChunk = ChunkKeeper::kChunk;
constexpr size_t kNulsAfter = ChunkKeeper::kNulsAfter;

// Reads the next chunk into a buffer, in place of the one it held, which
// goes to the keeper when there is one, and finds the first CR and the
// first of each watched byte in it. Returns false when nothing more can
// be read.
bool refill(DosLineReader& r) {
  r.pos = r.size = 0;
  if (r.input_done) return false;
  if (r.keeper) {
    if (r.buffer) r.keeper->retire(std::move(r.buffer), r.kept_when_taken);
    r.buffer = r.keeper->take();
    r.kept_when_taken = r.keeper->lines_kept;
  } else if (!r.buffer) {
    r.buffer.reset(new char[kChunk + kNulsAfter]);
  }
  const size_t got = r.in.read(r.buffer.get(), kChunk);
  if (got == 0) {
    r.input_done = true;
    return false;
  }
  r.size = got;
  if (const void* z = std::memchr(r.buffer.get(), 0x1a, r.size)) {
    r.size = size_t(static_cast<const char*>(z) - r.buffer.get());
    r.input_done = true;
  }
  std::memset(r.buffer.get() + r.size, 0, kNulsAfter);
  const char* const begin = r.buffer.get();
  r.next_cr = find_in_chunk(r, begin, '\r');
  for (size_t i = 0; i < r.watched_count; ++i)
    r.next_watched[i] = find_in_chunk(r, begin, r.watched[i]);
  r.next_any_watched = begin + r.size;
  for (size_t i = 0; i < r.watched_count; ++i)
    if (r.next_watched[i] < r.next_any_watched)
      r.next_any_watched = r.next_watched[i];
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

bool read_dos_line_slowly(DosLineReader& r, std::string_view& line) {
  if (r.pos >= r.size && !refill(r)) return false;
  const char* start = r.buffer.get() + r.pos;
  const size_t avail = r.size - r.pos;
  r.line_watched = true;
  if (const void* nl = std::memchr(start, '\n', avail)) {
    const size_t len = size_t(static_cast<const char*>(nl) - start);
    if (r.next_cr < start) r.next_cr = find_in_chunk(r, start, '\r');
    if (r.next_cr + 1 >= start + len) {
      // No CR in the line but perhaps one before its line feed: the line
      // is read as the inline part reads it, a view into the chunk.
      return read_dos_line(r, line);
    }
    // A CR inside the line: it is copied without its CRs.
    r.pos += len + 1;
    r.line_in_chunk = false;
    r.line_scratch.clear();
    append_without_cr(r.line_scratch, start, len);
    line = r.line_scratch;
    return true;
  }
  // The line goes on into later chunks: gather it, each byte copied once.
  r.line_in_chunk = false;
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
