// Copyright 2026 The tovimar Authors.
// Reading and writing file descriptors: reads of every size give the
// file's bytes, every mix of piece sizes writes them, and an error is
// kept.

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

// Reads the whole of `reader` in pieces of `block` bytes.
std::string read_all(FdReader& reader, size_t block) {
  std::string s;
  std::vector<char> piece(block);
  for (;;) {
    const size_t got = reader.read(piece.data(), block);
    s.append(piece.data(), got);
    if (got == 0) return s;
  }
}

TEST(FdReader, ReadsInPiecesOfEverySizeGiveTheFilesBytes) {
  const std::string bytes = sample_bytes();
  TempFile file;
  ASSERT_NE(file.file, nullptr);
  ASSERT_EQ(write(file.fd(), bytes.data(), bytes.size()), ssize_t(bytes.size()));
  for (size_t block : {size_t(1), size_t(7), size_t(1) << 16, size_t(1) << 20}) {
    ASSERT_EQ(lseek(file.fd(), 0, SEEK_SET), 0);
    FdReader reader(file.fd());
    EXPECT_EQ(read_all(reader, block), bytes) << "blocks of " << block;
    EXPECT_EQ(reader.error(), 0);
  }
}

TEST(FdReader, FillsTheBlockAskedForUntilTheFileEnds) {
  // A pipe gives what was written so far: the reader reads on until the
  // block is full, as the reader of lines expects of a file.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "abc", 3), 3);
  ASSERT_EQ(write(ends[1], "defg", 4), 4);
  close(ends[1]);
  FdReader reader(ends[0]);
  char block[16];
  EXPECT_EQ(reader.read(block, sizeof block), 7u);
  EXPECT_EQ(std::string(block, 7), "abcdefg");
  EXPECT_EQ(reader.read(block, sizeof block), 0u);
  close(ends[0]);
}

TEST(FdReader, KeepsTheReadErrorAndReadsNothingMore) {
  const int write_only = open("/dev/null", O_WRONLY);
  ASSERT_GE(write_only, 0);
  FdReader reader(write_only);
  char block[100];
  EXPECT_EQ(reader.read(block, sizeof block), 0u);
  EXPECT_EQ(reader.error(), EBADF);
  EXPECT_EQ(reader.read(block, sizeof block), 0u);
  EXPECT_EQ(reader.error(), EBADF);
  close(write_only);
}

TEST(FdWriter, EveryMixOfPieceSizesWritesTheBytes) {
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
    FdWriter writer(file.fd());
    size_t done = 0;
    for (size_t i = 0; done < bytes.size(); ++i) {
      const size_t n = std::min(sizes[i % sizes.size()], bytes.size() - done);
      writer.write(bytes.data() + done, n);
      done += n;
    }
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(writer.error(), 0);
    EXPECT_EQ(contents(file.fd()), bytes) << "pieces of " << sizes[0];
  }
}

TEST(FdWriter, KeepsTheWriteErrorAndWritesNothingMore) {
  const int read_only = open("/dev/null", O_RDONLY);
  ASSERT_GE(read_only, 0);
  FdWriter writer(read_only);
  writer.write("small", 5);  // gathered: no write yet
  EXPECT_EQ(writer.error(), 0);
  EXPECT_FALSE(writer.flush());
  EXPECT_EQ(writer.error(), EBADF);
  const std::string large(1 << 16, 'x');
  writer.write(large.data(), large.size());
  EXPECT_FALSE(writer.flush());
  EXPECT_EQ(writer.error(), EBADF);
  close(read_only);
}

}  // namespace
