// Copyright 2026 The tovimar Authors.
// The conversion run: a C header in, the Pascal unit of struct _cfg, or of
// the records asked for, out.

#ifndef TOVIMAR_CONVERT_H_
#define TOVIMAR_CONVERT_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "byte_io.h"
#include "compiler_settings.h"
#include "preprocess.h"
#include "unit_names.h"
#include "warning.h"

/// The text of the unit cfgdef up to the first field line of _cfg, with
/// CR LF line ends: the fixed head, which always declares znnp.
extern const std::string_view kUnitHead;

/// The text of the unit after the last field line, with CR LF line ends.
extern const std::string_view kUnitTail;

/// Where in the unit the const section goes: after "interface" and its
/// empty line, before "type znnp".
extern const size_t kConstOffset;

/// The unit's first lines, "unit NAME;" to the empty line after
/// "interface", where the const section and the records follow.
std::string unit_start(const std::string& unit_name);

/// What a conversion found.
struct ConvertResult {
  bool head_found = false;     ///< struct _cfg, or every record asked for, found
  bool head_inactive = false;  ///< one was seen only in left-out #if groups
  /// Where struct _cfg is defined inside another record, when it is
  /// defined only there; 0 otherwise.
  long head_nested_line = 0;
  std::string missing_record;  ///< a record asked for that is not defined
  long lines_read = 0;         ///< lines of the header read
  /// Text known only at the end, to be put into the unit at `insert_at`:
  /// the const section of the constants that the counts name, then the
  /// record znnp when a field uses it and the head has not declared it.
  /// Empty when neither is needed.
  std::string late_head;
  size_t insert_at = kConstOffset;  ///< where `late_head` goes
};

/// One field of the record as the unit lays it out.
struct FieldOffset {
  std::string path;    ///< Pascal path: "port", "inl.a", "links[0].zone"
  long offset;         ///< bytes from the record's start, -1 when not known
  /// C path, the same as `path` unless a name was changed for Pascal;
  /// empty for what has no address in C (padding, a bit-field unit, a
  /// member C leaves unnamed).
  std::string c_path;
  long size = -1;      ///< bytes, -1 when not known
};

/// One record of the unit as the unit lays it out: what a layout test
/// checks.
struct UnitLayout {
  std::string name = "_cfg";           ///< its Pascal name
  /// How C names it: "struct _cfg", "union _u", or a typedef name.
  std::string c_type = "struct _cfg";
  /// Every field, nested ones too (the first element of an array of
  /// records), in the order of the unit.
  std::vector<FieldOffset> fields;
  long size = -1;  ///< the record's size, -1 when not known
  /// The line of the header where the member declaration starts after
  /// which the unit can no longer place the fields of struct _cfg; 0 when
  /// it places them all, or for a record asked for by name, whose loss
  /// shows in a size of -1.
  long lost_line = 0;
  /// The warnings that say why the unit cannot place every field: given
  /// while that declaration was read, or, for a record asked for by name,
  /// those of its body and of the records it holds.
  std::vector<Warning> lost_because;
};

/// Reads the header from `in` and writes the whole unit `names.unit` to
/// `out`, all but the late head, which is returned. Either may be a
/// stream.
/// Without records in `names`: finds struct _cfg and writes it as it is
/// read (the counts that the late head needs are read after the head is
/// written), holding the macro table, typedefs and the nested block being
/// read, never the whole record; reading stops at its end unless every
/// constant of the header is asked for. With records:
/// reads the whole header and writes each record in the order given,
/// with nothing late. Writes nothing when a record is not found. Quoted
/// includes are opened with `open_include`; the compiler's settings,
/// `compiler`, are taken before the header is read: its -D and -U run, its
/// prerequisite headers read, its alignment and memory model in force.
/// Warnings go to `warn`.
/// The head is the fixed one of kUnitHead for the unit cfgdef with the
/// record _cfg alone; any other unit declares znnp only when a field uses
/// it. With `layouts`, each record written is also laid out there, in the
/// order of the unit, every field given, for a layout test.
/// `header_identity` is the header's as the opener gives an include's, so
/// that a header that includes itself is known by #pragma once; empty
/// when it cannot be included.
ConvertResult convert_header(ByteSource in, ByteSink out,
                             const WarningSink& warn,
                             const IncludeOpener& open_include = nullptr,
                             const CompilerSettings& compiler = {},
                             const UnitNames& names = UnitNames(),
                             std::vector<UnitLayout>* layouts = nullptr,
                             const std::string& header_identity = std::string());

/// As convert_header, for a process that ends once the unit is in place:
/// the run's tables are not taken apart one by one, since the exit gives
/// their memory back at once. Called once.
ConvertResult convert_header_to_exit(ByteSource in, ByteSink out,
                                     const WarningSink& warn,
                                     const IncludeOpener& open_include,
                                     const CompilerSettings& compiler,
                                     const UnitNames& names,
                                     std::vector<UnitLayout>* layouts,
                                     const std::string& header_identity);

/// Lays out struct _cfg of `header` as the unit does, its includes taken
/// from `includes` by name, compiled as `compiler` says.
UnitLayout layout_of(std::string_view header,
                     const std::map<std::string, std::string>& includes = {},
                     const CompilerSettings& compiler = {});

/// Converts a header held in memory, its includes taken from `includes`
/// by name, compiled as `compiler` says; returns the whole unit, late head
/// in place (empty when no head is found), and appends the warnings to
/// `warnings` when given.
std::string convert_string(std::string_view header,
                           std::vector<Warning>* warnings = nullptr,
                           ConvertResult* result = nullptr,
                           const std::map<std::string, std::string>& includes = {},
                           const UnitNames& names = UnitNames(),
                           const CompilerSettings& compiler = {});

#endif  // TOVIMAR_CONVERT_H_
