// Copyright 2026 The tovimar Authors.
// What the entry needs of the operating system besides replacing the unit:
// one implementation for POSIX systems, one for Windows.

#ifndef TOVIMAR_PLATFORM_H_
#define TOVIMAR_PLATFORM_H_

#include <string>

#include "preprocess.h"

/// Opens the null device on each of the standard streams that is closed,
/// so that no file opened later takes its place: a warning written to a
/// closed standard error must not land in the unit. Returns false when
/// one cannot be opened.
bool open_closed_standard_streams();

/// Sets the process up for a conversion run, once the options are read:
/// on POSIX systems a closed pipe or a file-size limit must end in a
/// reported write error, not kill the run; on Windows standard output is
/// switched to binary mode, so the banner's CR LF is written as it is.
void prepare_process();

/// Ends the process with exit status `status`, standard output and error
/// written out first. On POSIX systems nothing else is done on the way
/// out: the static tables are left for the system to take back, as are
/// the run's, rather than taken apart one by one; the sanitizer builds
/// exit as usual, so that the leak check runs.
[[noreturn]] void end_process(int status);

/// Opens `path` for reading, as binary bytes. Returns the descriptor, or
/// -1 with errno set.
int open_header(const char* path);

/// Why the file open on `fd` cannot be read as a header, or nullptr: a
/// header is a regular file or a pipe, and not standard input, since the
/// unit's name and place come from the header's own name.
const char* header_refused(int fd);

/// The identity of the file open on `fd`, the same for every name of one
/// file: its device and file number (volume and file index on Windows);
/// "" when it cannot be had.
std::string identity_of(int fd);

/// The identity of the file `path` names, links followed; "" when there
/// is no such file.
std::string identity_of(const std::string& path);

/// The directory `dir` ("" for the current one) as an absolute path
/// without links, "." or "..", as the system finds files through it; ""
/// when it cannot be had. On Windows ".." is undone by name, as Windows
/// itself does, and either slash may stand between directories.
std::string real_directory(const std::string& dir);

/// Opens a quoted include at `name`, a path worked out beside the header.
/// Only a regular file is read; its identity names the file itself,
/// whatever name the header gives it.
IncludeFile open_include(const std::string& name);

#endif  // TOVIMAR_PLATFORM_H_
