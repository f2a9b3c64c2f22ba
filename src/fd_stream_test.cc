// Copyright 2026 The tovimar Authors.
// The stream buffers over file descriptors: every way of reading gives
// the file's bytes, every mix of piece sizes writes them, and an error
// is kept.

#include "fd_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace {

// Bytes of every value, longer than the buffers, so that reads and writes
// cross their ends.
std::string sample_bytes() {
  std::string s(150000, '\0');
  unsigned x = 1;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = char(x >> 16);
  }
  return s;
}

// An unnamed file that goes away when closed.
struct TempFile {
  TempFile() : file(tmpfile()) {}
  ~TempFile() {
    if (file) fclose(file);
  }
  int fd() const { return fileno(file); }
  FILE* file;
};

std::string contents(int fd) {
  std::string s;
  char piece[4096];
  for (off_t at = 0;;) {
    const ssize_t got = pread(fd, piece, sizeof piece, at);
    if (got <= 0) return s;
    s.append(piece, size_t(got));
    at += got;
  }
}

// Reads the whole of `buf`: pieces of `block` bytes by sgetn, or byte by
// byte by sbumpc when `block` is 0; `first` bytes are taken byte by byte
// before the blocks, so the buffered bytes must come first.
std::string read_all(FdReadBuf& buf, size_t block, size_t first) {
  std::string s;
  for (size_t i = 0; i < first || block == 0; ++i) {
    const int c = buf.sbumpc();
    if (c == std::char_traits<char>::eof()) return s;
    s += char(c);
  }
  std::vector<char> piece(block);
  for (;;) {
    const std::streamsize got = buf.sgetn(piece.data(), std::streamsize(block));
    s.append(piece.data(), size_t(got));
    if (got < std::streamsize(block)) return s;
  }
}

TEST(FdReadBuf, EveryWayOfReadingGivesTheFilesBytes) {
  const std::string bytes = sample_bytes();
  TempFile file;
  ASSERT_NE(file.file, nullptr);
  ASSERT_EQ(write(file.fd(), bytes.data(), bytes.size()), ssize_t(bytes.size()));
  struct Way {
    size_t block, first;
  };
  for (const Way way : std::vector<Way>{{0, 0},
                                        {1, 0},
                                        {7, 0},
                                        {1 << 16, 0},
                                        {1 << 20, 0},
                                        {1 << 16, 1},
                                        {1000, 70000}}) {
    ASSERT_EQ(lseek(file.fd(), 0, SEEK_SET), 0);
    FdReadBuf buf(file.fd());
    EXPECT_EQ(read_all(buf, way.block, way.first), bytes)
        << "blocks of " << way.block << " after " << way.first << " bytes";
    EXPECT_EQ(buf.error(), 0);
  }
}

TEST(FdReadBuf, KeepsTheReadErrorAndEndsTheStream) {
  TempFile file;
  ASSERT_NE(file.file, nullptr);
  const int write_only = open("/dev/null", O_WRONLY);
  ASSERT_GE(write_only, 0);
  for (size_t block : {size_t(0), size_t(100)}) {
    FdReadBuf buf(write_only);
    EXPECT_EQ(read_all(buf, block, 0), "") << block;
    EXPECT_EQ(buf.error(), EBADF) << block;
  }
  close(write_only);
}

TEST(FdWriteBuf, EveryMixOfPieceSizesWritesTheBytes) {
  const std::string bytes = sample_bytes();
  // Small pieces are gathered until the buffer is full, pieces of a
  // quarter of the buffer and more go straight through: each, and both
  // in turn.
  for (const std::vector<size_t>& sizes :
       std::vector<std::vector<size_t>>{{1},
                                        {1000},
                                        {100, 16383, 16384, 3, 70000},
                                        {65536},
                                        {65535, 2}}) {
    TempFile file;
    ASSERT_NE(file.file, nullptr);
    FdWriteBuf buf(file.fd());
    size_t done = 0;
    for (size_t i = 0; done < bytes.size(); ++i) {
      const size_t n = std::min(sizes[i % sizes.size()], bytes.size() - done);
      if (n == 1)
        buf.sputc(bytes[done]);
      else
        buf.sputn(bytes.data() + done, std::streamsize(n));
      done += n;
    }
    EXPECT_EQ(buf.pubsync(), 0);
    EXPECT_EQ(buf.error(), 0);
    EXPECT_EQ(contents(file.fd()), bytes) << "pieces of " << sizes[0];
  }
}

TEST(FdWriteBuf, KeepsTheWriteErrorAndWritesNothingMore) {
  const int read_only = open("/dev/null", O_RDONLY);
  ASSERT_GE(read_only, 0);
  FdWriteBuf buf(read_only);
  EXPECT_EQ(buf.sputn("small", 5), 5);  // gathered: no write yet
  EXPECT_EQ(buf.pubsync(), -1);
  EXPECT_EQ(buf.error(), EBADF);
  const std::string large(1 << 16, 'x');
  EXPECT_EQ(buf.sputn(large.data(), std::streamsize(large.size())), 0);
  EXPECT_EQ(buf.error(), EBADF);
  close(read_only);
}

}  // namespace
