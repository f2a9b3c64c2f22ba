// Copyright 2026 The tovimar Authors.
// pair_timer: times two commands as whole processes, interleaved.
// Usage: pair_timer [--fresh FILE] ROUNDS DIR COMMAND_A... -- COMMAND_B...
// Runs A and B in turn ROUNDS times (after one warm-up each), A first in
// even rounds and B first in odd ones, with DIR as the working directory
// and output thrown away, then prints the median wall time of each in
// milliseconds and the median of the ratios A/B taken pair by pair, which
// holds when the machine's speed drifts. With --fresh, FILE (in DIR) is
// removed before every run, outside the timing.

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double run_ms(char** argv, const char* dir) {
  timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    if (chdir(dir) != 0) _exit(126);
    execvp(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  clock_gettime(CLOCK_MONOTONIC, &end);
  // Exit 2 is a whole run too: tovimar writes the unit and says that it
  // no longer matches, as it must for a record of more than 64 KiB.
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 2)) {
    fprintf(stderr, "pair_timer: %s failed\n", argv[0]);
    exit(1);
  }
  return double(end.tv_sec - start.tv_sec) * 1e3 +
         double(end.tv_nsec - start.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2]
                      : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* fresh = nullptr;
  if (argc > 2 && std::strcmp(argv[1], "--fresh") == 0) {
    fresh = argv[2];
    argv += 2;
    argc -= 2;
  }
  int split = 0;
  for (int i = 3; i < argc; ++i)
    if (std::strcmp(argv[i], "--") == 0) split = i;
  if (argc < 6 || split == 0 || split == 3 || split == argc - 1 ||
      atoi(argv[1]) <= 0) {
    fprintf(stderr,
            "usage: pair_timer [--fresh FILE] ROUNDS DIR COMMAND_A... -- "
            "COMMAND_B...\n");
    return 2;
  }
  const int rounds = atoi(argv[1]);
  const char* dir = argv[2];
  argv[split] = nullptr;
  char** a = argv + 3;
  char** b = argv + split + 1;
  const std::string fresh_path =
      fresh ? std::string(dir) + "/" + fresh : std::string();
  auto timed = [&](char** command) {
    if (fresh) unlink(fresh_path.c_str());
    return run_ms(command, dir);
  };
  timed(a);
  timed(b);
  std::vector<double> ta, tb, ratio;
  for (int r = 0; r < rounds; ++r) {
    if (r % 2 == 0) {
      ta.push_back(timed(a));
      tb.push_back(timed(b));
    } else {
      tb.push_back(timed(b));
      ta.push_back(timed(a));
    }
    ratio.push_back(ta.back() / tb.back());
  }
  printf("%.3f %.3f %.3f\n", median(ta), median(tb), median(ratio));
  return 0;
}
