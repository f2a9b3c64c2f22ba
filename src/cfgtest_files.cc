// Copyright 2026 The tovimar Authors.

#include "cfgtest_files.h"

#include <string>

#include "cfgtest.h"
#include "fd_stream.h"

namespace {

// Begins replacing `name` and writes all of `text` to it.
int write_replacement(const std::string& name, const std::string& text,
                      Replacement& r) {
  // A failure here returns before any writer exists, and the caller gets that error unchanged.
  if (int err = begin_replacement(name, r)) return err;
  FdWriter out(r.fd);
  out.write(text.data(), text.size());
  if (!out.flush()) {
    // Read before the abort, so the error returned is the one from writing, whatever the clean-up
    // does.
    const int err = out.error();
    abort_replacement(r);
    return err;
  }
  return 0;
}

}  // namespace

// Joins the parts as they are: "out/" and "msgatest" give "out/msgatest.c", while "out" would give
// "outmsgatest.c".
std::string layout_test_c_file(const std::string& dir, const LayoutTest& test) {
  return dir + test.program + ".c";
}

std::string layout_test_pascal_file(const std::string& dir,
                                    const LayoutTest& test) {
  return dir + test.program + ".pas";
}

int write_layout_test(const LayoutTest& test, const std::string& dir,
                      LayoutTestFiles& files, std::string& file) {
  const std::string c_file = layout_test_c_file(dir, test);
  const std::string pascal_file = layout_test_pascal_file(dir, test);
  if (int err = write_replacement(c_file, cfgtest_c(test), files.c_file)) {
    file = c_file;
    return err;
  }
  if (int err = write_replacement(pascal_file, cfgtest_pas(test),
                                  files.pascal_file)) {
    // The C file's temporary is complete by now but must go too, since both files are committed or
    // given up together. The Pascal one was dealt with in write_replacement.
    abort_replacement(files.c_file);
    file = pascal_file;
    return err;
  }
  return 0;
}
