// Copyright 2026 The tovimar Authors.
// The entry's POSIX side: signals, opening files, file identity.

#include "platform.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fd_stream.h"

bool open_closed_standard_streams() {
  // One look at all three: poll marks a descriptor that is not open with
  // POLLNVAL, and with no events asked for it waits for nothing. Should
  // poll itself fail, each is asked on its own.
  struct pollfd standard[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  const bool polled = poll(standard, 3, 0) >= 0;
  for (int fd = 0; fd <= 2; ++fd) {
    const bool closed = polled ? (standard[fd].revents & POLLNVAL) != 0
                               : fcntl(fd, F_GETFD) < 0 && errno == EBADF;
    if (!closed) continue;
    // The lowest free descriptor is taken: the closed one.
    const int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_fd < 0) return false;
    if (null_fd != fd) {
      dup2(null_fd, fd);
      close(null_fd);
    }
  }
  return true;
}

void prepare_process() {
  // A closed standard error or output only loses messages, and a file-size
  // limit must end in a reported write error: neither may kill the run.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

void end_process(int status) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVIMAR_EXIT_AS_USUAL 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TOVIMAR_EXIT_AS_USUAL)
  exit(status);
#else
  // The program writes no other stream.
  fflush(stdout);
  fflush(stderr);
  _exit(status);
#endif
}

int open_header(const char* path) { return open(path, O_RDONLY | O_CLOEXEC); }

namespace {

// The hexadecimal digits of every byte, "000102...ff".
struct HexPairs {
  char digits[2 * 256];
  constexpr HexPairs() : digits() {
    constexpr char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 256; ++i) {
      digits[2 * i] = kDigits[i >> 4];
      digits[2 * i + 1] = kDigits[i & 15];
    }
  }
};
constexpr HexPairs kHexPairs;

// Puts `n` in hexadecimal at `at`, two digits a step; returns the end of
// what it put.
char* put_hex(char* at, uint64_t n) {
  const int bits = 64 - __builtin_clzll(n | 1);
  char* const end = at + (bits + 3) / 4;
  char* p = end;
  for (; p - at >= 2; n >>= 8) {
    p -= 2;
    std::memcpy(p, &kHexPairs.digits[2 * (n & 255)], 2);
  }
  if (p != at) *at = kHexPairs.digits[2 * (n & 15) + 1];
  return end;
}

// The device and file number in hexadecimal, "803:1a2b3c": short enough
// to be held in the string itself, with no memory of its own, and made
// in one piece. A run takes five or six of them.
std::string identity(const struct stat& st) {
  char text[2 * 16 + 1];
  char* const colon = put_hex(text, uint64_t(st.st_dev));
  *colon = ':';
  char* const end = put_hex(colon + 1, uint64_t(st.st_ino));
  return std::string(text, size_t(end - text));
}

}  // namespace

const char* header_refused(int fd) {
  struct stat st, in;
  if (fstat(fd, &st) != 0) return nullptr;  // reading it will say why
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISDIR(st.st_mode))
    return "not a regular file or a pipe";
  if (fstat(0, &in) == 0 && in.st_dev == st.st_dev && in.st_ino == st.st_ino)
    return "the header is standard input; give the header's own file name";
  return nullptr;
}

std::string identity_of(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? identity(st) : std::string();
}

std::string identity_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? identity(st) : std::string();
}

std::string real_directory(const std::string& dir) {
  char* real = realpath(dir.empty() ? "." : dir.c_str(), nullptr);
  if (!real) return std::string();
  std::string path = real;
  free(real);
  return path;
}

// Opens a quoted include at `name`, a path worked out beside the header. Only a
// regular file is read: a FIFO or a device could hang the run.
IncludeFile open_include(const std::string& name) {
  IncludeFile f;
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    f.error = strerror(errno);
    return f;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    f.error = strerror(errno);
    close(fd);
    return f;
  }
  if (!S_ISREG(st.st_mode)) {
    f.error = S_ISDIR(st.st_mode) ? strerror(EISDIR) : "not a regular file";
    close(fd);
    return f;
  }
  f.identity = identity(st);
  auto stream = std::make_unique<FdFileReader>(fd);
  const FdFileReader* reading = stream.get();
  f.read_error = [reading] {
    return std::string(reading->error() ? strerror(reading->error()) : "");
  };
  f.stream = std::move(stream);
  return f;
}
