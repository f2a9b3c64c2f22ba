// Copyright 2026 The tovimar Authors.
// Replacing a file on Windows: the temporary file is created beside the
// target and moved over it in one step; Ctrl-C, Ctrl-Break and closing
// the console window remove it first.

#include "replace_file.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "win_error.h"

namespace {

// The temporary files the console control handler must remove (three at
// once: the unit and the two files of the layout test wait to be renamed
// together). The handler runs on a thread of its own: the lock keeps it from removing a
// file while it is being created, renamed or registered, and keeps the run
// from starting another once the handler has cleaned up.
constexpr int kSlots = 3;
char g_temp_path[kSlots][MAX_PATH];
bool g_have_temp[kSlots] = {};
SRWLOCK g_lock = SRWLOCK_INIT;

// Holds the lock for the life of the object.
class Locked {
 public:
  Locked() { AcquireSRWLockExclusive(&g_lock); }
  ~Locked() { ReleaseSRWLockExclusive(&g_lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// Called for Ctrl-C, Ctrl-Break, closing the console window, logging off
// and shutting down. The lock is kept: the run must not go on to write a
// new temporary file. Returning FALSE passes the event on to the system's
// handler, which ends the process as it would have without this one.
BOOL WINAPI remove_temp_and_end(DWORD) {
  AcquireSRWLockExclusive(&g_lock);
  for (int i = 0; i < kSlots; ++i)
    if (g_have_temp[i]) DeleteFileA(g_temp_path[i]);
  return FALSE;
}

// Returns the slot the handler removes `path` from, or -1. Called with the
// lock held.
int watch_console(const std::string& path) {
  int slot = 0;
  while (slot < kSlots && g_have_temp[slot]) ++slot;
  if (slot == kSlots || path.size() >= sizeof g_temp_path[slot]) return -1;
  std::memcpy(g_temp_path[slot], path.c_str(), path.size() + 1);
  // The handler is installed once, by the first file it must remove.
  bool installed = false;
  for (int i = 0; i < kSlots; ++i) installed = installed || g_have_temp[i];
  if (!installed) SetConsoleCtrlHandler(remove_temp_and_end, TRUE);
  g_have_temp[slot] = true;
  return slot;
}

// Called with the lock held.
void unwatch_console(int slot) {
  if (slot < 0) return;
  g_have_temp[slot] = false;
  for (int i = 0; i < kSlots; ++i)
    if (g_have_temp[i]) return;
  SetConsoleCtrlHandler(remove_temp_and_end, FALSE);
}

// Six letters or digits for a temporary name, different in each process
// and call; CREATE_NEW makes the name safe, this only makes a clash rare.
std::string temp_suffix() {
  static uint64_t calls = 0;
  LARGE_INTEGER ticks;
  QueryPerformanceCounter(&ticks);
  uint64_t x = uint64_t(ticks.QuadPart) ^ (uint64_t(GetCurrentProcessId()) << 32) ^
               (++calls * 0x9e3779b97f4a7c15ull);
  x ^= x >> 31;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 29;
  // Windows ignores case in names: lower-case letters and digits only.
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s(6, ' ');
  for (char& c : s) {
    c = kChars[x % 36];
    x /= 36;
  }
  return s;
}

// The attributes the replaced unit keeps; a new unit gets the usual ones.
DWORD attributes_for(DWORD target_attributes) {
  if (target_attributes == INVALID_FILE_ATTRIBUTES) return FILE_ATTRIBUTE_NORMAL;
  const DWORD kept = target_attributes &
                     (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  return kept ? kept : FILE_ATTRIBUTE_NORMAL;
}

// The directory a file of `path` goes into, for messages.
std::string directory_of(const std::string& path) {
  const size_t sep = path.find_last_of("/\\:");
  if (sep == std::string::npos) return ".";
  return sep == 0 ? path.substr(0, 1) : path.substr(0, sep);
}

// ReadFile and WriteFile of all `size` bytes at offset `at`, as pread and
// pwrite do. Return 0, or the errno.
int read_at(HANDLE handle, char* data, size_t size, uint64_t at) {
  while (size > 0) {
    OVERLAPPED place = {};
    place.Offset = DWORD(at);
    place.OffsetHigh = DWORD(at >> 32);
    DWORD got = 0;
    if (!ReadFile(handle, data, DWORD(size), &got, &place))
      return errno_from_windows(GetLastError());
    if (got == 0) return EIO;
    data += got;
    size -= got;
    at += got;
  }
  return 0;
}

int write_at(HANDLE handle, const char* data, size_t size, uint64_t at) {
  while (size > 0) {
    const DWORD piece = size > (1u << 30) ? (1u << 30) : DWORD(size);
    OVERLAPPED place = {};
    place.Offset = DWORD(at);
    place.OffsetHigh = DWORD(at >> 32);
    DWORD put = 0;
    if (!WriteFile(handle, data, piece, &put, &place))
      return errno_from_windows(GetLastError());
    if (put == 0) return EIO;
    data += put;
    size -= put;
    at += put;
  }
  return 0;
}

}  // namespace

int begin_replacement(const std::string& target, Replacement& r) {
  r.target = target;
  r.temp_path.clear();
  r.refused_dir.clear();
  const DWORD target_attributes = GetFileAttributesA(target.c_str());
  if (target_attributes != INVALID_FILE_ATTRIBUTES) {
    // A read-only unit is kept as it is: replacing it would undo what its
    // owner asked for.
    if (target_attributes & FILE_ATTRIBUTE_READONLY) return EACCES;
    if (target_attributes & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
  }
  Locked locked;
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::string name;
  for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE;
       ++attempt) {
    name = target + "." + temp_suffix();
    // FILE_SHARE_DELETE: the console handler may remove it while it is
    // open for writing.
    handle = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, attributes_for(target_attributes),
                         nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
        r.refused_dir = directory_of(target);
        return errno_from_windows(code);
      }
    }
  }
  if (handle == INVALID_HANDLE_VALUE) return EEXIST;
  r.fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (r.fd < 0) {
    const int err = errno;
    CloseHandle(handle);
    DeleteFileA(name.c_str());
    return err;
  }
  r.temp_path = name;
  r.slot = watch_console(r.temp_path);
  return 0;
}

int commit_replacement(Replacement& r) {
  Locked locked;
  int err = 0;
  if (_close(r.fd) != 0) err = errno;
  r.fd = -1;
  // One rename that replaces the old unit: at every moment the unit is
  // the old one or the new one, never missing or half written.
  if (err == 0 &&
      !MoveFileExA(r.temp_path.c_str(), r.target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    err = errno_from_windows(GetLastError());
  if (err != 0) DeleteFileA(r.temp_path.c_str());
  unwatch_console(r.slot);
  r.slot = -1;
  r.temp_path.clear();
  return err;
}

void abort_replacement(Replacement& r) {
  Locked locked;
  if (r.fd >= 0) _close(r.fd);
  r.fd = -1;
  if (!r.temp_path.empty()) DeleteFileA(r.temp_path.c_str());
  unwatch_console(r.slot);
  r.slot = -1;
  r.temp_path.clear();
}

int insert_into_file(int fd, long offset, const char* data, size_t size) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  LARGE_INTEGER length;
  if (!GetFileSizeEx(handle, &length)) return errno_from_windows(GetLastError());
  const uint64_t file_size = uint64_t(length.QuadPart);
  if (offset < 0 || file_size < uint64_t(offset)) return EINVAL;
  // Moved from the end down, so no byte is overwritten before it is read;
  // the first write grows the file, so a full disk shows at once.
  static char buffer[1 << 16];
  for (uint64_t end = file_size; end > uint64_t(offset);) {
    const size_t n = size_t(std::min<uint64_t>(end - uint64_t(offset), sizeof buffer));
    const uint64_t from = end - n;
    if (int err = read_at(handle, buffer, n, from)) return err;
    if (int err = write_at(handle, buffer, n, from + size)) return err;
    end = from;
  }
  return write_at(handle, data, size, uint64_t(offset));
}
