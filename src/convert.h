// Copyright 2026 The tovimar Authors.
// The conversion run: a C header in, the Pascal unit with record _cfg out.

#ifndef TOVIMAR_CONVERT_H_
#define TOVIMAR_CONVERT_H_

#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "preprocess.h"
#include "warning.h"

/// The text of the unit up to the first field line, with CR LF line ends.
extern const std::string_view kUnitHead;

/// The text of the unit after the last field line, with CR LF line ends.
extern const std::string_view kUnitTail;

/// Where in the unit the const section goes: after "interface" and its
/// empty line, before "type znnp".
extern const size_t kConstOffset;

/// What a conversion found.
struct ConvertResult {
  bool head_found = false;     ///< the definition of struct _cfg was found
  bool head_inactive = false;  ///< one was seen only in left-out #if groups
  long lines_read = 0;         ///< lines of cfgdef.h read
  /// Constants that the counts name: to be put into the unit at
  /// kConstOffset. Empty when no count names a macro.
  std::string const_section;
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

/// struct _cfg as the unit lays it out: what a layout test checks.
struct UnitLayout {
  /// Every field, nested ones too (the first element of an array of
  /// records), in the order of the unit.
  std::vector<FieldOffset> fields;
  long size = -1;  ///< the record's size, -1 when not known
  /// The line of cfgdef.h where the member declaration starts after which
  /// the unit can no longer place the fields; 0 when it places them all.
  long lost_line = 0;
  /// The warnings given while that declaration was read: they say why.
  std::vector<Warning> lost_because;
};

/// Reads the header from `in`, finds struct _cfg and writes the whole unit
/// to `out`, all but the const section, which is returned (the counts that
/// need it are read after the head is written). Writes nothing when no
/// head is found. Quoted includes are opened with `open_include`; the
/// command line's -D and -U, `macros`, are run before the header is read.
/// Warnings go to `warn`. Holds the macro table, typedefs and the nested
/// block being read, never the whole record, unless `layout` is given: it
/// then receives every field.
ConvertResult convert_header(std::istream& in, std::ostream& out,
                             const WarningSink& warn,
                             const IncludeOpener& open_include = nullptr,
                             const std::vector<MacroOption>& macros = {},
                             UnitLayout* layout = nullptr);

/// Lays out struct _cfg of `header` as the unit does, its includes taken
/// from `includes` by name.
UnitLayout layout_of(std::string_view header,
                     const std::map<std::string, std::string>& includes = {});

/// Converts a header held in memory, its includes taken from `includes`
/// by name; returns the whole unit, const section in place (empty when no
/// head is found), and appends the warnings to `warnings` when given.
std::string convert_string(std::string_view header,
                           std::vector<Warning>* warnings = nullptr,
                           ConvertResult* result = nullptr,
                           const std::map<std::string, std::string>& includes = {});

#endif  // TOVIMAR_CONVERT_H_
