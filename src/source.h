// Copyright 2026 The tovimar Authors.
// Logical lines of C source: backslash-newlines spliced, comments removed.

#ifndef TOVIMAR_SOURCE_H_
#define TOVIMAR_SOURCE_H_

#include <istream>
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
/// line or by a /* comment that runs on, each comment replaced by a blank.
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

#endif  // TOVIMAR_SOURCE_H_
