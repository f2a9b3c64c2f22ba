// Copyright 2026 The tovimar Authors.

#include "comments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Strips every line in turn, carrying the open-comment state along.
std::vector<std::string> strip_all(const std::vector<std::string>& lines,
                                   bool* open_at_end = nullptr) {
  std::vector<std::string> out;
  // One flag serves the whole run, so that a comment opened on one line hides the next.
  bool in_block = false;
  std::string scratch;
  // The returned view may point into `scratch`, which a later call clears, so each result is
  // copied into a string of its own at once.
  for (const std::string& line : lines)
    out.emplace_back(strip_comments(line, in_block, scratch));
  if (open_at_end) *open_at_end = in_block;
  return out;
}

TEST(StripComments, SingleLines) {
  struct {
    const char* line;
    const char* cleaned;
  } cases[] = {
      {"int port;", "int port;"},
      {"int port; // the port", "int port; "},
      {"// spare fields", ""},
      {"int /* old */ x;", "int   x;"},
      {"int/**/x;", "int x;"},
      {"a /* 1 */ b /* 2 */ c", "a   b   c"},
      {"int a; /* x // y */ int b;", "int a;   int b;"},
      {"x /*/ y */ z", "x   z"},
      {"a / b", "a / b"},
      {"a/", "a/"},
      {"char s[N/2];", "char s[N/2];"},
      {"#define WILD \"/*\" // all", "#define WILD \"/*\" "},
      {"#define Q \"a\\\"/*\" x", "#define Q \"a\\\"/*\" x"},
      {"char c = '/'; /* slash */", "char c = '/';  "},
      {"\"open /* x", "\"open /* x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(strip_all({c.line})[0], c.cleaned) << c.line;
}

// A comment across lines leaves a blank at both ends: "int a; " gains one where it opens, and "
// int b;" one where it closes.
TEST(StripComments, BlockCommentSpansLines) {
  bool open = false;
  EXPECT_EQ(strip_all({"int a; /* start", "int hidden;", "end */ int b;",
                       "int c;"},
                      &open),
            (std::vector<std::string>{"int a;  ", "", "  int b;", "int c;"}));
  EXPECT_FALSE(open);

  // Just the flag matters here, so the lines returned are dropped.
  strip_all({"/* never closed", "int x;"}, &open);
  EXPECT_TRUE(open);

  // A "/*" inside a string literal opens no comment.
  EXPECT_EQ(strip_all({"#define WILD \"/*\"", "int a; // b"}, &open),
            (std::vector<std::string>{"#define WILD \"/*\"", "int a; "}));
  EXPECT_FALSE(open);
}

}  // namespace
