// Copyright 2026 The tovimar Authors.
// The conversion run: a C header in, the Pascal unit with record _cfg out.

#ifndef TOVIMAR_CONVERT_H_
#define TOVIMAR_CONVERT_H_

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

/// The text of the unit up to the first field line, with CR LF line ends.
extern const std::string_view kUnitHead;

/// The text of the unit after the last field line, with CR LF line ends.
extern const std::string_view kUnitTail;

/// One warning about the header: the line it concerns and what it says.
struct Warning {
  long line;         ///< 1-based line number in the header
  std::string text;  ///< what is wrong and what was done about it
};

/// Receives each warning as soon as it is found, in input order.
using WarningSink = std::function<void(const Warning&)>;

/// What a conversion found.
struct ConvertResult {
  bool head_found = false;  ///< the line opening struct _cfg was found
  long lines_read = 0;      ///< header lines read, Ctrl-Z and all
};

/// Reads the header from `in` line by line, finds struct _cfg and writes
/// the whole Pascal unit to `out`. Writes nothing at all when no head line
/// is found. Warnings go to `warn`; holds no more than the current line.
ConvertResult convert_header(std::istream& in, std::ostream& out,
                             const WarningSink& warn);

/// Converts a header held in memory; returns the unit (empty when no head
/// line is found) and appends the warnings to `warnings` when given.
std::string convert_string(std::string_view header,
                           std::vector<Warning>* warnings = nullptr,
                           ConvertResult* result = nullptr);

#endif  // TOVIMAR_CONVERT_H_
