// Copyright 2026 The tovimar Authors.

#include "run_program.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Runs programs as child processes and handles the files around them. start_program forks, then
// sets up descriptors, user, directory and limits in the child before it execs; run_program hands
// it two temporary files for output, polls until the child has ended, killing it at a deadline,
// then reads the files back and deletes them. Time is taken from the monotonic clock, so setting
// the system time cannot move a deadline. make_temp_dir reports failure as an empty string, which
// remove_tree takes as nothing to remove.
double now_seconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

}  // namespace

int start_program(const std::vector<std::string>& argv, const std::string& dir,
                  int out_fd, int err_fd, const RunOptions& options) {
  pid_t pid = fork();
  // The parent, or a failed fork with its -1, leaves here; what follows runs in the child, which
  // ends through _exit so that buffers and exit handlers copied from the parent do not run twice.
  if (pid != 0) return pid;
  int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(out_fd >= 0 ? out_fd : null_fd, 1);
  dup2(err_fd >= 0 ? err_fd : null_fd, 2);
  // Groups change first, because after setuid has given up root the process may no longer change
  // them. A refusal here ends the child with 125, a failed chdir with 126 and a failed execv with
  // 127.
  if (options.gid >= 0 && (setgroups(0, nullptr) != 0 || setgid(gid_t(options.gid)) != 0))
    _exit(125);
  if (options.uid >= 0 && setuid(uid_t(options.uid)) != 0) _exit(125);
  if (chdir(dir.c_str()) != 0) _exit(126);
  const struct {
    int resource;
    long value;
  } limits[] = {{RLIMIT_FSIZE, options.file_size_limit},
                {RLIMIT_STACK, options.stack_limit},
                {RLIMIT_AS, options.address_space_limit}};
  for (const auto& l : limits) {
    if (l.value < 0) continue;
    struct rlimit lim;
    lim.rlim_cur = lim.rlim_max = rlim_t(l.value);
    setrlimit(l.resource, &lim);
  }
  // A signal test must not leave a core file among the leftovers it checks.
  struct rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

RunResult run_program(const std::vector<std::string>& argv,
                      const std::string& dir, const RunOptions& options) {
  RunResult result;
  // Output goes to files, so a large amount of it cannot block the child.
  char out_path[] = "/tmp/tovimar-out-XXXXXX";
  char err_path[] = "/tmp/tovimar-err-XXXXXX";
  int out_fd = mkstemp(out_path);
  int err_fd = mkstemp(err_path);
  if (out_fd < 0 || err_fd < 0) return result;

  const pid_t pid = start_program(argv, dir, out_fd, err_fd, options);

  const double start = now_seconds();
  int status = 0;
  bool killed = false;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    const double elapsed = now_seconds() - start;
    if (!killed && ((options.kill_after >= 0 && elapsed >= options.kill_after) ||
                    elapsed >= options.timeout)) {
      kill(pid, SIGKILL);
      killed = true;
    }
    usleep(1000);
  }
  // A child killed by the loop above keeps exit_code -1 and has signal SIGKILL, whether kill_after
  // or timeout ended it.
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  close(out_fd);
  close(err_fd);
  read_file(out_path, result.out);
  read_file(err_path, result.err);
  unlink(out_path);
  unlink(err_path);
  return result;
}

std::string make_temp_dir() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base ? base : "/tmp") + "/tovimar-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return std::string();
  return pattern;
}

void remove_tree(const std::string& dir) {
  if (dir.empty()) return;
  for (const std::string& name : list_dir(dir)) {
    const std::string path = dir + "/" + name;
    // A directory makes unlink fail and is then entered; a symbolic link is itself removed, so its
    // target is left alone.
    if (unlink(path.c_str()) != 0) remove_tree(path);
  }
  rmdir(dir.c_str());
}

bool read_file(const std::string& path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  contents = ss.str();
  return true;
}

bool write_file(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), std::streamsize(contents.size()));
  // Closing flushes what is still buffered, so a write that fails only then is seen in the
  // stream's state below.
  out.close();
  return bool(out);
}

std::vector<std::string> list_dir(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) return names;
  while (struct dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> leftovers(const std::string& dir) {
  std::vector<std::string> extra;
  for (const std::string& name : list_dir(dir))
    if (name != "cfgdef.h" && name != "cfgdef.pas") extra.push_back(name);
  return extra;
}
