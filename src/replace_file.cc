// Copyright 2026 The tovimar Authors.

#include "replace_file.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// The temporary files a signal handler must remove (two while a unit is
// rewritten with its constants, three while the unit and the two files of
// the layout test wait to be renamed); fixed buffers because a handler may
// only call async-signal-safe functions.
constexpr int kSlots = 3;
char g_temp_path[kSlots][4096];
volatile sig_atomic_t g_have_temp[kSlots] = {};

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

// Installs `handler` for `sig` unless the signal is ignored: an ignored
// signal stays ignored, as the entry or the parent asked.
void set_handler(int sig, void (*handler)(int)) {
  struct sigaction old;
  if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

extern "C" void remove_temp_and_die(int sig) {
  for (int i = 0; i < kSlots; ++i)
    if (g_have_temp[i]) unlink(g_temp_path[i]);
  // End with the same signal, so the parent sees what ended the run.
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

// Returns the slot the handlers remove `path` from, or -1.
int watch_signals(const std::string& path) {
  int slot = 0;
  while (slot < kSlots && g_have_temp[slot]) ++slot;
  if (slot == kSlots || path.size() >= sizeof g_temp_path[slot]) return -1;
  std::memcpy(g_temp_path[slot], path.c_str(), path.size() + 1);
  g_have_temp[slot] = 1;
  for_each_cleanup_signal([](int sig) { set_handler(sig, remove_temp_and_die); });
  return slot;
}

void unwatch_signals(int slot) {
  if (slot < 0) return;
  g_have_temp[slot] = 0;
  for (int i = 0; i < kSlots; ++i)
    if (g_have_temp[i]) return;
  for_each_cleanup_signal([](int sig) { set_handler(sig, SIG_DFL); });
}

mode_t mode_for(const std::string& target) {
  struct stat st;
  if (stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

int begin_replacement(const std::string& target, Replacement& r) {
  r.target = target;
  std::string name = target + ".XXXXXX";
  r.fd = mkstemp(name.data());
  if (r.fd < 0) {
    int err = errno;
    r.temp_path.clear();
    return err;
  }
  r.temp_path = name;
  r.slot = watch_signals(r.temp_path);
  if (fchmod(r.fd, mode_for(target)) != 0) {
    int err = errno;
    abort_replacement(r);
    return err;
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
  unwatch_signals(r.slot);
  r.slot = -1;
  r.temp_path.clear();
  return err;
}

void abort_replacement(Replacement& r) {
  if (r.fd >= 0) close(r.fd);
  r.fd = -1;
  if (!r.temp_path.empty()) unlink(r.temp_path.c_str());
  unwatch_signals(r.slot);
  r.slot = -1;
  r.temp_path.clear();
}

int write_all(int fd, const char* data, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t put = write(fd, data + done, size - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += size_t(put);
  }
  return 0;
}

int copy_file_tail(int from_fd, long offset, int to_fd) {
  char buffer[1 << 16];
  off_t at = offset;
  for (;;) {
    const ssize_t got = pread(from_fd, buffer, sizeof buffer, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    at += got;
    if (int err = write_all(to_fd, buffer, size_t(got))) return err;
  }
}
