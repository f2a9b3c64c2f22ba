// Copyright 2026 The tovimar Authors.

#include "source.h"

#include <cstring>

namespace {

// A line needs work only when it may hold a comment, a literal (which may
// hold comment markers) or ends in a backslash.
bool is_plain(std::string_view s) {
  if (s.empty()) return true;
  if (s.back() == '\\') return false;
  for (char c : {'/', '"', '\''})
    if (std::memchr(s.data(), c, s.size())) return false;
  return true;
}

// What the scanner knows at the end of a piece of text.
struct ScanState {
  bool in_block = false;         // inside /* ... */
  bool in_line_comment = false;  // inside // ..., only spliced lines go on
  char quote = 0;                // inside a literal opened by this quote
};

// Appends `s` to `out` without its comments, each comment one blank.
void scan(std::string_view s, ScanState& st, std::string& out) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    if (st.in_line_comment) return;
    if (st.in_block) {
      const size_t end = s.find("*/", i);
      if (end == std::string_view::npos) return;
      st.in_block = false;
      i = end + 2;
      continue;
    }
    if (!st.quote) {
      // Copy the run up to the next byte that may open a comment or a
      // literal at once.
      size_t j = i;
      while (j < n && s[j] != '/' && s[j] != '"' && s[j] != '\'') ++j;
      out.append(s.data() + i, j - i);
      i = j;
      if (i >= n) return;
    }
    const char c = s[i];
    if (st.quote) {
      out += c;
      if (c == '\\' && i + 1 < n) {
        out += s[i + 1];
        i += 2;
        continue;
      }
      if (c == st.quote) st.quote = 0;
      ++i;
      continue;
    }
    if (c == '"' || c == '\'') {
      st.quote = c;
      out += c;
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && (s[i + 1] == '*' || s[i + 1] == '/')) {
      out += ' ';
      if (s[i + 1] == '/') {
        st.in_line_comment = true;
        return;
      }
      st.in_block = true;
      i += 2;
      continue;
    }
    out += c;
    ++i;
  }
}

}  // namespace

long line_at(const LogicalLine& line, size_t offset) {
  long at = line.line;
  for (const LineBreak& b : line.breaks) {
    if (b.offset > offset) break;
    at = b.line;
  }
  return at;
}

bool read_logical_line(SourceReader& r, LogicalLine& out) {
  std::string_view phys;
  if (!read_dos_line(r.lines, phys)) return false;
  ++r.line_no;
  out.line = r.line_no;
  out.breaks.clear();
  if (is_plain(phys)) {
    out.text = phys;
    return true;
  }
  r.text.clear();
  ScanState st;
  bool warned_splice = false;
  for (;;) {
    const bool splice = !phys.empty() && phys.back() == '\\';
    scan(splice ? phys.substr(0, phys.size() - 1) : phys, st, r.text);
    if (splice) {
      if (st.in_line_comment && !warned_splice) {
        r.warnings.emplace_back(
            r.line_no,
            "comment continues onto the next line because this line ends "
            "with '\\'");
        warned_splice = true;
      }
    } else {
      st.in_line_comment = false;
      st.quote = 0;
      if (!st.in_block) break;
    }
    if (!read_dos_line(r.lines, phys)) {
      if (st.in_block)
        r.warnings.emplace_back(r.line_no,
                                "comment not closed before the end of the file");
      break;
    }
    ++r.line_no;
    out.breaks.push_back({r.text.size(), r.line_no});
  }
  out.text = r.text;
  return true;
}
