// Copyright 2026 The tovimar Authors.

#include "cfgtest_files.h"

#include <errno.h>
#include <sys/stat.h>

#include <string>

#include "cfgtest.h"
#include "fd_stream.h"

namespace {

constexpr char kCTestFile[] = "cfgtest.c";
constexpr char kPascalTestFile[] = "cfgtest.pas";

// Begins replacing `name` and writes all of `text` to it.
int write_replacement(const char* name, const std::string& text,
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
int check_renamable(const char* target) {
  struct stat st;
  if (stat(target, &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
  return 0;
}

}  // namespace

int commit_with_layout_test(Replacement& unit, const UnitLayout& layout,
                            const char*& file) {
  Replacement c_test, pascal_test;
  const auto fail = [&](const char* name, int err) {
    file = name;
    abort_replacement(c_test);
    abort_replacement(pascal_test);
    abort_replacement(unit);
    return err;
  };
  if (int err = write_replacement(kCTestFile, cfgtest_c(layout), c_test))
    return fail(kCTestFile, err);
  if (int err = write_replacement(kPascalTestFile, cfgtest_pas(layout),
                                  pascal_test))
    return fail(kPascalTestFile, err);
  for (const char* name : {kCTestFile, kPascalTestFile, unit.target.c_str()})
    if (int err = check_renamable(name)) return fail(name, err);
  if (int err = commit_replacement(c_test)) return fail(kCTestFile, err);
  if (int err = commit_replacement(pascal_test))
    return fail(kPascalTestFile, err);
  file = unit.target.c_str();
  return commit_replacement(unit);
}
