// Copyright 2026 The tovimar Authors.
// Logical lines of C source: backslash-newlines spliced, comments removed.

#ifndef TOVIMAR_SOURCE_H_
#define TOVIMAR_SOURCE_H_

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos_text.h"

#if defined(TOVIMAR_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

/// Where a physical line starts inside a logical line.
struct LineBreak {
  size_t offset;  ///< position in the logical line's text
  long line;      ///< physical line number of the text from `offset` on
};

/// One logical line: physical lines joined by a backslash at the end of a
/// line or by a /* comment that runs on, each comment replaced by a blank;
/// a comment that ends the line is dropped with the blanks after it.
struct LogicalLine {
  /// Valid until the next read, or while the reader's chunk is kept when
  /// `in_chunk` says it lies there. The byte after it can be read and ends
  /// any run of blanks or of an identifier's bytes: the line feed or CR
  /// that ended the line, the '/' of a comment dropped, or a NUL; the
  /// lexer's loops stop on it instead of checking the length.
  std::string_view text;
  long line = 0;                  ///< physical line where it starts
  std::vector<LineBreak> breaks;  ///< the later physical lines it holds
  /// The text lies in the chunk of a reader made with a keeper.
  bool in_chunk = false;
};

/// Returns the physical line number of the character at `offset`.
long line_at(const LogicalLine& line, size_t offset);

/// Reads the logical lines of one file of DOS text.
struct SourceReader {
  /// The bytes that may make a line need more than a view: those that
  /// open literals and comments, as watched by the reader of lines.
  static constexpr char kMarks[] = "\"'/";
  enum Mark : size_t { kQuote, kApostrophe, kSlash };

  /// Reads `in`; with a keeper, lines that lie in a chunk are viewed there.
  explicit SourceReader(ByteSource in, ChunkKeeper* keeper = nullptr)
      : lines(in, keeper, kMarks) {}
  DosLineReader lines;
  long line_no = 0;  ///< physical lines read so far
  std::string text;  ///< the current logical line when it had to be built
  /// Warnings found while reading, with their line, for the caller to take.
  std::vector<std::pair<long, std::string>> warnings;
};

/// Reads the next logical line. Returns false at the end of the input.
inline bool read_logical_line(SourceReader& reader, LogicalLine& line);

/// The part of read_logical_line for a physical line `phys`, read last,
/// that may hold a comment, a literal or a splice.
bool read_marked_line(SourceReader& reader, std::string_view phys,
                      LogicalLine& line);

inline bool read_logical_line(SourceReader& r, LogicalLine& out) {
  // The common case, inline: a line in the chunk with no byte that opens
  // a comment or a literal and no splice is its own logical line.
  std::string_view phys;
  if (!read_dos_line(r.lines, phys)) return false;
  ++r.line_no;
  out.line = r.line_no;
  out.breaks.clear();
  if (r.lines.line_watched || (!phys.empty() && phys.back() == '\\'))
    return read_marked_line(r, phys, out);
  out.text = phys;
  out.in_chunk = r.lines.keeper != nullptr;
  return true;
}

/// Keeps the latest lines of code, so that tokens read from them may be
/// views into their text: a kept line's text stays valid until kKeptLines
/// later lines have been kept, and while a hold is on, until it ends. A
/// line that lies in a reader's chunk is not copied: the chunks of readers
/// made with chunks() are kept as long as their lines. Other lines are
/// copied into buffers that are reused, so keeping a line costs no
/// allocation once the lines have reached their usual length; a NUL
/// follows each copy, as the lexer needs.
class LineStore {
 public:
  /// Lines kept before the oldest is reused.
  static constexpr size_t kKeptLines = 128;
  static_assert((kKeptLines & (kKeptLines - 1)) == 0,
                "the ring of slots wraps by a mask");

  LineStore() = default;
  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;

  /// Keeps the text of `line`: a line in a chunk as it is, any other
  /// copied into the store, `line` pointed at the copy.
  void keep(LogicalLine& line) {
    if (line.in_chunk)
      keep_in_chunk(line);
    else
      keep_slowly(line);
  }

  /// keep() for a line known to lie in a reader's chunk, as every line
  /// that the lexer of plain lines reads does.
  void keep_in_chunk(LogicalLine& line) {
    // Nearly every line comes once the store is full with no hold on: it
    // takes the oldest line's slot, inline.
    if (steady_) {
#if defined(TOVIMAR_ADDRESS_SANITIZER)
      Slot& slot = reuse_oldest();
      slot.in_chunk = line.text;
      slot.data.reset();
      slot.capacity = 0;
#else
      // Only the sanitizer reads the text of a line in a chunk from its
      // slot: the slot is passed over as it is, its buffer, if any, kept
      // for a line copied later.
      pass_oldest();
#endif
      ++chunks_.lines_kept;
      return;
    }
    keep_slowly(line);
  }

  /// The keeper to make readers with, whose lines may be kept uncopied.
  ChunkKeeper* chunks() { return &chunks_; }

  /// Starts a hold: no line is reused until every hold has ended.
  void hold() {
    ++holds_;
    steady_ = false;
  }
  /// Ends a hold.
  void release() {
    --holds_;
    steady_ = holds_ == 0 && count_ == kKeptLines;
  }
  /// True while a hold is on.
  bool held() const { return holds_ > 0; }

 private:
  struct Slot {
    std::unique_ptr<char[]> data;
    size_t capacity = 0;
    std::string_view in_chunk;  // the text when it was not copied
  };
  // Makes a dropped line's text unreadable where the sanitizer runs.
  static void forget(const Slot& slot) {
#if defined(TOVIMAR_ADDRESS_SANITIZER)
    // Under AddressSanitizer the text of a line dropped is unreadable: a
    // token read after its line is reported, but for the bytes that share
    // an 8-byte granule of the sanitizer with text still in use.
    if (!slot.in_chunk.empty())
      ASAN_POISON_MEMORY_REGION(slot.in_chunk.data(), slot.in_chunk.size());
#else
    (void)slot;
#endif
  }
  // Once kKeptLines lines are kept and no hold is on: drops the oldest
  // line and returns the slot for a new one after the newest, which is
  // the oldest's own unless a hold made more slots. The chunks none of the
  // lines left lies in are given up.
  Slot& reuse_oldest() {
    forget(slots_[first_]);
    Slot& slot = slots_[(first_ + kKeptLines) & mask_];
    first_ = (first_ + 1) & mask_;
    chunks_.release_before(chunks_.lines_kept - (kKeptLines - 1));
    return slot;
  }
  // reuse_oldest() for a line whose slot is left as it is: drops the
  // oldest line and gives up the chunks none of the lines left lies in.
  void pass_oldest() {
    first_ = (first_ + 1) & mask_;
    chunks_.release_before(chunks_.lines_kept - (kKeptLines - 1));
  }
  // keep() for a line that is copied, or comes while the store is not
  // full or a hold is on.
  void keep_slowly(LogicalLine& line);
  // Drops the oldest line.
  void drop_oldest();
  // The slot for a new line when the store is not full, or a hold is on:
  // after the newest line; the ring is made twice as large when every
  // slot is in use.
  Slot& next_slot();
  ChunkKeeper chunks_;
  // A ring of a power of two slots, kKeptLines of them unless a hold made
  // more: the oldest kept line at first_, the next after the newest at
  // (first_ + count_) & mask_.
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t first_ = 0;
  size_t count_ = 0;
  int holds_ = 0;
  // No hold is on and kKeptLines lines are kept: keep() takes the slot of
  // the oldest.
  bool steady_ = false;
};

/// Holds a LineStore for as long as it lives: every token read meanwhile
/// keeps its text.
class TextHold {
 public:
  explicit TextHold(LineStore& store) : store_(&store) { store.hold(); }
  ~TextHold() { end(); }
  TextHold(const TextHold&) = delete;
  TextHold& operator=(const TextHold&) = delete;
  /// Ends the hold before the end of its scope.
  void end() {
    if (store_) store_->release();
    store_ = nullptr;
  }

 private:
  LineStore* store_;
};

#endif  // TOVIMAR_SOURCE_H_
