// Copyright 2026 The tovimar Authors.

#include "comments.h"

#include <cstring>

std::string_view strip_comments(std::string_view line, bool& in_block,
                                std::string& scratch) {
  // Fast paths: most lines hold no '/', or one comment at their end, and
  // start outside a comment. A comment at the end of a line is cut off
  // rather than copied: the blank it stands for would end the line.
  if (!in_block) {
    const void* slash = std::memchr(line.data(), '/', line.size());
    if (slash == nullptr) return line;
    const size_t at = size_t(static_cast<const char*>(slash) - line.data());
    if (at + 1 < line.size() && line[at + 1] == '/') return line.substr(0, at);
    if (at + 1 < line.size() && line[at + 1] == '*') {
      const size_t close = line.find("*/", at + 2);
      if (close != std::string_view::npos &&
          close + 2 == line.size())
        return line.substr(0, at);
    }
  }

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
