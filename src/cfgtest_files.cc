// Copyright 2026 The tovimar Authors.

#include "cfgtest_files.h"

#include <errno.h>
#include <sys/stat.h>

#include <string>

#include "cfgtest.h"
#include "fd_stream.h"

namespace {

// Begins replacing `name` and writes all of `text` to it.
int write_replacement(const std::string& name, const std::string& text,
                      Replacement& r) {
  if (int err = begin_replacement(name, r)) return err;
  FdWriteBuf out(r.fd);
  out.sputn(text.data(), std::streamsize(text.size()));
  out.pubsync();
  if (int err = out.error()) {
    abort_replacement(r);
    return err;
  }
  return 0;
}

// A rename fails over a directory: found before any file is renamed, so
// that all three are replaced or none.
int check_renamable(const std::string& target) {
  struct stat st;
  if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
  return 0;
}

}  // namespace

std::string layout_test_c_file(const std::string& dir, const LayoutTest& test) {
  return dir + test.program + ".c";
}

std::string layout_test_pascal_file(const std::string& dir,
                                    const LayoutTest& test) {
  return dir + test.program + ".pas";
}

int commit_with_layout_test(Replacement& unit, const LayoutTest& test,
                            const std::string& dir, std::string& file) {
  const std::string c_file = layout_test_c_file(dir, test);
  const std::string pascal_file = layout_test_pascal_file(dir, test);
  Replacement c_test, pascal_test;
  const auto fail = [&](const std::string& name, int err) {
    file = name;
    abort_replacement(c_test);
    abort_replacement(pascal_test);
    abort_replacement(unit);
    return err;
  };
  if (int err = write_replacement(c_file, cfgtest_c(test), c_test))
    return fail(c_file, err);
  if (int err = write_replacement(pascal_file, cfgtest_pas(test), pascal_test))
    return fail(pascal_file, err);
  for (const std::string& name : {c_file, pascal_file, unit.target})
    if (int err = check_renamable(name)) return fail(name, err);
  if (int err = commit_replacement(c_test)) return fail(c_file, err);
  if (int err = commit_replacement(pascal_test)) return fail(pascal_file, err);
  file = unit.target;
  return commit_replacement(unit);
}
