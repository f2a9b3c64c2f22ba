// Copyright 2026 The tovimar Authors.

#include "fd_stream.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

bool FdReadBuf::read_some(char* into, size_t size, ssize_t& got) {
  if (error_ != 0) return false;
  do {
    got = ::read(fd_, into, size);
  } while (got < 0 && errno == EINTR);
  if (got < 0) error_ = errno;
  return got > 0;
}

FdReadBuf::int_type FdReadBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  ssize_t got;
  if (!read_some(buffer_.get(), kBufferSize, got)) return traits_type::eof();
  setg(buffer_.get(), buffer_.get(), buffer_.get() + got);
  return traits_type::to_int_type(*gptr());
}

std::streamsize FdReadBuf::xsgetn(char* s, std::streamsize n) {
  // Hand out what is buffered, then read straight into the caller's
  // memory: large reads need no second copy.
  std::streamsize done = std::min<std::streamsize>(n, egptr() - gptr());
  if (done > 0) {  // before the first read there is no buffer at all
    std::memcpy(s, gptr(), size_t(done));
    gbump(int(done));
  }
  while (done < n) {
    ssize_t got;
    if (!read_some(s + done, size_t(n - done), got)) break;
    done += got;
  }
  return done;
}

bool FdWriteBuf::write_all(const char* data, size_t size) {
  while (size > 0 && error_ == 0) {
    ssize_t put = ::write(fd_, data, size);
    if (put < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    if (put == 0) error_ = EIO;
    data += put;
    size -= size_t(put);
  }
  return error_ == 0;
}

int FdWriteBuf::sync() {
  const size_t pending = size_t(pptr() - pbase());
  setp(buffer_.get(), buffer_.get() + kBufferSize);
  return write_all(buffer_.get(), pending) ? 0 : -1;
}

FdWriteBuf::int_type FdWriteBuf::overflow(int_type c) {
  if (sync() != 0) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return 0;
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize FdWriteBuf::xsputn(const char* s, std::streamsize n) {
  if (error_ != 0) return 0;
  // Large pieces go straight through rather than being copied first.
  if (size_t(n) >= kBufferSize / 4) {
    if (sync() != 0 || !write_all(s, size_t(n))) return 0;
    return n;
  }
  if (size_t(n) > size_t(epptr() - pptr()) && sync() != 0) return 0;
  std::memcpy(pptr(), s, size_t(n));
  pbump(int(n));
  return n;
}

FdFileReadBuf::~FdFileReadBuf() { close(fd_); }
