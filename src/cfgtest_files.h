// Copyright 2026 The tovimar Authors.
// Writing the layout test's two files beside the unit.

#ifndef TOVIMAR_CFGTEST_FILES_H_
#define TOVIMAR_CFGTEST_FILES_H_

#include <string>

#include "cfgtest.h"
#include "replace_file.h"

/// The paths of the layout test's C file and Pascal program for `test`,
/// in the directory `dir` ("" or ending in '/').
std::string layout_test_c_file(const std::string& dir, const LayoutTest& test);
std::string layout_test_pascal_file(const std::string& dir,
                                    const LayoutTest& test);

/// Writes the layout test `test` in the directory `dir`, each file to a
/// temporary file beside it, then renames them and the unit being written
/// (`unit`) over the old files, the unit last, once all three are written
/// and none of the targets is a directory. Returns 0, or the errno of the
/// failure with the name of the file it concerns in `file`; what is not
/// renamed by then is left as it was and no temporary file remains.
int commit_with_layout_test(Replacement& unit, const LayoutTest& test,
                            const std::string& dir, std::string& file);

#endif  // TOVIMAR_CFGTEST_FILES_H_
