// Copyright 2026 The tovimar Authors.
// The layout test: cfgtest.c and cfgtest.pas, which the user's own C and
// Pascal compilers build to prove that the unit's record _cfg has the
// layout of struct _cfg.

#ifndef TOVIMAR_CFGTEST_H_
#define TOVIMAR_CFGTEST_H_

#include <string>

#include "convert.h"

/// The C side's check names are significant to this many characters on the
/// DOS compilers: each is unique within them.
constexpr size_t kCSignificantLength = 31;

/// The text of cfgtest.c for `layout`, DOS text: C89 that includes
/// <stddef.h> and "cfgdef.h" and checks the offset and size of every field
/// placed in the unit that has an address in C, and the record's size, each
/// with a typedef of a char array whose size is negative when the check
/// fails. The typedef is named after the field: offset_of_PATH or
/// size_of_PATH.
std::string cfgtest_c(const UnitLayout& layout);

/// The text of cfgtest.pas for `layout`, DOS text: a Turbo Pascal 7
/// program that uses the unit, compares each of those fields' offset and
/// SizeOf(_cfg) with the numbers of the C layout, prints a line for each
/// that differs (or "cfgdef: layout ok") and ends with Halt(1) when any
/// differs or the record is not checked in full.
std::string cfgtest_pas(const UnitLayout& layout);

#endif  // TOVIMAR_CFGTEST_H_
