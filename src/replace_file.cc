// Copyright 2026 The tovimar Authors.

#include "replace_file.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The temporary files a signal handler must remove, one for each
// replacement under way (three at once: the unit and the two files of the
// layout test wait to be renamed together); fixed buffers because a
// handler may only call async-signal-safe functions. Kept together, so a
// run touches one page of memory for them.
constexpr int kSlots = 3;
struct Watch {
  bool handlers_installed;
  volatile sig_atomic_t have_temp[kSlots];
  char temp_path[kSlots][4096];
};
Watch g_watch;

// Every signal whose default action ends the process and that can be
// caught; SIGKILL and SIGSTOP cannot. SIGPIPE and SIGXFSZ are ignored by
// the entry (a closed standard error or a file-size limit then shows as a
// failed write), but they are watched too in case they are not.
constexpr int kCleanupSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
    SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
    SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
    SIGSYS,
};

// Calls `each` for every watched signal, the real-time ones included.
template <typename Each>
void for_each_cleanup_signal(Each each) {
  for (int sig : kCleanupSignals) each(sig);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) each(sig);
#endif
}

// The stack the handlers run on: after a stack overflow the process's own
// stack has no room left for them.
alignas(16) char g_signal_stack[1 << 16];

extern "C" void remove_temp_and_die(int sig) {
  for (int i = 0; i < kSlots; ++i)
    if (g_watch.have_temp[i]) unlink(g_watch.temp_path[i]);
  // End with the same signal, so the parent sees what ended the run.
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

// Installs the handler for every watched signal, once for the process:
// one call a signal, which returns the action it replaces. The handlers
// stay after the last commit, when the process only has to exit: with no
// temporary file to remove, a handler ends the process with the signal,
// as the default action would. A signal that was ignored stays ignored,
// as the entry or the parent asked; the caller holds the signals back
// meanwhile, so that one sent in between is not caught instead.
void install_handlers_once() {
  if (g_watch.handlers_installed) return;
  g_watch.handlers_installed = true;
  stack_t st;
  std::memset(&st, 0, sizeof st);
  st.ss_sp = g_signal_stack;
  st.ss_size = sizeof g_signal_stack;
  sigaltstack(&st, nullptr);
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = remove_temp_and_die;
  sa.sa_flags = SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for_each_cleanup_signal([&sa](int sig) {
    struct sigaction old;
    if (sigaction(sig, &sa, &old) == 0 && old.sa_handler == SIG_IGN)
      sigaction(sig, &old, nullptr);
  });
}

// Holds back every signal while it lives: one that comes while a
// temporary file is created waits until the handlers know its name.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Creates the temporary file from the template `name` into `fd` and gives
// it a slot the handlers remove it from (-1 when its name does not fit
// one: a signal then leaves it behind). Returns 0, or the errno.
int create_watched(std::string& name, int& fd, int& slot) {
  const SignalsHeld held;
  install_handlers_once();
  slot = -1;
  fd = mkstemp(name.data());
  if (fd < 0) return errno;
  int free_slot = 0;
  while (free_slot < kSlots && g_watch.have_temp[free_slot]) ++free_slot;
  if (free_slot < kSlots && name.size() < sizeof g_watch.temp_path[free_slot]) {
    std::memcpy(g_watch.temp_path[free_slot], name.c_str(), name.size() + 1);
    g_watch.have_temp[free_slot] = 1;
    slot = free_slot;
  }
  return 0;
}

void unwatch(int slot) {
  if (slot >= 0) g_watch.have_temp[slot] = 0;
}

// The permissions a new file gets.
mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The directory `path` is in, "." for a bare name.
std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links from `path` to the file they end at, which need
// not exist; `exists` says whether it does and `st` then describes it.
// Returns 0, or the errno of the failure.
int follow_links(std::string& path, bool& exists, struct stat& st) {
  constexpr int kMaxLinks = 40;  // as the kernel allows in one path
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    if (lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      exists = false;
      return 0;
    }
    exists = true;
    if (!S_ISLNK(st.st_mode)) return 0;
    std::string link(size_t(st.st_size) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    if (size_t(n) >= link.size()) return ENAMETOOLONG;  // it changed
    link.resize(size_t(n));
    // A relative link is read from the directory that holds it.
    path = link[0] == '/' ? link : directory_of(path) + "/" + link;
  }
  return ELOOP;
}

// Returns true when `path` is marked immutable or append-only (chattr +i,
// +a): no file is renamed over it, nor, for a directory, renamed or
// removed in it.
bool is_marked_unchangeable(const std::string& path) {
#ifdef STATX_ATTR_IMMUTABLE
  constexpr uint64_t kMarks = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
  struct statx st;
  return statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &st) == 0 &&
         (st.stx_attributes & st.stx_attributes_mask & kMarks) != 0;
#else
  (void)path;
  return false;
#endif
}

// Why a rename of a temporary file beside `target` over it would fail,
// checked before any rename is done: 0 when it can be done.
int rename_precondition(const std::string& target) {
  struct stat st;
  if (lstat(target.c_str(), &st) != 0) return 0;  // a new name: no rule
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (is_marked_unchangeable(target)) return EPERM;
  // In a sticky directory, such as /tmp, only the file's owner, the
  // directory's owner or a process that may override that rule replaces
  // a file.
  struct stat dir;
  if (stat(directory_of(target).c_str(), &dir) != 0 || !(dir.st_mode & S_ISVTX))
    return 0;
  const uid_t me = geteuid();
  if (st.st_uid == me || dir.st_uid == me) return 0;
#ifdef __linux__
  // CAP_FOWNER overrides it: root has it, unless it was dropped.
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct caps[2] = {};
  if (syscall(SYS_capget, &header, caps) == 0 &&
      (caps[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))))
    return 0;
  return EPERM;
#else
  return me == 0 ? 0 : EPERM;
#endif
}

// Gives the temporary file open on `fd` what the file it replaces had:
// its owner and group where the process may give them (root may; a user
// may give a group of his own), then its permissions without the set-ID
// bits, which a file of another owner must not get. A new file gets the
// permissions one would get. Returns 0, or the errno of the failure.
int take_over_attributes(int fd, bool exists, const struct stat& old) {
  if (!exists) return fchmod(fd, new_file_mode()) == 0 ? 0 : errno;
  // As sed -i: owner and group, else the group alone, else neither.
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    const int ignored = fchown(fd, uid_t(-1), old.st_gid);
    (void)ignored;
  }
  return fchmod(fd, old.st_mode & 0777) == 0 ? 0 : errno;
}

// The longest name the directory `dir` holds.
size_t longest_name(const std::string& dir) {
  const long max = pathconf(dir.c_str(), _PC_NAME_MAX);
  return max > 0 ? size_t(max) : 255;
}

// Renames `from` over `to` as rename(2) does; returns 0, or the errno.
int rename_over(const char* from, const char* to) {
  return rename(from, to) == 0 ? 0 : errno;
}

// Holds a lock on the directory `dir` while it lives, waiting for it as
// long as another process holds it. A directory that cannot be opened
// (one the user may not read) is not locked.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::string& dir)
      : fd_(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~DirectoryLock() {
    if (fd_ >= 0) close(fd_);  // which releases the lock
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int fd_;
};

// Pread and pwrite of all `size` bytes. Return 0, or the errno.
int pread_all(int fd, char* data, size_t size, off_t at) {
  while (size > 0) {
    const ssize_t got = pread(fd, data, size, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return EIO;  // the file is shorter than it was
    data += got;
    size -= size_t(got);
    at += got;
  }
  return 0;
}

int pwrite_all(int fd, const char* data, size_t size, off_t at) {
  while (size > 0) {
    const ssize_t put = pwrite(fd, data, size, at);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return EIO;
    data += put;
    size -= size_t(put);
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
      return "the name is a device's";
    default:
      return strerror(err);
  }
}

int begin_replacement(const std::string& target, Replacement& r) {
  r.target = target;
  r.temp_path.clear();
  r.refused_dir.clear();
  // A FIFO, a device or a socket is never replaced by a file, whatever
  // link leads to it: /dev/stdout and /proc/self/fd/1 lead to a pipe or a
  // terminal as stat sees them, not as their text reads.
  struct stat st;
  if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return S_ISDIR(st.st_mode) ? EISDIR : kNotARegularFile;
  bool exists = false;
  if (int err = follow_links(r.target, exists, st)) return err;
  if (exists && !S_ISREG(st.st_mode))
    return S_ISDIR(st.st_mode) ? EISDIR : kNotARegularFile;
  // A temporary file there could be neither renamed nor removed.
  if (is_marked_unchangeable(directory_of(r.target))) return EPERM;
  // As opening it for writing would decide: a read-only unit is refused,
  // although a new file could take its place, unless the caller may write
  // it anyway (as root may).
  if (faccessat(AT_FDCWD, r.target.c_str(), W_OK, AT_EACCESS) != 0 &&
      errno != ENOENT)
    return errno;
  std::string name = r.target + ".XXXXXX";
  int err = create_watched(name, r.fd, r.slot);
  if (err == ENAMETOOLONG) {
    // A name near the longest the directory holds has no room for the
    // suffix: the temporary file takes as much of it as fits.
    const size_t slash = r.target.rfind('/');
    const size_t base_at = slash == std::string::npos ? 0 : slash + 1;
    const size_t room = longest_name(directory_of(r.target));
    if (room > 7 && r.target.size() - base_at + 7 > room) {
      name = r.target.substr(0, base_at + room - 7) + ".XXXXXX";
      err = create_watched(name, r.fd, r.slot);
    }
    if (err == ENAMETOOLONG) return err;  // the path itself is too long
  }
  if (err != 0) {
    r.refused_dir = directory_of(r.target);
    return err;
  }
  r.temp_path = name;
  if (int failed = take_over_attributes(r.fd, exists, st)) {
    abort_replacement(r);
    return failed;
  }
  return 0;
}

int commit_replacement(Replacement& r) {
  int err = 0;
  if (close(r.fd) != 0) err = errno;
  r.fd = -1;
  if (err == 0 && rename(r.temp_path.c_str(), r.target.c_str()) != 0)
    err = errno;
  if (err != 0) unlink(r.temp_path.c_str());
  // Only now: a signal before the rename removes the temporary file, one
  // after it finds the name gone and leaves the new target.
  unwatch(r.slot);
  r.slot = -1;
  r.temp_path.clear();
  return err;
}

void abort_replacement(Replacement& r) {
  if (r.fd >= 0) close(r.fd);
  r.fd = -1;
  if (!r.temp_path.empty()) unlink(r.temp_path.c_str());
  unwatch(r.slot);
  r.slot = -1;
  r.temp_path.clear();
}

CommitResult commit_together(const std::vector<Replacement*>& list,
                             RenameFile rename_file) {
  CommitResult result;
  const auto give_up = [&](size_t failed, int err) {
    result.failed = failed;
    result.error = err;
    // Those renamed already have nothing left to remove.
    for (Replacement* r : list) abort_replacement(*r);
    return result;
  };
  if (list.empty()) return result;
  for (size_t i = 0; i < list.size(); ++i) {
    if (close(list[i]->fd) != 0) return give_up(i, errno);
    list[i]->fd = -1;
  }
  const DirectoryLock locked(directory_of(list.back()->target));
  // A signal now would leave some renamed and some not: it waits until
  // all are done.
  const SignalsHeld held;
  for (size_t i = 0; i < list.size(); ++i)
    if (int err = rename_precondition(list[i]->target)) return give_up(i, err);
  for (size_t i = 0; i < list.size(); ++i) {
    Replacement& r = *list[i];
    if (int err = rename_file(r.temp_path.c_str(), r.target.c_str()))
      return give_up(i, err);
    unwatch(r.slot);
    r.slot = -1;
    r.temp_path.clear();
    result.replaced = i + 1;
  }
  return result;
}

CommitResult commit_together(const std::vector<Replacement*>& list) {
  return commit_together(list, rename_over);
}

void remove_temporary_files() {
  for (int i = 0; i < kSlots; ++i)
    if (g_watch.have_temp[i]) {
      unlink(g_watch.temp_path[i]);
      g_watch.have_temp[i] = 0;
    }
}

int insert_into_file(int fd, long offset, const char* data, size_t size) {
  struct stat st;
  if (fstat(fd, &st) != 0) return errno;
  if (st.st_size < offset) return EINVAL;
  // Moved from the end down, so no byte is overwritten before it is read;
  // the first write grows the file, so a full disk shows at once.
  static char buffer[1 << 16];
  for (off_t end = st.st_size; end > offset;) {
    const size_t n = size_t(std::min<off_t>(end - offset, sizeof buffer));
    const off_t from = end - off_t(n);
    if (int err = pread_all(fd, buffer, n, from)) return err;
    if (int err = pwrite_all(fd, buffer, n, from + off_t(size))) return err;
    end = from;
  }
  return pwrite_all(fd, data, size, offset);
}
