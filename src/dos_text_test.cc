// Copyright 2026 The tovimar Authors.

#include "dos_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> read_all(const std::string& text) {
  std::istringstream in(text);
  DosLineReader reader{in};
  std::vector<std::string> lines;
  std::string line;
  while (read_dos_line(reader, line)) lines.push_back(line);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(ReadDosLine, LineEndsAndCtrlZ) {
  EXPECT_EQ(read_all("a\nb\n"), (Lines{"a", "b"}));
  EXPECT_EQ(read_all("a\r\nb\r\n"), (Lines{"a", "b"}));
  EXPECT_EQ(read_all("a\nb"), (Lines{"a", "b"}));  // no final line end
  EXPECT_EQ(read_all("a\n\nb\n"), (Lines{"a", "", "b"}));
  EXPECT_EQ(read_all("x\ry\r\n"), (Lines{"xy"}));  // every CR goes
  EXPECT_EQ(read_all("a\rb\rc\r"), (Lines{"abc"}));
  EXPECT_EQ(read_all("a\nb\x1a" "c\nd\n"), (Lines{"a", "b"}));
  EXPECT_EQ(read_all("a\n\x1a" "b\n"), (Lines{"a"}));
  EXPECT_EQ(read_all("\x1a"), Lines{});
  EXPECT_EQ(read_all(""), Lines{});
  EXPECT_EQ(read_all(std::string("a\0b\n", 4)), Lines{std::string("a\0b", 3)});
}

TEST(ReadDosLine, LongLinesAreReadWhole) {
  const std::string long_line(200000, 'x');
  EXPECT_EQ(read_all(long_line + "\r\nend\r\n"), (Lines{long_line, "end"}));
}

}  // namespace
