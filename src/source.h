// Copyright 2026 The tovimar Authors.
// Logical lines of C source: backslash-newlines spliced, comments removed.

#ifndef TOVIMAR_SOURCE_H_
#define TOVIMAR_SOURCE_H_

#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos_text.h"

/// Where a physical line starts inside a logical line.
struct LineBreak {
  size_t offset;  ///< position in the logical line's text
  long line;      ///< physical line number of the text from `offset` on
};

/// One logical line: physical lines joined by a backslash at the end of a
/// line or by a /* comment that runs on, each comment replaced by a blank;
/// a comment that ends the line is dropped with the blanks after it.
struct LogicalLine {
  std::string_view text;          ///< valid until the next read
  long line = 0;                  ///< physical line where it starts
  std::vector<LineBreak> breaks;  ///< the later physical lines it holds
};

/// Returns the physical line number of the character at `offset`.
long line_at(const LogicalLine& line, size_t offset);

/// Reads the logical lines of one file of DOS text.
struct SourceReader {
  explicit SourceReader(std::istream& in) : lines(in) {}
  DosLineReader lines;
  long line_no = 0;  ///< physical lines read so far
  std::string text;  ///< the current logical line when it had to be built
  /// Warnings found while reading, with their line, for the caller to take.
  std::vector<std::pair<long, std::string>> warnings;
};

/// Reads the next logical line. Returns false at the end of the input.
bool read_logical_line(SourceReader& reader, LogicalLine& line);

/// Keeps copies of the latest lines of code, so that tokens read from them
/// may be views into their text: a kept line's text stays valid until
/// kKeptLines later lines have been kept, and while a hold is on, until it
/// ends. Its buffers are reused, so keeping a line costs no allocation once
/// the lines have reached their usual length.
class LineStore {
 public:
  /// Lines kept before the oldest is reused.
  static constexpr size_t kKeptLines = 128;

  LineStore() = default;
  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;

  /// Copies the text of `line` into the store and points `line` at the copy.
  void keep(LogicalLine& line);

  /// Starts a hold: no line is reused until every hold has ended.
  void hold() { ++holds_; }
  /// Ends a hold.
  void release() { --holds_; }

 private:
  struct Slot {
    std::unique_ptr<char[]> data;
    size_t capacity = 0;
  };
  std::vector<Slot> slots_;  // a ring: the oldest kept line at first_
  size_t first_ = 0;
  size_t count_ = 0;
  int holds_ = 0;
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
