// Copyright 2026 The tovimar Authors.
// libFuzzer target: converts arbitrary bytes as a header and checks what
// must hold for every input.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "unit_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = check_conversion(
      std::string_view(reinterpret_cast<const char*>(data), size));
  if (!fault.empty()) {
    fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    abort();
  }
  return 0;
}
