// Copyright 2026 The tovimar Authors.
// Replacing a file only once its new contents are completely written.

#ifndef TOVIMAR_REPLACE_FILE_H_
#define TOVIMAR_REPLACE_FILE_H_

#include <string>

/// A new version of a file being written beside it under a temporary name.
struct Replacement {
  std::string target;     ///< the file that is replaced on commit
  std::string temp_path;  ///< the temporary file being written
  int fd = -1;            ///< open for writing while the replacement lasts
  int slot = -1;          ///< where the signal handlers find its name
};

/// Creates a fresh temporary file `target`.XXXXXX beside it, with the
/// permissions `target` has (or those a new file would get). Until commit
/// or abort, any catchable signal that would end the process removes it
/// and then ends the process with that signal.
/// Returns 0, or the errno of the failure.
int begin_replacement(const std::string& target, Replacement& r);

/// Closes the temporary file and renames it over the target. On failure
/// the temporary file is removed, the target is left as it was, and the
/// errno is returned; returns 0 on success.
int commit_replacement(Replacement& r);

/// Closes and removes the temporary file; the target is left as it was.
void abort_replacement(Replacement& r);

/// Writes all `size` bytes at `data` to `fd`. Returns 0, or the errno of
/// the failure.
int write_all(int fd, const char* data, size_t size);

/// Appends the bytes of `from_fd` from `offset` to its end to `to_fd`.
/// Returns 0, or the errno of the failure.
int copy_file_tail(int from_fd, long offset, int to_fd);

#endif  // TOVIMAR_REPLACE_FILE_H_
