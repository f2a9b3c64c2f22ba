// Copyright 2026 The tovimar Authors.
// The layout test: a C file and a Pascal program, which the user's own C
// and Pascal compilers build to prove that each record of the unit has
// the layout of the C record it was written from. For the unit cfgdef
// they are cfgtest.c and cfgtest.pas.

#ifndef TOVIMAR_CFGTEST_H_
#define TOVIMAR_CFGTEST_H_

#include <string>
#include <vector>

#include "convert.h"

/// The C side's check names are significant to this many characters on the
/// DOS compilers: each is unique within them.
constexpr size_t kCSignificantLength = 31;

/// What a layout test checks and the names its files use.
struct LayoutTest {
  std::string unit = "cfgdef";      ///< the unit the Pascal program uses
  /// The Pascal program's name, which is also the two files' base name.
  std::string program = "cfgtest";
  std::string include = "cfgdef.h";  ///< the header as the C file includes it
  /// The prerequisite headers, as the C file includes them before it.
  std::vector<std::string> prerequisites;
  std::string cited = "cfgdef.h";    ///< the header as warnings name it
  /// Every record the unit writes, in its order.
  std::vector<UnitLayout> records;
  /// The unit is portable: the program compiles under every compiler the
  /// unit does, Delphi included, which has no Ofs.
  bool portable = false;
};

/// The base name of the layout test's files for the unit `unit`: cfgtest
/// for cfgdef; else the first 4 characters of the unit's name and "test",
/// which keeps to the 8 characters of a DOS file name.
std::string layout_test_name(const std::string& unit);

/// The name by which a C file in the directory `test_dir` includes the
/// header `header`: its base name when the two are in one directory, else
/// its path from there, "../cfg/user.h", or, where no path from there
/// reaches it (another drive), its own path. Both paths are taken with
/// the system's separators between directories ('/', on Windows '\' as
/// well), "" or one ending in a separator for `test_dir`, relative ones
/// from `cwd`; ".." is undone by name, so links are not followed: the
/// caller gives real paths where they matter.
std::string include_name(const std::string& header, const std::string& test_dir,
                         const std::string& cwd);

/// The text of the C file for `test`, DOS text: C89 that includes
/// <stddef.h> and the header and checks the offset and size of every field
/// placed in the unit that has an address in C, and each record's size,
/// each with a typedef of a char array whose size is negative when the
/// check fails. The typedef is named after the field: offset_of_PATH or
/// size_of_PATH, and size_of_RECORD; in a unit of several records each
/// field's PATH starts with its record's name.
std::string cfgtest_c(const LayoutTest& test);

/// The text of the Pascal program for `test`, DOS text: a Turbo Pascal 7
/// program that uses the unit, compares the offset of each of those fields
/// and the size of each record with the numbers of the C layout, prints a
/// line for each that differs (or "UNIT: layout ok") and ends with Halt(1)
/// when any differs or a record is not checked in full.
std::string cfgtest_pas(const LayoutTest& test);

/// cfgtest.c for the unit cfgdef of the record `layout` alone.
std::string cfgtest_c(const UnitLayout& layout);

/// cfgtest.pas for the unit cfgdef of the record `layout` alone.
std::string cfgtest_pas(const UnitLayout& layout);

#endif  // TOVIMAR_CFGTEST_H_
