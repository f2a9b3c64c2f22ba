// Copyright 2026 The tovimar Authors.

#include "dos_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> read_all(const std::string& text) {
  std::stringbuf in(text);
  DosLineReader reader(in);
  std::vector<std::string> lines;
  std::string_view line;
  while (read_dos_line(reader, line)) lines.emplace_back(line);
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
  // A CR in a last line without LF, after the buffer moved that line.
  EXPECT_EQ(read_all("aaaaaaaa\nb\rc"), (Lines{"aaaaaaaa", "bc"}));
  EXPECT_EQ(read_all("a\nb\x1a" "c\nd\n"), (Lines{"a", "b"}));
  EXPECT_EQ(read_all("a\n\x1a" "b\n"), (Lines{"a"}));
  EXPECT_EQ(read_all("\x1a"), Lines{});
  EXPECT_EQ(read_all(""), Lines{});
  EXPECT_EQ(read_all(std::string("a\0b\n", 4)), Lines{std::string("a\0b", 3)});
}

TEST(ReadDosLine, LongLinesAreReadWhole) {
  const std::string long_line(200000, 'x');
  EXPECT_EQ(read_all(long_line + "\r\nend\r\n"), (Lines{long_line, "end"}));
  EXPECT_EQ(read_all("a\n" + long_line), (Lines{"a", long_line}));
}

TEST(ReadDosLine, LinesAcrossChunkBoundaries) {
  // Lines of every length around the 64 KiB chunk size, with a CR LF or a
  // bare LF, and a CR or a Ctrl-Z falling on either side of a boundary.
  std::string text;
  Lines expected;
  for (int i = 0; i < 30000; ++i) {
    std::string line(size_t(i % 13), char('a' + i % 26));
    text += line + (i % 3 ? "\r\n" : "\n");
    expected.push_back(line);
  }
  EXPECT_EQ(read_all(text), expected);
  for (size_t cut : {size_t(65535), size_t(65536), size_t(65537)}) {
    std::string with_z = text;
    with_z.insert(cut, "\x1a");
    Lines got = read_all(with_z);
    std::string joined;
    for (const std::string& l : got) joined += l + "\n";
    std::string before = text.substr(0, cut);
    before.erase(std::remove(before.begin(), before.end(), '\r'), before.end());
    if (!before.empty() && before.back() != '\n') before += '\n';
    EXPECT_EQ(joined, before) << cut;
  }
}

TEST(ReadDosLine, LinesInTheChunkAreViewsThere) {
  // A line with no CR, or a CR only before its LF, is a view into the
  // chunk; a CR inside a line makes a copy without it.
  std::stringbuf in("plain\ndos\r\nin\rside\r\n\r\n");
  DosLineReader reader(in);
  std::string_view line;
  const std::pair<const char*, bool> expected[] = {
      {"plain", true}, {"dos", true}, {"inside", false}, {"", true}};
  for (const auto& [text, in_chunk] : expected) {
    ASSERT_TRUE(read_dos_line(reader, line));
    EXPECT_EQ(line, text);
    EXPECT_EQ(reader.line_in_chunk, in_chunk) << text;
  }
  EXPECT_FALSE(read_dos_line(reader, line));
}

TEST(ReadDosLine, AKeeperKeepsTheChunksOfViewedLines) {
  // With a keeper, no chunk is read over while lines may view it: every
  // line of several chunks still reads right at the end.
  std::string text;
  Lines expected;
  for (int i = 0; i < 40000; ++i) {
    expected.push_back("line " + std::to_string(i));
    text += expected.back() + (i % 2 ? "\r\n" : "\n");
  }
  ASSERT_GT(text.size(), 3 * ChunkKeeper::kChunk);
  ChunkKeeper keeper;
  std::stringbuf in(text);
  std::vector<std::string_view> views;
  std::vector<bool> in_chunk;
  {
    DosLineReader reader(in, &keeper);
    for (std::string_view line; read_dos_line(reader, line);) {
      views.push_back(line);
      in_chunk.push_back(reader.line_in_chunk);
      ++keeper.lines_kept;  // as the store of kept lines counts each
    }
  }
  ASSERT_EQ(views.size(), expected.size());
  // Only a line that spans two chunks is a copy, valid until the next read.
  size_t copies = 0;
  for (size_t i = 0; i < views.size(); ++i) {
    if (!in_chunk[i]) {
      ++copies;
      continue;
    }
    ASSERT_EQ(views[i], expected[i]) << i;
  }
  EXPECT_LE(copies, text.size() / ChunkKeeper::kChunk);
}

TEST(ChunkKeeper, GivesUpAChunkOnceItsLinesAreDropped) {
  ChunkKeeper keeper;
  std::unique_ptr<char[]> first = keeper.take();
  char* const first_buffer = first.get();
  keeper.lines_kept = 10;
  keeper.retire(std::move(first), 0);
  // Lines up to the tenth may view it: it is kept while one of them is.
  keeper.release_before(9);
  EXPECT_NE(keeper.take().get(), first_buffer);
  keeper.release_before(10);
#if !defined(TOVIMAR_ADDRESS_SANITIZER)
  EXPECT_EQ(keeper.take().get(), first_buffer);  // lent out again
#endif
}

TEST(ChunkKeeper, GivesUpAtOnceAChunkNoLineWasKeptFrom) {
  // Such as the chunk of an include of nothing but directives: thousands
  // of them must not be held until lines of code come.
  ChunkKeeper keeper;
  keeper.lines_kept = 10;
  std::unique_ptr<char[]> chunk = keeper.take();
  char* const buffer = chunk.get();
  keeper.retire(std::move(chunk), 10);
#if !defined(TOVIMAR_ADDRESS_SANITIZER)
  EXPECT_EQ(keeper.take().get(), buffer);
#else
  (void)buffer;
#endif
  std::unique_ptr<char[]> viewed = keeper.take();
  char* const viewed_buffer = viewed.get();
  keeper.lines_kept = 11;
  keeper.retire(std::move(viewed), 10);
  EXPECT_NE(keeper.take().get(), viewed_buffer);
}

}  // namespace

namespace {

TEST(ReadDosLine, TellsOfEachLineWhetherItHoldsAWatchedByte) {
  // The watched bytes anywhere in a line, at its ends, next to a CR LF;
  // over lines enough for several chunks, whose bytes are found chunk by
  // chunk. A line copied for its CR, or spanning two chunks, may hold one.
  const std::pair<std::string, bool> kinds[] = {
      {"plain", false}, {"/x", true},     {"x/", true},  {"a \"b\" c", true},
      {"", false},      {"q\r", false},   {"q/\r", true}, {"#", true},
      {"longer plain line", false},
  };
  std::string text;
  std::vector<bool> holds;
  for (int i = 0; i < 20000; ++i) {
    const auto& [line, watched] = kinds[i % 9];
    text += line + "\n";
    holds.push_back(watched);
  }
  std::stringbuf in(text);
  ChunkKeeper keeper;
  DosLineReader reader(in, &keeper, "/\"#");
  std::string_view line;
  size_t copies = 0;
  for (size_t i = 0; i < holds.size(); ++i) {
    ASSERT_TRUE(read_dos_line(reader, line));
    ++keeper.lines_kept;
    if (!reader.line_in_chunk) {
      ++copies;
      EXPECT_TRUE(reader.line_watched) << i;
      continue;
    }
    ASSERT_EQ(reader.line_watched, holds[i]) << i << ": " << line;
  }
  EXPECT_FALSE(read_dos_line(reader, line));
  EXPECT_LE(copies, text.size() / ChunkKeeper::kChunk + 1);
}

}  // namespace
