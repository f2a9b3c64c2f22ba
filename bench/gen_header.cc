// Copyright 2026 The tovimar Authors.
// gen_header: writes a synthetic cfgdef.h to standard output.
// Usage: gen_header MEMBERS [SEED] [varied|aligned]

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "header_gen.h"

int main(int argc, char** argv) {
  if (argc < 2 || atol(argv[1]) <= 0) {
    fprintf(stderr, "usage: gen_header MEMBERS [SEED] [varied|aligned]\n");
    return 2;
  }
  HeaderOptions options;
  options.members = atol(argv[1]);
  options.seed = argc > 2 ? unsigned(atol(argv[2])) : 1;
  options.varied = argc > 3;
  options.word_aligned = argc > 3 && std::string(argv[3]) == "aligned";
  std::ios::sync_with_stdio(false);
  generate_header(options, std::cout, nullptr);
  return std::cout.good() ? 0 : 1;
}
