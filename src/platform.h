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

/// Opens `path` for reading, as binary bytes. Returns the descriptor, or
/// -1 with errno set.
int open_header(const char* path);

/// Returns true when `path` names the file open on `fd`, by whatever
/// name: the same device and file number (volume and file index on
/// Windows).
bool is_same_file(int fd, const std::string& path);

/// Opens a quoted include beside cfgdef.h (the current directory). Only a
/// regular file is read; its identity names the file itself, whatever
/// name the header gives it.
IncludeFile open_include(const std::string& name);

#endif  // TOVIMAR_PLATFORM_H_
