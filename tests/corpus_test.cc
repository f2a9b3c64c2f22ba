// Copyright 2026 The tovimar Authors.
// Replays the fuzzer's seed corpus and every input it once failed on.

#include <gtest/gtest.h>

#include <string>

#include "run_program.h"
#include "unit_check.h"

namespace {

TEST(FuzzCorpus, EverySeedAndRegressionHolds) {
  int files = 0;
  for (const std::string dir :
       {FUZZ_DIR "/seeds", FUZZ_DIR "/regressions", FIXTURE_DIR "/basic",
        FIXTURE_DIR "/mailer", EXAMPLES_DIR}) {
    for (const std::string& name : list_dir(dir)) {
      std::string header;
      ASSERT_TRUE(read_file(dir + "/" + name, header)) << name;
      EXPECT_EQ(check_conversion(header), "") << name;
      ++files;
    }
  }
  EXPECT_GE(files, 5);
}

}  // namespace
