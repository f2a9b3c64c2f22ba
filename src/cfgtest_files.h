// Copyright 2026 The tovimar Authors.
// Writing the layout test, cfgtest.c and cfgtest.pas, beside the unit.

#ifndef TOVIMAR_CFGTEST_FILES_H_
#define TOVIMAR_CFGTEST_FILES_H_

#include "convert.h"
#include "replace_file.h"

/// Writes cfgtest.c and cfgtest.pas for `layout` in the current directory,
/// each to a temporary file beside it, then renames them and the unit
/// being written (`unit`) over the old files, the unit last, once all three
/// are written and none of the targets is a directory. Returns 0, or the
/// errno of the failure with the name of the file it concerns in `file`;
/// what is not renamed by then is left as it was and no temporary file
/// remains.
int commit_with_layout_test(Replacement& unit, const UnitLayout& layout,
                            const char*& file);

#endif  // TOVIMAR_CFGTEST_FILES_H_
