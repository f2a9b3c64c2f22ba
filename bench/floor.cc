// Copyright 2026 The tovimar Authors.
// floor: the input and output every conversion has to do, and nothing
// else. Reads cfgdef.h in pieces of at most 1 MiB, writes UNIT_BYTES bytes (taken
// from what it read) to a temporary file beside cfgdef.pas and renames it
// over cfgdef.pas, exactly as tovimar replaces its unit.
// Usage: floor UNIT_BYTES

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "replace_file.h"

int main(int argc, char** argv) {
  if (argc != 2 || atol(argv[1]) < 0) {
    fprintf(stderr, "usage: floor UNIT_BYTES\n");
    return 2;
  }
  long left = atol(argv[1]);
  const int in = open("cfgdef.h", O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0) {
    perror("floor: cfgdef.h");
    return 1;
  }
  // Pieces of 1 MiB, or one piece as large as the larger file: a small
  // header must not pay for clearing a buffer it never fills.
  const size_t piece_size =
      size_t(std::min<long>(1 << 20, std::max<long>({1, long(st.st_size), left})));
  std::vector<char> piece(piece_size, ' ');
  Replacement unit;
  if (int err = begin_replacement("cfgdef.pas", unit)) {
    fprintf(stderr, "floor: cfgdef.pas: %s\n", strerror(err));
    return 1;
  }
  bool input_left = true;
  while (left > 0 || input_left) {
    ssize_t got = 0;
    if (input_left) {
      got = read(in, piece.data(), piece_size);
      if (got <= 0) input_left = false;
    }
    // As many bytes out as the unit has, in pieces as large as the input's.
    const size_t out = size_t(left < long(piece_size) ? left : long(piece_size));
    if (out > 0 && write(unit.fd, piece.data(), out) != ssize_t(out)) {
      perror("floor: write");
      abort_replacement(unit);
      return 1;
    }
    left -= long(out);
  }
  close(in);
  if (int err = commit_replacement(unit)) {
    fprintf(stderr, "floor: cfgdef.pas: %s\n", strerror(err));
    return 1;
  }
  return 0;
}
