// Copyright 2026 The tovimar Authors.
// The names of one run: the header read, the unit's file and its Pascal
// name, where quoted includes are found, and the Pascal names of the
// records asked for; with the checks that keep a unit from failing to
// compile or hiding a type because of a name.

#ifndef TOVIMAR_UNIT_NAMES_H_
#define TOVIMAR_UNIT_NAMES_H_

#include <string>
#include <vector>

/// The header read when none is given.
extern const char kDefaultHeader[];

/// What the unit is called and which records it declares.
struct UnitNames {
  std::string unit = "cfgdef";  ///< the name in "unit NAME;"
  /// The records asked for, as C tags or typedef names, in order; empty:
  /// struct _cfg, as the first definition of that tag.
  std::vector<std::string> records;
  /// The Pascal name of each of `records`: a reserved word gets a '_'.
  std::vector<std::string> record_names;
  /// Written to have one layout under every Pascal compiler in use, not
  /// only under Turbo Pascal and Free Pascal's -Mtp -CPPACKRECORD=1.
  bool portable = false;
  /// Every struct and union of the header, not `records`.
  bool all = false;
  /// Every constant of the header in the const section, not only those
  /// the counts name.
  bool constants = false;
};

/// The files and names of one run.
struct RunNames {
  std::string header;       ///< the header read
  std::string unit_file;    ///< the unit written
  std::string include_dir;  ///< the header's directory with its '/', or ""
  UnitNames names;          ///< the unit's name and its records
  std::vector<std::string> warnings;  ///< about the names, for the user
  std::string error;  ///< why the names cannot be used; empty when they can
};

/// Chooses the names for the header `header` (empty: cfgdef.h), the unit
/// file `output` (empty: the header's, with .pas for its extension) and
/// the records `records` (empty: none asked for, struct _cfg is written),
/// for a unit that is `portable` or not: a portable one avoids the words
/// that any Pascal compiler reserves.
RunNames choose_names(const std::string& header, const std::string& output,
                      const std::vector<std::string>& records,
                      bool portable = false);

/// The path by which a quoted include `name` is opened: beside the header,
/// in `include_dir`, unless the name is absolute.
std::string beside_header(const std::string& include_dir,
                          const std::string& name);

/// Returns true when `name` can be a Pascal identifier: a letter or '_',
/// then letters, digits and '_', and not a reserved word.
bool is_pascal_identifier(const std::string& name);

#endif  // TOVIMAR_UNIT_NAMES_H_
