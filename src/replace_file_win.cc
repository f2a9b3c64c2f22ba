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
#include <string>
#include <vector>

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

// Returns true when the base name of `path` is a device's that Windows
// keeps in every directory: CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to
// LPT9, in any case and with any extension ("aux.pas", "NUL.tar.gz").
bool is_reserved_device_name(const std::string& path) {
  const size_t base = path.find_last_of("/\\:");
  std::string name = path.substr(base == std::string::npos ? 0 : base + 1);
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL")
    return true;
  return name.size() == 4 && (name.rfind("COM", 0) == 0 || name.rfind("LPT", 0) == 0) &&
         name[3] >= '1' && name[3] <= '9';
}

// Renames `from` over `to` in one step; returns 0, or the errno.
int move_over(const char* from, const char* to) {
  // One rename that replaces the old file: at every moment it is the old
  // one or the new one, never missing or half written.
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  return errno_from_windows(GetLastError());
}

// The directory a file of `path` goes into, for messages.
std::string directory_of(const std::string& path) {
  const size_t sep = path.find_last_of("/\\:");
  if (sep == std::string::npos) return ".";
  return sep == 0 ? path.substr(0, 1) : path.substr(0, sep);
}

// Holds a lock on the directory that `target` is in while it lives: a
// mutex named after the directory's volume and file index, which every
// run that commits there waits for. A directory that cannot be opened is
// not locked.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::string& target) {
    const HANDLE dir = CreateFileA(
        directory_of(target).c_str(), 0,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (dir == INVALID_HANDLE_VALUE) return;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(dir, &info);
    CloseHandle(dir);
    if (!known) return;
    const std::string name =
        "Local\\tovimar-" + std::to_string(info.dwVolumeSerialNumber) + "-" +
        std::to_string((uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
    mutex_ = CreateMutexA(nullptr, FALSE, name.c_str());
    if (mutex_) WaitForSingleObject(mutex_, INFINITE);
  }
  ~DirectoryLock() {
    if (!mutex_) return;
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  HANDLE mutex_ = nullptr;
};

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

const char* replacement_error_text(int err) {
  switch (err) {
    case kNotARegularFile:
      return "not a regular file: only a regular file is replaced";
    case kReservedDeviceName:
      return "the name is a device's, which Windows keeps in every "
             "directory (CON, PRN, AUX, NUL, COM1, LPT1, ...)";
    default:
      return strerror(err);
  }
}

int begin_replacement(const std::string& target, Replacement& r) {
  r.target = target;
  r.temp_path.clear();
  r.refused_dir.clear();
  if (is_reserved_device_name(target)) return kReservedDeviceName;
  const DWORD target_attributes = GetFileAttributesA(target.c_str());
  if (target_attributes != INVALID_FILE_ATTRIBUTES) {
    // A read-only unit is kept as it is: replacing it would undo what its
    // owner asked for.
    if (target_attributes & FILE_ATTRIBUTE_READONLY) return EACCES;
    if (target_attributes & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
    // A pipe or a device by its own name is never replaced by a file.
    const HANDLE existing = CreateFileA(
        target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, 0, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
      const DWORD type = GetFileType(existing);
      CloseHandle(existing);
      if (type != FILE_TYPE_DISK) return kNotARegularFile;
    }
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
  if (err == 0) err = move_over(r.temp_path.c_str(), r.target.c_str());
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

CommitResult commit_together(const std::vector<Replacement*>& list,
                             RenameFile rename_file) {
  CommitResult result;
  if (list.empty()) return result;
  const DirectoryLock locked(list.back()->target);
  int err = 0;
  size_t failed = 0;
  {
    const Locked held;  // the console handler waits until all are renamed
    for (size_t i = 0; i < list.size() && err == 0; ++i) {
      if (_close(list[i]->fd) != 0) {
        err = errno;
        failed = i;
      }
      list[i]->fd = -1;
    }
    // A rename fails over a directory: found before any file is renamed.
    for (size_t i = 0; i < list.size() && err == 0; ++i) {
      const DWORD attributes = GetFileAttributesA(list[i]->target.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        err = EISDIR;
        failed = i;
      }
    }
    for (size_t i = 0; i < list.size() && err == 0; ++i) {
      Replacement& r = *list[i];
      if ((err = rename_file(r.temp_path.c_str(), r.target.c_str())) != 0) {
        failed = i;
        break;
      }
      unwatch_console(r.slot);
      r.slot = -1;
      r.temp_path.clear();
      result.replaced = i + 1;
    }
  }
  if (err != 0) {
    result.error = err;
    result.failed = failed;
    // Those renamed already have nothing left to remove.
    for (Replacement* r : list) abort_replacement(*r);
  }
  return result;
}

CommitResult commit_together(const std::vector<Replacement*>& list) {
  return commit_together(list, move_over);
}

void remove_temporary_files() {
  // The run may hold the lock itself where memory ran out: the files are
  // removed all the same, as nothing else is under way.
  const bool locked = TryAcquireSRWLockExclusive(&g_lock);
  for (int i = 0; i < kSlots; ++i)
    if (g_have_temp[i]) {
      DeleteFileA(g_temp_path[i]);
      g_have_temp[i] = false;
    }
  if (locked) ReleaseSRWLockExclusive(&g_lock);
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
