// Copyright 2026 The tovimar Authors.
// Stream buffers over POSIX file descriptors that keep the error they met.

#ifndef TOVIMAR_FD_STREAM_H_
#define TOVIMAR_FD_STREAM_H_

#include <sys/types.h>

#include <memory>
#include <streambuf>

/// Reads a file descriptor; remembers a read error. Reads of a block go
/// straight into the caller's memory; a 64 KiB buffer is taken only when
/// the stream is read byte by byte.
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
  static constexpr size_t kBufferSize = 1 << 16;
  bool read_some(char* into, size_t size, ssize_t& got);
  int fd_;
  int error_ = 0;
  std::unique_ptr<char[]> buffer_;
};

/// Writes a file descriptor through a 64 KiB buffer; remembers a write
/// error, after which nothing more is written.
class FdWriteBuf : public std::streambuf {
 public:
  /// Writes to `fd`, which stays owned by the caller.
  explicit FdWriteBuf(int fd)
      : fd_(fd), buffer_(new char[kBufferSize]) {
    setp(buffer_.get(), buffer_.get() + kBufferSize);
  }
  /// The errno of the first failed write, or 0.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  static constexpr size_t kBufferSize = 1 << 16;
  bool write_all(const char* data, size_t size);
  int fd_;
  int error_ = 0;
  std::unique_ptr<char[]> buffer_;
};

/// Reads a file descriptor that it owns and closes when destroyed.
class FdFileReadBuf : public FdReadBuf {
 public:
  /// Reads from `fd` and closes it in the end.
  explicit FdFileReadBuf(int fd) : FdReadBuf(fd), fd_(fd) {}
  ~FdFileReadBuf() override;
  FdFileReadBuf(const FdFileReadBuf&) = delete;
  FdFileReadBuf& operator=(const FdFileReadBuf&) = delete;

 private:
  int fd_;
};

#endif  // TOVIMAR_FD_STREAM_H_
