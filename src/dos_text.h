// Copyright 2026 The tovimar Authors.
// Reading DOS text: carriage returns dropped, Ctrl-Z ends the input.

#ifndef TOVIMAR_DOS_TEXT_H_
#define TOVIMAR_DOS_TEXT_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "byte_io.h"
#include "sanitizer.h"

/// Keeps the chunks that readers are done with for as long as lines
/// viewed in them may still be in use, and lends their buffers out again
/// once they are not. The store of kept lines that owns it counts the
/// lines kept; a chunk retired after line `n` was kept is given up once
/// every line up to `n` has been dropped.
class ChunkKeeper {
 public:
  /// Bytes in a chunk.
  static constexpr size_t kChunk = 1 << 16;
  /// NULs a reader puts after what it read: the one that ends it and
  /// more, so that a scan may load 16 bytes at once from any byte up to
  /// the first.
  static constexpr size_t kNulsAfter = 16;

  ChunkKeeper() = default;
  ChunkKeeper(const ChunkKeeper&) = delete;
  ChunkKeeper& operator=(const ChunkKeeper&) = delete;

  /// A buffer of kChunk bytes and room for the NULs a reader puts after
  /// what it read: one given up earlier, or a new one.
  std::unique_ptr<char[]> take();
  /// Keeps `chunk` until every line kept so far has been dropped; gives it
  /// up at once when no line was kept since it was taken, when
  /// `lines_kept` was `kept_when_taken`.
  void retire(std::unique_ptr<char[]> chunk, uint64_t kept_when_taken);
  /// Gives up the chunks retired before line `first_kept` was kept, the
  /// oldest line still in use.
  void release_before(uint64_t first_kept) {
    if (oldest_retired_ <= first_kept) release_retired(first_kept);
  }

  uint64_t lines_kept = 0;  ///< lines kept so far by the owning store

 private:
  struct Retired {
    std::unique_ptr<char[]> chunk;
    uint64_t after;  // lines_kept when it was retired
  };
  void release_retired(uint64_t first_kept);
  void give_up(std::unique_ptr<char[]> chunk);
  std::vector<Retired> retired_;  // oldest first
  // When the oldest chunk kept was retired, or none: what release_before
  // compares with, kept here so that the check costs one compare a line.
  uint64_t oldest_retired_ = UINT64_MAX;
  std::vector<std::unique_ptr<char[]>> free_;
};

/// Reads lines of DOS text from a source of bytes in chunks, one whole line
/// at a time; holds one chunk plus the current line, whatever the input
/// size. Tells of each line whether it may hold one
/// of a few bytes its owner watches for, found in one pass over each
/// chunk, not line by line.
struct DosLineReader {
  /// Bytes that may be watched for.
  static constexpr size_t kMostWatched = 3;

  /// Reads `input`; with a keeper, lines that lie in a chunk are viewed
  /// there. Watches for the bytes of `watched`, at most kMostWatched.
  explicit DosLineReader(ByteSource input, ChunkKeeper* chunk_keeper = nullptr,
                         std::string_view watched = {});
  ~DosLineReader();
  DosLineReader(const DosLineReader&) = delete;
  DosLineReader& operator=(const DosLineReader&) = delete;
  ByteSource in;
  /// Takes each chunk once it is read through, so that lines viewed in it
  /// stay valid; without one, the buffer is read over.
  ChunkKeeper* keeper;
  /// The chunk read last, a NUL after its bytes: a scan of a line that
  /// runs on past the chunk stops there.
  std::unique_ptr<char[]> buffer;
  uint64_t kept_when_taken = 0;    ///< the keeper's lines_kept at its take
  size_t size = 0;                 ///< bytes `buffer` holds
  size_t pos = 0;                  ///< start of the next line in `buffer`
  bool input_done = false;         ///< the input ended or a Ctrl-Z was read
  /// The line read last lies in the chunk: it stays valid while the
  /// chunk does, not only until the next read.
  bool line_in_chunk = false;
  /// The line read last may hold a watched byte: false only for a line in
  /// the chunk that holds none.
  bool line_watched = true;
  std::string line_scratch;        ///< a line that spans chunks or holds CRs
  /// Where in the chunk the first CR lies from some place before `pos`
  /// on, or the chunk's end.
  const char* next_cr = nullptr;
  char watched[kMostWatched] = {};
  size_t watched_count = 0;
  /// Where each watched byte lies first in the chunk from some place
  /// before `pos` on, or the chunk's end; and the first of those.
  const char* next_watched[kMostWatched] = {};
  const char* next_any_watched = nullptr;
};

/// Returns the first `c` in the reader's chunk at or after `from`, or the
/// chunk's end.
inline const char* find_in_chunk(const DosLineReader& reader, const char* from,
                                 char c) {
  const char* const end = reader.buffer.get() + reader.size;
  const void* at = std::memchr(from, c, size_t(end - from));
  return at ? static_cast<const char*>(at) : end;
}

/// Where the watched byte `which` (its index in the reader's bytes) lies
/// first in the reader's chunk from the start of the line read last on,
/// or the chunk's end; for a line that lies in the chunk.
inline const char* watched_in_chunk(const DosLineReader& reader, size_t which) {
  return reader.next_watched[which];
}

/// Reads the next line into `line`, without its line feed and with every
/// carriage return dropped; a Ctrl-Z byte (0x1A) ends the input as if the
/// file ended there. `line` stays valid until the next call, and while its
/// chunk is kept when `reader.line_in_chunk` says it lies in one. Returns
/// false when no line is left. Time is linear in the input, however long a
/// line.
inline bool read_dos_line(DosLineReader& reader, std::string_view& line);

/// The part of read_dos_line for a line that is not whole in the chunk,
/// or holds a CR other than one before its line feed.
bool read_dos_line_slowly(DosLineReader& reader, std::string_view& line);

/// Finds the watched bytes again from `from` on where they were passed.
void find_watched(DosLineReader& reader, const char* from);

inline bool read_dos_line(DosLineReader& r, std::string_view& line) {
  // The common case, inline: the whole line is in the chunk, and holds no
  // CR but perhaps one before its line feed.
  if (r.pos < r.size) {
    const char* const start = r.buffer.get() + r.pos;
    if (const void* nl = std::memchr(start, '\n', r.size - r.pos)) {
      const char* const lf = static_cast<const char*>(nl);
      const char* end = lf;
      if (r.next_cr < lf) {
        if (r.next_cr < start) r.next_cr = find_in_chunk(r, start, '\r');
        if (r.next_cr + 1 < lf) return read_dos_line_slowly(r, line);
        if (r.next_cr + 1 == lf) end = r.next_cr;  // a DOS line end, CR LF
      }
      r.pos = size_t(lf + 1 - r.buffer.get());
      if (r.next_any_watched < start) find_watched(r, start);
      r.line_watched = r.next_any_watched < end;
      r.line_in_chunk = true;
      line = std::string_view(start, size_t(end - start));
      return true;
    }
  }
  return read_dos_line_slowly(r, line);
}

#endif  // TOVIMAR_DOS_TEXT_H_
