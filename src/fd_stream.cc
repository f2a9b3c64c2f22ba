// Copyright 2026 The tovimar Authors.

#include "fd_stream.h"

#include <errno.h>
#include <unistd.h>

#include <cstring>

FdReadBuf::int_type FdReadBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (error_ != 0) return traits_type::eof();
  ssize_t got;
  do {
    got = ::read(fd_, buffer_, sizeof buffer_);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    error_ = errno;
    return traits_type::eof();
  }
  if (got == 0) return traits_type::eof();
  setg(buffer_, buffer_, buffer_ + got);
  return traits_type::to_int_type(*gptr());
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
  setp(buffer_, buffer_ + sizeof buffer_);
  return write_all(buffer_, pending) ? 0 : -1;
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
  const size_t room = size_t(epptr() - pptr());
  if (size_t(n) <= room) {
    std::memcpy(pptr(), s, size_t(n));
    pbump(int(n));
    return n;
  }
  if (sync() != 0) return 0;
  if (size_t(n) < sizeof buffer_) {
    std::memcpy(pptr(), s, size_t(n));
    pbump(int(n));
    return n;
  }
  // Larger than the whole buffer: write it straight through.
  return write_all(s, size_t(n)) ? n : 0;
}
