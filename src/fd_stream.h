// Copyright 2026 The tovimar Authors.
// Stream buffers over POSIX file descriptors that keep the error they met.

#ifndef TOVIMAR_FD_STREAM_H_
#define TOVIMAR_FD_STREAM_H_

#include <sys/types.h>

#include <istream>
#include <streambuf>

/// Reads a file descriptor through a 64 KiB buffer; remembers a read error.
class FdReadBuf : public std::streambuf {
 public:
  /// Reads from `fd`, which stays owned by the caller.
  explicit FdReadBuf(int fd) : fd_(fd) {}
  /// The errno of the first failed read, or 0.
  int error() const { return error_; }

 protected:
  int_type underflow() override;
  std::streamsize xsgetn(char* s, std::streamsize n) override;

 private:
  bool read_some(char* into, size_t size, ssize_t& got);
  int fd_;
  int error_ = 0;
  char buffer_[1 << 16];
};

/// Writes a file descriptor through a 64 KiB buffer; remembers a write
/// error, after which nothing more is written.
class FdWriteBuf : public std::streambuf {
 public:
  /// Writes to `fd`, which stays owned by the caller.
  explicit FdWriteBuf(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }
  /// The errno of the first failed write, or 0.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool write_all(const char* data, size_t size);
  int fd_;
  int error_ = 0;
  char buffer_[1 << 16];
};

/// An input stream over a file descriptor that it closes when destroyed.
class FdInputStream : public std::istream {
 public:
  /// Reads from `fd` and closes it in the end.
  explicit FdInputStream(int fd);
  ~FdInputStream() override;
  /// The errno of the first failed read, or 0.
  int error() const { return buf_.error(); }

 private:
  FdReadBuf buf_;
  int fd_;
};

#endif  // TOVIMAR_FD_STREAM_H_
