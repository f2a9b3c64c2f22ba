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
  long members = 40;      ///< number of member declarations in struct _cfg
  /// Varied: C type names, typedefs (one of a tag defined later), macro
  /// and expression counts (16-bit arithmetic, casts, sizeof of strings),
  /// nested structures and unions, anonymous ones, pointers, conditionals
  /// inside and before the body, declarations over lines, spliced and
  /// multi-line comments, reserved-word names, char, int and long
  /// bit-fields, a structure under Borland's byte-alignment option. Plain:
  /// one member a line, every table type in turn, every third an array
  /// with a trailing comment.
  bool varied = true;
  /// Varied only: #pragma pack(2) at the top, and zero-width bit-fields.
  bool word_aligned = false;
};

/// One field of the generated structure that both languages must place.
struct HeaderField {
  std::string c_name;       ///< path in C: "port", "inl.a", "links[0].zone"
  std::string pascal_name;  ///< the same path in the unit
  bool bit_field = false;   ///< a bit-field of _cfg itself, in a unit
};

/// Writes a header to `out`; appends its fields to `fields` when given.
void generate_header(const HeaderOptions& options, std::ostream& out,
                     std::vector<HeaderField>* fields);

#endif  // TOVIMAR_TOOLS_HEADER_GEN_H_
