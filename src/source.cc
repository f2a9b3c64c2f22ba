// Copyright 2026 The tovimar Authors.

#include "source.h"

#include <algorithm>
#include <cstring>

#include "char_class.h"

static_assert(sizeof SourceReader::kMarks - 1 <= DosLineReader::kMostWatched &&
                  SourceReader::kMarks[SourceReader::kQuote] == '"' &&
                  SourceReader::kMarks[SourceReader::kApostrophe] == '\'' &&
                  SourceReader::kMarks[SourceReader::kSlash] == '/',
              "the marks are watched in the order of their names");

namespace {

// How much of a physical line is its logical line when no copy is needed:
// all of it when it holds no comment, no literal (which may hold comment
// markers) and no splice; the text before a comment that ends it, when
// only blanks follow that comment. npos when the line must be scanned.
// In a line in the reader's chunk the first quote, apostrophe and slash
// are known, found in one pass over the chunk; other lines are searched.
size_t plain_length(const SourceReader& r, std::string_view s) {
  const size_t n = s.size();
  if (n == 0) return 0;
  if (s.back() == '\\') return std::string_view::npos;
  const char* const p = s.data();
  const char* const line_end = p + n;
  const DosLineReader& lines = r.lines;
  const void* at;
  if (lines.line_in_chunk) {
    if (watched_in_chunk(lines, SourceReader::kQuote) < line_end ||
        watched_in_chunk(lines, SourceReader::kApostrophe) < line_end)
      return std::string_view::npos;
    const char* const slash = watched_in_chunk(lines, SourceReader::kSlash);
    at = slash < line_end ? slash : nullptr;
  } else {
    if (std::memchr(p, '"', n) || std::memchr(p, '\'', n))
      return std::string_view::npos;
    at = std::memchr(p, '/', n);
  }
  while (at) {
    const size_t i = size_t(static_cast<const char*>(at) - p);
    if (i + 1 == n) break;
    if (s[i + 1] == '/') return i;
    if (s[i + 1] == '*') {
      const size_t end = s.find("*/", i + 2);
      if (end == std::string_view::npos) return std::string_view::npos;
      for (size_t j = end + 2; j < n; ++j)
        if (!is_space(s[j])) return std::string_view::npos;
      return i;
    }
    at = std::memchr(p + i + 1, '/', n - i - 1);
  }
  return n;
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

bool read_marked_line(SourceReader& r, std::string_view phys,
                      LogicalLine& out) {
  if (const size_t n = plain_length(r, phys); n != std::string_view::npos) {
    out.text = phys.substr(0, n);
    out.in_chunk = r.lines.line_in_chunk && r.lines.keeper != nullptr;
    return true;
  }
  out.in_chunk = false;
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
    // Lines that add no text, as inside a long comment, move the last
    // break on rather than add one: a break is kept per line of text.
    if (!out.breaks.empty() && out.breaks.back().offset == r.text.size())
      out.breaks.back().line = r.line_no;
    else
      out.breaks.push_back({r.text.size(), r.line_no});
  }
  out.text = r.text;
  return true;
}

void LineStore::drop_oldest() {
  forget(slots_[first_]);
  first_ = (first_ + 1) & mask_;
  --count_;
}

LineStore::Slot& LineStore::next_slot() {
  // Without a hold, the oldest lines beyond the last kKeptLines are
  // dropped, their buffers reused, and the chunks none of the lines left
  // lies in given up.
  if (holds_ == 0) {
    while (count_ >= kKeptLines) drop_oldest();
    chunks_.release_before(chunks_.lines_kept - count_);
  }
  if (count_ == slots_.size()) {
    // Twice the slots, the lines kept moved to the start in order; the
    // buffers themselves stay put, so the views into them stay valid.
    std::rotate(slots_.begin(), slots_.begin() + long(first_), slots_.end());
    first_ = 0;
    slots_.resize(slots_.empty() ? kKeptLines : 2 * slots_.size());
    mask_ = slots_.size() - 1;
  }
  const size_t at = (first_ + count_) & mask_;
  ++count_;
  return slots_[at];
}

void LineStore::keep_slowly(LogicalLine& line) {
  Slot* const slot = steady_ ? &reuse_oldest() : &next_slot();
  steady_ = holds_ == 0 && count_ == kKeptLines;
  ++chunks_.lines_kept;
  if (line.in_chunk) {
    slot->in_chunk = line.text;
#if defined(TOVIMAR_ADDRESS_SANITIZER)
    slot->data.reset();
    slot->capacity = 0;
#endif
    return;
  }
  slot->in_chunk = std::string_view();
  const size_t n = line.text.size();
  // A buffer grown for a very long line is not kept for short ones.
  bool renew = slot->capacity > (size_t(1) << 16) && n < slot->capacity / 4;
#if defined(TOVIMAR_ADDRESS_SANITIZER)
  // Under AddressSanitizer every line gets a buffer of its own and the one
  // dropped is freed: a token read after its line is reported.
  renew = true;
#endif
  if (n >= slot->capacity || renew) {
    slot->capacity = n < 64 ? 64 : n + 1;
    slot->data.reset(new char[slot->capacity]);
  }
  if (n) std::memcpy(slot->data.get(), line.text.data(), n);
  slot->data[n] = '\0';  // the end mark the lexer stops on
  line.text = std::string_view(slot->data.get(), n);
}
