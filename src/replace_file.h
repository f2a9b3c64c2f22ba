// Copyright 2026 The tovimar Authors.
// Replacing a file only once its new contents are completely written.

#ifndef TOVIMAR_REPLACE_FILE_H_
#define TOVIMAR_REPLACE_FILE_H_

#include <string>

/// A new version of a file being written beside it under a temporary name.
struct Replacement {
  std::string target;     ///< the file that is replaced on commit
  std::string temp_path;  ///< the temporary file being written
  int fd = -1;            ///< open for reading and writing while it lasts
  int slot = -1;          ///< where the signal handlers find its name
  /// After a failed begin: the directory that refused the temporary file,
  /// or "" when the target itself is what fails.
  std::string refused_dir;
};

/// Creates a fresh temporary file `target`.XXXXXX beside it, with the
/// permissions `target` has (or those a new file would get). A symbolic
/// link is followed: the file it points to is the one replaced, and a
/// dangling link's target is created. Fails with the error that opening
/// the target for writing would give, and changes nothing, when the caller
/// may not write it. Until commit or abort, any catchable signal that
/// would end the process, a stack overflow included, removes the file and
/// then ends the process with that signal. The first call installs the
/// handlers for the rest of the process: a signal that comes when no
/// replacement is under way ends it as the default action would, and one
/// that was ignored stays ignored.
/// Returns 0, or the errno of the failure.
int begin_replacement(const std::string& target, Replacement& r);

/// Closes the temporary file and renames it over the target. On failure
/// the temporary file is removed, the target is left as it was, and the
/// errno is returned; returns 0 on success.
int commit_replacement(Replacement& r);

/// Closes and removes the temporary file; the target is left as it was.
void abort_replacement(Replacement& r);

/// Inserts `size` bytes at `data` into the file open on `fd` at `offset`,
/// moving what follows up in place: the file needs only `size` more bytes
/// of space, not a second copy. Returns 0, or the errno of the failure.
int insert_into_file(int fd, long offset, const char* data, size_t size);

#endif  // TOVIMAR_REPLACE_FILE_H_
