// Copyright 2026 The tovimar Authors.

#include "comments.h"

#include <cstring>

namespace {

// Returns the position just past the string or character literal that
// opens at `start`, or the end of the line when it is not closed there.
size_t skip_literal(std::string_view line, size_t start) {
  const char quote = line[start];
  for (size_t i = start + 1; i < line.size(); ++i) {
    if (line[i] == '\\')
      ++i;
    else if (line[i] == quote)
      return i + 1;
  }
  return line.size();
}

}  // namespace

std::string_view strip_comments(std::string_view line, bool& in_block,
                                std::string& scratch) {
  // Most lines hold no '/' and start outside a comment.
  if (!in_block && std::memchr(line.data(), '/', line.size()) == nullptr)
    return line;

  scratch.clear();
  size_t i = 0;
  const size_t n = line.size();
  if (in_block) {
    const size_t end = line.find("*/");
    if (end == std::string_view::npos) return std::string_view();
    in_block = false;
    scratch += ' ';
    i = end + 2;
  }
  while (i < n) {
    const char c = line[i];
    if (c == '"' || c == '\'') {
      // "/*" inside a literal opens no comment.
      const size_t end = skip_literal(line, i);
      scratch.append(line.data() + i, end - i);
      i = end;
      continue;
    }
    if (c != '/' || i + 1 >= n || (line[i + 1] != '/' && line[i + 1] != '*')) {
      scratch += c;
      ++i;
      continue;
    }
    if (line[i + 1] == '/') break;  // line comment: the rest of the line goes
    const size_t end = line.find("*/", i + 2);
    scratch += ' ';
    if (end == std::string_view::npos) {
      in_block = true;
      break;
    }
    i = end + 2;
  }
  return scratch;
}
