// Copyright 2026 The tovimar Authors.

#include "source.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct Read {
  std::vector<std::string> lines;  // "LINE:text"
  std::vector<std::string> warnings;
};

Read read_all(const std::string& text) {
  std::istringstream in(text);
  SourceReader reader(in);
  LogicalLine line;
  Read r;
  while (read_logical_line(reader, line)) {
    std::string shown = std::to_string(line.line) + ":" + std::string(line.text);
    for (const LineBreak& b : line.breaks)
      shown += "|" + std::to_string(b.offset) + "@" + std::to_string(b.line);
    r.lines.push_back(shown);
  }
  for (const auto& w : reader.warnings)
    r.warnings.push_back(std::to_string(w.first) + ":" + w.second);
  return r;
}

using Lines = std::vector<std::string>;

TEST(LogicalLines, CommentsBecomeOneBlank) {
  EXPECT_EQ(read_all("int a; // note\nint b;\n").lines,
            (Lines{"1:int a;  ", "2:int b;"}));
  EXPECT_EQ(read_all("int /* x */ a;\n").lines, (Lines{"1:int   a;"}));
  // A comment over lines joins them into one logical line.
  EXPECT_EQ(read_all("a /* one\ntwo\n*/ b\nc\n").lines,
            (Lines{"1:a   b|3@2|3@3", "4:c"}));
  // Comment markers inside literals are text.
  EXPECT_EQ(read_all("s = \"/* not */\"; c = '\"'; // x\n").lines,
            (Lines{"1:s = \"/* not */\"; c = '\"';  "}));
  EXPECT_EQ(read_all("/* open\n").warnings,
            Lines{"1:comment not closed before the end of the file"});
}

TEST(LogicalLines, BackslashNewlineSplices) {
  EXPECT_EQ(read_all("#define A \\\n  1\nx\n").lines,
            (Lines{"1:#define A   1|10@2", "3:x"}));
  EXPECT_EQ(read_all("na\\\nme\n").lines, (Lines{"1:name|2@2"}));
  // A // comment goes on over a spliced line, with a warning.
  const Read r = read_all("int a; // C:\\DIR\\\nint gone;\nint b;\n");
  EXPECT_EQ(r.lines, (Lines{"1:int a;  |8@2", "3:int b;"}));
  EXPECT_EQ(r.warnings,
            Lines{"1:comment continues onto the next line because this line "
                  "ends with '\\'"});
  EXPECT_EQ(read_all("x \\").lines, (Lines{"1:x "}));
}

TEST(LogicalLines, LineNumbersOfJoinedText) {
  std::istringstream in("a /*\n*/ b \\\nc\n");
  SourceReader reader(in);
  LogicalLine line;
  ASSERT_TRUE(read_logical_line(reader, line));
  EXPECT_EQ(line_at(line, 0), 1);
  EXPECT_EQ(line_at(line, line.text.find('b')), 2);
  EXPECT_EQ(line_at(line, line.text.find('c')), 3);
}

}  // namespace
