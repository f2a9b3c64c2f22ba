// Copyright 2026 The tovimar Authors.

#include "fd_stream.h"

#include <errno.h>
#include <unistd.h>

#include <cstring>

// A short count means the end of the file or an error, since partial reads are continued.
size_t FdReader::read(char* into, size_t size) {
  size_t done = 0;
  while (done < size && error_ == 0) {
    const ssize_t got = ::read(fd_, into + done, size - done);
    if (got < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    if (got == 0) break;
    done += size_t(got);
  }
  return done;
}

bool FdWriter::write_all(const char* data, size_t size) {
  while (size > 0 && error_ == 0) {
    ssize_t put = ::write(fd_, data, size);
    if (put < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    // Without an error here, a write that takes no bytes would repeat forever.
    if (put == 0) error_ = EIO;
    data += put;
    size -= size_t(put);
  }
  return error_ == 0;
}

bool FdWriter::flush() {
  const size_t pending = pending_;
  // Emptied before writing, so bytes of a failed write are dropped, not retried.
  pending_ = 0;
  return write_all(buffer_.get(), pending);
}

void FdWriter::write(const char* data, size_t size) {
  if (error_ != 0) return;
  // Large pieces go straight through rather than being copied first.
  if (size >= kBufferSize / 4) {
    // Buffered bytes go out first to keep the order.
    if (flush()) write_all(data, size);
    return;
  }
  // With 65000 bytes pending, 536 are free, so a piece of 1000 flushes first.
  if (size > kBufferSize - pending_ && !flush()) return;
  std::memcpy(buffer_.get() + pending_, data, size);
  pending_ += size;
}

FdFileReader::~FdFileReader() { close(fd_); }
