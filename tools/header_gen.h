// Copyright 2026 The tovimar Authors.
// Deterministic synthetic cfgdef.h headers for tests and benchmarks.

#ifndef TOVIMAR_TOOLS_HEADER_GEN_H_
#define TOVIMAR_TOOLS_HEADER_GEN_H_

#include <ostream>
#include <string>
#include <vector>

/// What kind of header to make.
struct HeaderOptions {
  unsigned seed = 1;      ///< same seed, same header
  long members = 40;      ///< number of fields in struct _cfg
  /// Mixed layout: several declarators on a line, two-dimensional and
  /// hex/octal counts, reserved-word names, comments of every kind. When
  /// false: one member a line, every table type in turn, every third an
  /// array with a trailing comment.
  bool varied = true;
};

/// One field of the generated structure.
struct HeaderField {
  std::string c_name;       ///< the member's name in C
  std::string pascal_name;  ///< the field's name in the unit
};

/// Writes a header to `out`; appends its fields to `fields` when given.
void generate_header(const HeaderOptions& options, std::ostream& out,
                     std::vector<HeaderField>* fields);

#endif  // TOVIMAR_TOOLS_HEADER_GEN_H_
