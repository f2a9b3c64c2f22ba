// Copyright 2026 The tovimar Authors.
// Writing the layout test's two files beside the unit.

#ifndef TOVIMAR_CFGTEST_FILES_H_
#define TOVIMAR_CFGTEST_FILES_H_

#include <string>

#include "cfgtest.h"
#include "replace_file.h"

/// The paths of the layout test's C file and Pascal program for `test`,
/// in the directory `dir` ("" or ending in a separator).
std::string layout_test_c_file(const std::string& dir, const LayoutTest& test);
std::string layout_test_pascal_file(const std::string& dir,
                                    const LayoutTest& test);

/// The layout test's two files, each being written to a temporary file
/// beside it, to be committed with the unit.
struct LayoutTestFiles {
  Replacement c_file, pascal_file;
};

/// Writes the layout test `test` of the directory `dir` to temporary
/// files beside its two files. Returns 0, or the error of the failure
/// with the name of the file it concerns in `file`; no temporary file is
/// then left.
int write_layout_test(const LayoutTest& test, const std::string& dir,
                      LayoutTestFiles& files, std::string& file);

#endif  // TOVIMAR_CFGTEST_FILES_H_
