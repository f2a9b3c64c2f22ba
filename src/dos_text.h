// Copyright 2026 The tovimar Authors.
// Reading DOS text: carriage returns dropped, Ctrl-Z ends the input.

#ifndef TOVIMAR_DOS_TEXT_H_
#define TOVIMAR_DOS_TEXT_H_

#include <istream>
#include <string>

/// Reads lines of DOS text from a stream, one whole line at a time.
struct DosLineReader {
  std::istream& in;
  bool ended = false;  ///< set once the input or a Ctrl-Z byte was reached
};

/// Reads the next line into `line`, without its line feed and with every
/// carriage return dropped; a Ctrl-Z byte (0x1A) ends the input as if the
/// file ended there. Returns false when no line is left.
bool read_dos_line(DosLineReader& reader, std::string& line);

#endif  // TOVIMAR_DOS_TEXT_H_
