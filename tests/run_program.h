// Copyright 2026 The tovimar Authors.
// Running a program in a directory of its own, for end-to-end tests.

#ifndef TOVIMAR_TESTS_RUN_PROGRAM_H_
#define TOVIMAR_TESTS_RUN_PROGRAM_H_

#include <string>
#include <vector>

/// How a finished program ended and what it printed.
struct RunResult {
  int exit_code = -1;   ///< exit status, or -1 when a signal ended it
  int signal = 0;       ///< the signal that ended it, or 0
  std::string out;      ///< standard output
  std::string err;      ///< standard error
};

/// Limits and interventions for one run.
struct RunOptions {
  long file_size_limit = -1;  ///< RLIMIT_FSIZE in bytes, or -1 for none
  double kill_after = -1;     ///< seconds before SIGKILL, or -1 for never
  double timeout = 120;       ///< seconds before the run is killed as hung
  long stack_limit = -1;      ///< RLIMIT_STACK in bytes, or -1 to keep it
  long address_space_limit = -1;  ///< RLIMIT_AS in bytes, or -1 to keep it
  /// Run as this user and group (from root), or -1 to keep them.
  int uid = -1, gid = -1;
};

/// Runs `argv` with `dir` as its working directory and no standard input.
RunResult run_program(const std::vector<std::string>& argv,
                      const std::string& dir, const RunOptions& options = {});

/// Starts `argv` with `dir` as its working directory, its standard input
/// from /dev/null and its output to `out_fd` and `err_fd` (/dev/null when
/// -1); returns the process id, for waitpid.
int start_program(const std::vector<std::string>& argv, const std::string& dir,
                  int out_fd = -1, int err_fd = -1,
                  const RunOptions& options = {});

/// Makes a fresh empty directory under the system's temporary directory.
std::string make_temp_dir();

/// Removes `dir` and everything in it.
void remove_tree(const std::string& dir);

/// Reads a whole file; returns false when it cannot be read.
bool read_file(const std::string& path, std::string& contents);

/// Writes a whole file, replacing it; returns false on failure.
bool write_file(const std::string& path, const std::string& contents);

/// Lists the names in `dir`, sorted, without "." and "..".
std::vector<std::string> list_dir(const std::string& dir);

/// Lists the names in `dir` other than cfgdef.h and cfgdef.pas, sorted:
/// what a run left behind.
std::vector<std::string> leftovers(const std::string& dir);

/// A fresh scratch directory, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir() : path_(make_temp_dir()) {}
  ~ScratchDir() { remove_tree(path_); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  /// The directory.
  const std::string& path() const { return path_; }
  /// The path of `name` in it.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

#endif  // TOVIMAR_TESTS_RUN_PROGRAM_H_
