// Copyright 2026 The tovimar Authors.
// Reading DOS text: carriage returns dropped, Ctrl-Z ends the input.

#ifndef TOVIMAR_DOS_TEXT_H_
#define TOVIMAR_DOS_TEXT_H_

#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

/// Keeps the chunks that readers are done with for as long as lines
/// viewed in them may still be in use, and lends their buffers out again
/// once they are not. The store of kept lines that owns it counts the
/// lines kept; a chunk retired after line `n` was kept is given up once
/// every line up to `n` has been dropped.
class ChunkKeeper {
 public:
  /// Bytes in a chunk.
  static constexpr size_t kChunk = 1 << 16;

  ChunkKeeper() = default;
  ChunkKeeper(const ChunkKeeper&) = delete;
  ChunkKeeper& operator=(const ChunkKeeper&) = delete;

  /// A buffer of kChunk bytes: one given up earlier, or a new one.
  std::unique_ptr<char[]> take();
  /// Keeps `chunk` until every line kept so far has been dropped; gives it
  /// up at once when no line was kept since it was taken, when
  /// `lines_kept` was `kept_when_taken`.
  void retire(std::unique_ptr<char[]> chunk, uint64_t kept_when_taken);
  /// Gives up the chunks retired before line `first_kept` was kept, the
  /// oldest line still in use.
  void release_before(uint64_t first_kept) {
    if (!retired_.empty() && retired_.front().after <= first_kept)
      release_retired(first_kept);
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
  std::vector<std::unique_ptr<char[]>> free_;
};

/// Reads lines of DOS text from a stream buffer in chunks, one whole line
/// at a time; holds one chunk plus the current line, whatever the input
/// size. Only the buffer's block reads are used: no stream, and so no
/// locale, is needed to read.
struct DosLineReader {
  explicit DosLineReader(std::streambuf& input, ChunkKeeper* chunk_keeper = nullptr)
      : in(input), keeper(chunk_keeper) {}
  ~DosLineReader();
  DosLineReader(const DosLineReader&) = delete;
  DosLineReader& operator=(const DosLineReader&) = delete;
  std::streambuf& in;
  /// Takes each chunk once it is read through, so that lines viewed in it
  /// stay valid; without one, the buffer is read over.
  ChunkKeeper* keeper;
  std::unique_ptr<char[]> buffer;  ///< the chunk read last
  uint64_t kept_when_taken = 0;    ///< the keeper's lines_kept at its take
  size_t size = 0;                 ///< bytes `buffer` holds
  size_t pos = 0;                  ///< start of the next line in `buffer`
  uint64_t chunk_number = 0;       ///< chunks read so far
  bool input_done = false;         ///< the stream ended or a Ctrl-Z was read
  /// The line read last lies in the chunk: it stays valid while the
  /// chunk does, not only until the next read.
  bool line_in_chunk = false;
  std::string line_scratch;        ///< a line that spans chunks or holds CRs
  const char* next_cr = nullptr;   ///< the chunk's first CR from `pos` on
};

/// Finds a byte in the lines of one chunk after another with one pass over
/// each chunk: remembers where in the chunk it stands next.
struct ByteFinder {
  explicit ByteFinder(char wanted) : byte(wanted) {}
  char byte;
  const char* next = nullptr;  ///< its next place, or the chunk's end
  uint64_t chunk = 0;          ///< the chunk `next` points into
};

/// Returns the first `c` in the reader's chunk at or after `from`, or the
/// chunk's end.
const char* find_in_chunk(const DosLineReader& reader, const char* from, char c);

/// Points `finder` at its byte's first place in the reader's chunk at or
/// after `from`.
void find_next(const DosLineReader& reader, ByteFinder& finder, const char* from);

/// Returns true when `line`, a view into the reader's current chunk,
/// holds the byte `finder` looks for.
inline bool line_holds(const DosLineReader& reader, ByteFinder& finder,
                       std::string_view line) {
  if (finder.chunk != reader.chunk_number || finder.next < line.data())
    find_next(reader, finder, line.data());
  return finder.next < line.data() + line.size();
}

/// Reads the next line into `line`, without its line feed and with every
/// carriage return dropped; a Ctrl-Z byte (0x1A) ends the input as if the
/// file ended there. `line` stays valid until the next call, and while its
/// chunk is kept when `reader.line_in_chunk` says it lies in one. Returns
/// false when no line is left. Time is linear in the input, however long a
/// line.
bool read_dos_line(DosLineReader& reader, std::string_view& line);

#endif  // TOVIMAR_DOS_TEXT_H_
