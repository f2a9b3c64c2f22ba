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

// The temporary file a signal handler must remove; a fixed buffer because
// a handler may only call async-signal-safe functions.
char g_temp_path[4096];
volatile sig_atomic_t g_have_temp = 0;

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
  if (g_have_temp) unlink(g_temp_path);
  // End with the same signal, so the parent sees what ended the run.
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void watch_signals(const std::string& path) {
  if (path.size() >= sizeof g_temp_path) return;
  std::memcpy(g_temp_path, path.c_str(), path.size() + 1);
  g_have_temp = 1;
  for_each_cleanup_signal([](int sig) { set_handler(sig, remove_temp_and_die); });
}

void unwatch_signals() {
  for_each_cleanup_signal([](int sig) { set_handler(sig, SIG_DFL); });
  g_have_temp = 0;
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
  watch_signals(r.temp_path);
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
  unwatch_signals();
  r.temp_path.clear();
  return err;
}

void abort_replacement(Replacement& r) {
  if (r.fd >= 0) close(r.fd);
  r.fd = -1;
  if (!r.temp_path.empty()) unlink(r.temp_path.c_str());
  unwatch_signals();
  r.temp_path.clear();
}
