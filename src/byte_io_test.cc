// Copyright 2026 The tovimar Authors.
// Every kind of source gives its bytes, in reads of any size, and every
// kind of sink takes them.

#include "byte_io.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Reads `source` to its end in reads of `block` bytes.
std::string read_all(ByteSource source, size_t block) {
  std::string s, piece(block, '\0');
  while (size_t got = source.read(&piece[0], block)) {
    EXPECT_LE(got, block);
    s.append(piece, 0, got);
  }
  return s;
}

TEST(ByteSource, EveryKindGivesTheTextInReadsOfAnySize) {
  const std::string text = std::string("line one\r\nline two\n\x1a after\0 nul", 31);
  for (size_t block : {size_t(1), size_t(3), size_t(64)}) {
    TextReader reader(text);
    EXPECT_EQ(read_all(reader, block), text) << block;
    std::stringbuf buffer(text);
    EXPECT_EQ(read_all(buffer, block), text) << block;
    std::istringstream stream(text);
    EXPECT_EQ(read_all(stream, block), text) << block;
  }
  TextReader empty("");
  EXPECT_EQ(read_all(empty, 8), "");
}

// Keeps what is written to it.
struct Collected final : ByteWriter {
  std::string bytes;
  void write(const char* data, size_t size) override { bytes.append(data, size); }
};

TEST(ByteSink, AWriterAndAStreamTakeTheBytes) {
  Collected collected;
  std::ostringstream stream;
  for (ByteSink sink : {ByteSink(collected), ByteSink(stream)}) {
    sink.write("unit ", 5);
    sink.write("", 0);
    sink.write("cfgdef;\r\n", 9);
  }
  EXPECT_EQ(collected.bytes, "unit cfgdef;\r\n");
  EXPECT_EQ(stream.str(), "unit cfgdef;\r\n");
}

}  // namespace
