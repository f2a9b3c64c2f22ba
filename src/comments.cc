// Copyright 2026 The tovimar Authors.

#include "comments.h"

#include <cstring>

std::string_view strip_comments(std::string_view line, bool& in_block,
                                std::string& scratch) {
  // Fast path: most lines hold no '/' and start outside a comment.
  if (!in_block && std::memchr(line.data(), '/', line.size()) == nullptr)
    return line;

  scratch.clear();
  size_t i = 0;
  const size_t n = line.size();
  if (in_block) {
    size_t end = line.find("*/");
    if (end == std::string_view::npos) return std::string_view();
    in_block = false;
    scratch += ' ';
    i = end + 2;
  }
  while (i < n) {
    size_t slash = line.find('/', i);
    if (slash == std::string_view::npos || slash + 1 >= n) {
      scratch.append(line.data() + i, n - i);
      break;
    }
    scratch.append(line.data() + i, slash - i);
    char next = line[slash + 1];
    if (next == '/') break;  // line comment: the rest of the line goes
    if (next != '*') {
      scratch += '/';
      i = slash + 1;
      continue;
    }
    size_t end = line.find("*/", slash + 2);
    scratch += ' ';
    if (end == std::string_view::npos) {
      in_block = true;
      break;
    }
    i = end + 2;
  }
  return scratch;
}
