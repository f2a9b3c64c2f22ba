// Copyright 2026 The tovimar Authors.
// Reading DOS text: carriage returns dropped, Ctrl-Z ends the input.

#ifndef TOVIMAR_DOS_TEXT_H_
#define TOVIMAR_DOS_TEXT_H_

#include <istream>
#include <memory>
#include <string>
#include <string_view>

/// Reads lines of DOS text from a stream in chunks, one whole line at a
/// time; holds one chunk plus the current line, whatever the input size.
struct DosLineReader {
  explicit DosLineReader(std::istream& stream) : in(stream) {}
  std::istream& in;
  std::unique_ptr<char[]> buffer;  ///< the chunk read last
  size_t size = 0;                 ///< bytes `buffer` holds
  size_t pos = 0;                  ///< start of the next line in `buffer`
  bool input_done = false;         ///< the stream ended or a Ctrl-Z was read
  std::string line_scratch;        ///< a line that spans chunks or holds CRs
};

/// Reads the next line into `line`, without its line feed and with every
/// carriage return dropped; a Ctrl-Z byte (0x1A) ends the input as if the
/// file ended there. `line` stays valid until the next call. Returns false
/// when no line is left. Time is linear in the input, however long a line.
bool read_dos_line(DosLineReader& reader, std::string_view& line);

#endif  // TOVIMAR_DOS_TEXT_H_
