// Copyright 2026 The tovimar Authors.
// Replacing a file only once its new contents are completely written.

#ifndef TOVIMAR_REPLACE_FILE_H_
#define TOVIMAR_REPLACE_FILE_H_

#include <string>
#include <vector>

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

/// Creates a fresh temporary file `target`.XXXXXX beside it (with the
/// name cut short when the directory holds no name that long), with the
/// permissions `target` has, set-ID bits never, or those a new file would
/// get; its owner and group too where the process may give them, as
/// `sed -i` does. A symbolic link is followed: the file it points to is
/// the one replaced, and a dangling link's target is created. A target
/// that exists and is not a regular file (a FIFO, a device, a directory)
/// is refused with kNotARegularFile. Fails with the error that opening
/// the target for writing would give, and changes nothing, when the caller
/// may not write it. Until commit or abort, any catchable signal that
/// would end the process, a stack overflow included, removes the file and
/// then ends the process with that signal. The first call installs the
/// handlers for the rest of the process: a signal that comes when no
/// replacement is under way ends it as the default action would, and one
/// that was ignored stays ignored.
/// Returns 0, the errno of the failure, or one of the refusals below.
int begin_replacement(const std::string& target, Replacement& r);

/// Failures of begin_replacement that no errno names.
enum ReplacementRefusal : int {
  kNotARegularFile = -1,     ///< the target is a FIFO, a device, a socket
  kReservedDeviceName = -2,  ///< on Windows: a device's name, as NUL or AUX
};

/// The text of an error that a function here returned: strerror's, or
/// the refusal's.
const char* replacement_error_text(int err);

/// What committing several replacements together did.
struct CommitResult {
  int error = 0;        ///< 0, or the error of the one that failed
  size_t failed = 0;    ///< the index of the one that failed
  size_t replaced = 0;  ///< how many were renamed over their targets first
};

/// Renames the temporary files of `list` over their targets, in order, as
/// one step: under a lock on the directory of the last one's target, so
/// that another run committing there waits until all are renamed, and
/// with signals held back. Every rename's preconditions are checked
/// before the first, so that a failure found there replaces nothing; a
/// rename that fails anyway leaves the ones before it done. Whatever
/// happens, no temporary file is left.
CommitResult commit_together(const std::vector<Replacement*>& list);

/// Renames the file `from` over `to`; returns 0, or the errno.
using RenameFile = int (*)(const char* from, const char* to);

/// For tests: commit_together with `rename_file` for each rename.
CommitResult commit_together(const std::vector<Replacement*>& list,
                             RenameFile rename_file);

/// Removes the temporary file of every replacement under way, for a run
/// that must end at once (out of memory): the targets are left as they
/// were. Calls only what a signal handler may.
void remove_temporary_files();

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
