// Copyright 2026 The tovimar Authors.

#include "source.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tokenize.h"

namespace {

struct Read {
  std::vector<std::string> lines;  // "LINE:text"
  std::vector<std::string> warnings;
};

Read read_all(const std::string& text) {
  std::stringbuf in(text);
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
  // A comment that ends the line goes with the blanks after it.
  EXPECT_EQ(read_all("int a; // note\nint b; /* c */ \n").lines,
            (Lines{"1:int a; ", "2:int b; "}));
  EXPECT_EQ(read_all("int /* x */ a;\n").lines, (Lines{"1:int   a;"}));
  // A comment over lines joins them into one logical line; the lines it
  // covers add no text, and so no break of their own.
  EXPECT_EQ(read_all("a /* one\ntwo\n*/ b\nc\n").lines,
            (Lines{"1:a   b|3@3", "4:c"}));
  // Comment markers inside literals are text.
  EXPECT_EQ(read_all("s = \"/* not */\"; c = '\"'; // x\n").lines,
            (Lines{"1:s = \"/* not */\"; c = '\"';  "}));
  EXPECT_EQ(read_all("/* open\n").warnings,
            Lines{"1:comment not closed before the end of the file"});
}

// The tokens of `text`, one logical line, as "text" or " text" when white
// space stood before.
std::string tokens_of(const std::string& text) {
  std::stringbuf in(text);
  SourceReader reader(in);
  LogicalLine line;
  std::string shown;
  if (!read_logical_line(reader, line)) return "(none)";
  Lexer lx;
  start_lexer(lx, line);
  for (Token t; lex_token(lx, t);)
    shown += (t.space_before ? " " : "") + std::string(t.text) + "|";
  return shown;
}

TEST(LogicalLines, LinesTakenWithoutCopyLexAsScannedOnes) {
  // A line ending in a backslash is always scanned, so each of these is
  // read both ways: taken as it is (or cut before its last comment), and
  // scanned with the comments replaced.
  for (const char* text : {
           "int a;", "  int a; /* note */", "int a; /* n */  \t", "int a; // x",
           "int a; /* one */ int b; /* two */", "a[N/2]; // half",
           "a = b /* c */ / d;", "x /*/ y */", "p /* *", "q / ", "/",
           "char s[sizeof \"/*\"]; /* q */", "/**/", "e; /* x */ y",
       }) {
    const std::string line = text;
    EXPECT_EQ(tokens_of(line + "\n"), tokens_of(line + "\\\n\n")) << line;
  }
}

TEST(LogicalLines, ReadInChunksAsOneByOne) {
  // Lines with and without literals, comments and CRs, over several
  // chunks: each reads as it does alone, where the bytes that make a line
  // need a scan are found once for the whole chunk.
  const char* const kinds[] = {
      "int a;", "  char s[4]; /* array 4 */", "x = '/';", "s = \"//\"; // q",
      "a /* b */ c", "p / q", "int d;\r", "e = \"\\\"\";", "", "/* end */",
  };
  std::string text;
  Lines alone;
  for (int i = 0; i < 30000; ++i) {
    const std::string line = kinds[i % 10] + std::to_string(i % 7);
    text += line + "\n";
    alone.push_back(read_all(line + "\n").lines.at(0).substr(2));
  }
  ChunkKeeper keeper;
  std::stringbuf in(text);
  SourceReader reader(in, &keeper);
  LogicalLine line;
  for (size_t i = 0; i < alone.size(); ++i) {
    ASSERT_TRUE(read_logical_line(reader, line));
    ASSERT_EQ(line.text, alone[i]) << i;
  }
  EXPECT_FALSE(read_logical_line(reader, line));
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
  std::stringbuf in("a /*\n*/ b \\\nc\n");
  SourceReader reader(in);
  LogicalLine line;
  ASSERT_TRUE(read_logical_line(reader, line));
  EXPECT_EQ(line_at(line, 0), 1);
  EXPECT_EQ(line_at(line, line.text.find('b')), 2);
  EXPECT_EQ(line_at(line, line.text.find('c')), 3);
}

}  // namespace

namespace {

// Keeps line `n` of text "line n" in `store`, as the preprocessor does.
std::string_view keep_line(LineStore& store, size_t n) {
  static std::string text;
  text = "line " + std::to_string(n);
  LogicalLine line;
  line.text = text;
  store.keep(line);
  text = "overwritten";
  return line.text;
}

TEST(LineStore, KeptLinesStayValidUntilReused) {
  LineStore store;
  std::vector<std::string_view> views;
  const size_t n = 3 * LineStore::kKeptLines;
  for (size_t i = 0; i < n; ++i) {
    views.push_back(keep_line(store, i));
    // The latest kKeptLines lines all read as they were kept.
    for (size_t back = 0; back < LineStore::kKeptLines && back <= i; ++back)
      ASSERT_EQ(views[i - back], "line " + std::to_string(i - back)) << i;
  }
}

// True when the byte after `text` is a mark the lexer may stop on.
bool ends_with_mark(std::string_view text) {
  const char after = text.data()[text.size()];
  return after == '\n' || after == '\r' || after == '/' || after == '\0';
}

TEST(LogicalLines, EveryLineIsFollowedByAnEndMark) {
  // Lines viewed in the chunk (LF, CR LF, a comment cut off), scanned,
  // spliced, with CRs inside, spanning two chunks, the last one without a
  // line feed; and each again as the store keeps it, viewed or copied.
  std::string text =
      "int a;\nint b;\r\nint c; /* c */  \nchar d; // d\n\n   \n"
      "x = \"s\"; 'q'\nlong e\\\n  f;\nint/* a\nb */g;\nin\rt h;\n";
  text += std::string(ChunkKeeper::kChunk - text.size() - 3, ' ') + "int i;\n";
  text += "end";
  for (bool with_keeper : {false, true}) {
    std::stringbuf in(text);
    LineStore store;
    SourceReader reader(in, with_keeper ? store.chunks() : nullptr);
    LogicalLine line;
    size_t lines = 0;
    while (read_logical_line(reader, line)) {
      ++lines;
      EXPECT_TRUE(ends_with_mark(line.text)) << line.line << ": " << line.text;
      store.keep(line);
      EXPECT_TRUE(ends_with_mark(line.text)) << line.line << ": " << line.text;
    }
    EXPECT_EQ(lines, 12u);
  }
}

TEST(LineStore, LinesViewedInChunksStayValidUntilDropped) {
  // Lines of a reader made with the store's keeper are kept uncopied;
  // their chunks stay while the lines do, under a hold too.
  std::string text;
  for (int i = 0; i < 60000; ++i) text += "line " + std::to_string(i) + "\n";
  std::stringbuf in(text);
  LineStore store;
  std::vector<std::string_view> views;
  size_t copies = 0;
  {
    SourceReader reader(in, store.chunks());
    LogicalLine line;
    for (int i = 0; read_logical_line(reader, line); ++i) {
      // Only a line that spans two chunks is copied.
      copies += !line.in_chunk;
      std::unique_ptr<TextHold> hold;
      if (i == 20000) hold = std::make_unique<TextHold>(store);
      const char* const at = line.text.data();
      const bool in_chunk = line.in_chunk;
      store.keep(line);
      ASSERT_EQ(line.text.data() == at, in_chunk);
      views.push_back(line.text);
      for (size_t back = 0; back < LineStore::kKeptLines && back <= size_t(i);
           ++back)
        ASSERT_EQ(views[size_t(i) - back], "line " + std::to_string(size_t(i) - back))
            << i;
      if (hold) {
        // Lines read under a hold stay however many come after them.
        for (int j = 0; j < 30000 && read_logical_line(reader, line); ++j) {
          ++i;
          store.keep(line);
          views.push_back(line.text);
        }
        for (size_t k = 20000; k < views.size(); ++k)
          ASSERT_EQ(views[k], "line " + std::to_string(k)) << k;
      }
    }
  }
  EXPECT_EQ(views.size(), 60000u);
  EXPECT_LE(copies, text.size() / ChunkKeeper::kChunk);
}

TEST(LineStore, AHoldKeepsEveryLineUntilItEnds) {
  LineStore store;
  std::vector<std::string_view> views;
  const size_t n = 5 * LineStore::kKeptLines;
  {
    TextHold hold(store);
    for (size_t i = 0; i < n; ++i) views.push_back(keep_line(store, i));
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(views[i], "line " + std::to_string(i));
  }
  // Once it ends, the store goes back to its kKeptLines lines: the latest
  // of those kept under the hold still read right while new ones come, and
  // so do the new ones while they go round the slots the hold made.
  for (size_t i = n; i < n + 2 * n; ++i) {
    views.push_back(keep_line(store, i));
    for (size_t back = 0; back < LineStore::kKeptLines; ++back)
      ASSERT_EQ(views[i - back], "line " + std::to_string(i - back)) << i;
  }
}

#if defined(TOVIMAR_ADDRESS_SANITIZER)
// Under AddressSanitizer a view read after its line was dropped is
// reported, for a line viewed in its chunk and for one copied alike.
TEST(LineStore, AViewOfADroppedLineIsReportedUnderTheSanitizer) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string long_line(40, 'x');
  for (bool with_keeper : {true, false}) {
    std::string text;
    for (size_t i = 0; i < 4 * LineStore::kKeptLines; ++i) text += long_line + "\n";
    std::stringbuf in(text);
    LineStore store;
    SourceReader reader(in, with_keeper ? store.chunks() : nullptr);
    LogicalLine line;
    ASSERT_TRUE(read_logical_line(reader, line));
    store.keep(line);
    const std::string_view first = line.text;
    while (read_logical_line(reader, line)) store.keep(line);
    // Read a byte deep inside the first line, in no granule of the
    // sanitizer that a line still kept shares.
    EXPECT_DEATH(
        {
          volatile char c = first[16];
          (void)c;
        },
        with_keeper ? "use-after-poison" : "heap-use-after-free")
        << (with_keeper ? "viewed in its chunk" : "copied");
  }
}
#endif

}  // namespace
