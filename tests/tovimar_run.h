// Copyright 2026 The tovimar Authors.
// What the tests that run the built tovimar share: the banner it prints,
// a run of it in a scratch directory and the fixtures it is given. The
// run needs TOVIMAR_PATH and the fixtures FIXTURE_DIR, defined by the test
// program's target; each is declared only where its path is known.

#ifndef TOVIMAR_TESTS_TOVIMAR_RUN_H_
#define TOVIMAR_TESTS_TOVIMAR_RUN_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

/// What a conversion prints on standard output before anything else, and
/// all it prints there (nothing with -q).
inline constexpr char kBanner[] = "\r\nTovimar v1\r\n\r\n";

#ifdef TOVIMAR_PATH
/// Runs the built tovimar with `args` in `dir`.
inline RunResult run_tovimar(const ScratchDir& dir,
                             const std::vector<std::string>& args = {}) {
  std::vector<std::string> argv = {TOVIMAR_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv, dir.path());
}
#endif

#ifdef FIXTURE_DIR
/// The text of the fixture `name`, a path under the fixtures directory;
/// a failed expectation when it cannot be read.
inline std::string fixture(const std::string& name) {
  std::string text;
  EXPECT_TRUE(read_file(std::string(FIXTURE_DIR) + "/" + name, text)) << name;
  return text;
}
#endif

#endif  // TOVIMAR_TESTS_TOVIMAR_RUN_H_
