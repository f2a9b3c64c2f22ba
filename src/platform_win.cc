// Copyright 2026 The tovimar Authors.
// The entry's Windows side: binary standard output, opening files as
// bytes, file identity from the volume and the file index.

#include "platform.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "fd_stream.h"
#include "win_error.h"

namespace {

// The C runtime refuses to open a directory with "Permission denied"; the
// message names the real reason, as on POSIX systems.
void name_directory_error(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (errno == EACCES && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY))
    errno = EISDIR;
}

// Opens `path` for reading as bytes: no CR LF or Ctrl-Z handling by the C
// runtime (the DOS text reader does that), not inherited by children.
int open_bytes(const char* path) {
  const int fd = _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) name_directory_error(path);
  return fd;
}

}  // namespace

bool open_closed_standard_streams() {
  // The C runtime keeps descriptors 0, 1 and 2 for the standard handles
  // whether or not a handle stands behind them, so a file opened later
  // never takes a standard stream's number.
  return true;
}

void prepare_process() {
  // The banner holds its own CR LF; a text-mode stream would write CR CR
  // LF. Help and version come before this, in text mode, and standard
  // error stays in text mode: every "\n" of theirs goes out as one CR LF,
  // as the lines of other Windows programs end.
  _setmode(_fileno(stdout), _O_BINARY);
}

void end_process(int status) { exit(status); }

int open_header(const char* path) { return open_bytes(path); }

namespace {

// The volume serial number and the file index name one file, whatever
// path reaches it: "types.h", ".\TYPES.H" and "sub\..\types.h" alike.
std::string identity(const BY_HANDLE_FILE_INFORMATION& info) {
  const uint64_t index =
      (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(index);
}

std::string identity_of_handle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(handle, &info))
    return std::string();
  return identity(info);
}

}  // namespace

const char* header_refused(int fd) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  const DWORD type = GetFileType(handle);
  if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE)
    return "not a regular file or a pipe";
  const std::string own = identity_of_handle(handle);
  if (!own.empty() && own == identity_of(0))
    return "the header is standard input; give the header's own file name";
  return nullptr;
}

std::string identity_of(int fd) {
  return identity_of_handle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
}

std::string identity_of(const std::string& path) {
  const HANDLE handle =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                       FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::string();
  const std::string id = identity_of_handle(handle);
  CloseHandle(handle);
  return id;
}

std::string real_directory(const std::string& dir) {
  char* full = _fullpath(nullptr, dir.empty() ? "." : dir.c_str(), 0);
  if (!full) return std::string();
  std::string path = full;
  free(full);
  // "C:\" keeps its separator; a directory below it does not.
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/'))
    path.pop_back();
  if (path.size() == 3 && path[1] == ':') path.pop_back();
  return path;
}

// The name is opened as the header gives it: "..\common\types.h", a drive
// letter and either slash all mean to Windows what they mean to DOS.
// Only a file on disk is read: a device such as CON or a pipe could hang
// the run.
IncludeFile open_include(const std::string& name) {
  IncludeFile f;
  const int fd = open_bytes(name.c_str());
  if (fd < 0) {
    f.error = strerror(errno);
    return f;
  }
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    f.error = "not a regular file";
  } else if (!GetFileInformationByHandle(handle, &info)) {
    f.error = strerror(errno_from_windows(GetLastError()));
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    f.error = strerror(EISDIR);
  }
  if (!f.error.empty()) {
    _close(fd);
    return f;
  }
  f.identity = identity(info);
  f.stream = std::make_unique<FdFileReader>(fd);
  return f;
}
