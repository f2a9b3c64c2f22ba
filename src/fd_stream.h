// Copyright 2026 The tovimar Authors.
// Reading and writing POSIX file descriptors, keeping the error met.

#ifndef TOVIMAR_FD_STREAM_H_
#define TOVIMAR_FD_STREAM_H_

#include <sys/types.h>

#include <memory>

#include "byte_io.h"

/// Reads a file descriptor in blocks, straight into the caller's memory;
/// remembers a read error, after which nothing more is read.
class FdReader : public ByteReader {
 public:
  /// Reads from `fd`, which stays owned by the caller.
  explicit FdReader(int fd) : fd_(fd) {}
  /// The errno of the first failed read, or 0.
  int error() const { return error_; }
  size_t read(char* into, size_t size) override;

 private:
  int fd_;
  int error_ = 0;
};

/// Writes a file descriptor through a 64 KiB buffer; remembers a write
/// error, after which nothing more is written.
class FdWriter final : public ByteWriter {
 public:
  /// Writes to `fd`, which stays owned by the caller.
  explicit FdWriter(int fd) : fd_(fd), buffer_(new char[kBufferSize]) {}
  void write(const char* data, size_t size) override;
  /// Writes out what is buffered; false once a write has failed.
  bool flush();
  /// The errno of the first failed write, or 0.
  int error() const { return error_; }

 private:
  static constexpr size_t kBufferSize = 1 << 16;
  bool write_all(const char* data, size_t size);
  int fd_;
  int error_ = 0;
  std::unique_ptr<char[]> buffer_;
  size_t pending_ = 0;  // bytes of buffer_ not yet written
};

/// Reads a file descriptor that it owns and closes when destroyed.
class FdFileReader final : public FdReader {
 public:
  /// Reads from `fd` and closes it in the end.
  explicit FdFileReader(int fd) : FdReader(fd), fd_(fd) {}
  ~FdFileReader() override;
  FdFileReader(const FdFileReader&) = delete;
  FdFileReader& operator=(const FdFileReader&) = delete;

 private:
  int fd_;
};

#endif  // TOVIMAR_FD_STREAM_H_
