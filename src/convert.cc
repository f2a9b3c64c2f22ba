// Copyright 2026 The tovimar Authors.

#include "convert.h"

#include <sstream>
#include <vector>

#include "char_class.h"
#include "comments.h"
#include "dos_text.h"
#include "translate.h"

const std::string_view kUnitHead =
    "unit cfgdef;\r\n"
    "\r\n"
    "interface\r\n"
    "\r\n"
    "type znnp = record\r\n"
    "zone, net : word;\r\n"
    "node, point : word;\r\n"
    "end;\r\n"
    "\r\n"
    "type _cfg = record\r\n";

const std::string_view kUnitTail =
    "end;\r\n"
    "\r\n"
    "implementation\r\n"
    "\r\n"
    "end.\r\n";

namespace {

constexpr std::string_view kHeadMarker = "struct _cfg";
constexpr size_t kFlushSize = 1 << 15;

// A head line begins with "struct _cfg" followed by the end of the line,
// white space or '{', and holds no ';' before its first '{' (a forward
// declaration or a variable of the type is not the definition).
bool is_head_line(std::string_view cleaned) {
  if (cleaned.substr(0, kHeadMarker.size()) != kHeadMarker) return false;
  if (cleaned.size() > kHeadMarker.size()) {
    char c = cleaned[kHeadMarker.size()];
    if (!is_space(c) && c != '{') return false;
  }
  const size_t semi = cleaned.find(';');
  return semi == std::string_view::npos || cleaned.find('{') < semi;
}

// Finds the first '{' or '}'.
size_t find_brace(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (char_class(text[i]) & kBrace) return i;
  return std::string_view::npos;
}

// The member loop: what is known while reading the structure's body.
struct Body {
  int depth = 0;       // open struct/union blocks nested in the body
  bool ended = false;  // the closing '}' was read
  std::string out;     // field lines not yet handed to the stream
  std::vector<std::string> warnings;  // warnings of the current line
};

// Reads body text (one line, or the rest of the head line after its '{'),
// comments removed.
void read_body_text(Body& body, std::string_view text) {
  while (!text.empty()) {
    if (body.depth > 0) {
      // Inside a nested block: only the braces matter. The declarators
      // after its closing brace, up to the ';', belong to the block too;
      // a '}' before any ';' closes the structure itself.
      size_t i = 0;
      while (i < text.size() && body.depth > 0) {
        if (text[i] == '{') ++body.depth;
        if (text[i] == '}') --body.depth;
        ++i;
      }
      if (body.depth > 0) return;
      const size_t stop = text.find_first_of(";}", i);
      if (stop == std::string_view::npos) return;
      text.remove_prefix(text[stop] == ';' ? stop + 1 : stop);
      continue;
    }
    const size_t brace = find_brace(text);
    if (brace == std::string_view::npos) {
      translate_members(text, body.out, body.warnings);
      return;
    }
    if (text[brace] == '}') {
      translate_members(text.substr(0, brace), body.out, body.warnings);
      body.ended = true;
      return;
    }
    // A nested struct or union: the declarations before its head are
    // members of their own; the block writes nothing.
    const size_t last_semi = text.rfind(';', brace);
    if (last_semi != std::string_view::npos)
      translate_members(text.substr(0, last_semi + 1), body.out,
                        body.warnings);
    body.warnings.push_back(
        "nested struct or union block is not translated; nothing written");
    body.depth = 1;
    text.remove_prefix(brace + 1);
  }
}

}  // namespace

ConvertResult convert_header(std::istream& in, std::ostream& out,
                             const WarningSink& warn) {
  ConvertResult result;
  DosLineReader reader(in);
  std::string_view line;
  std::string scratch;
  bool in_comment = false;
  long line_no = 0;

  // Find the head line; everything before it is ignored.
  std::string_view cleaned;
  for (;;) {
    if (!read_dos_line(reader, line)) {
      result.lines_read = line_no;
      return result;
    }
    ++line_no;
    cleaned = strip_comments(line, in_comment, scratch);
    if (is_head_line(cleaned)) break;
  }
  result.head_found = true;

  Body body;
  body.out.reserve(kFlushSize * 2);
  body.out += kUnitHead;
  auto report = [&](long at) {
    for (std::string& text : body.warnings) warn(Warning{at, std::move(text)});
    body.warnings.clear();
  };
  auto flush_when_full = [&] {
    if (body.out.size() < kFlushSize) return;
    out.write(body.out.data(), std::streamsize(body.out.size()));
    body.out.clear();
  };

  const size_t brace = cleaned.find('{');
  if (brace != std::string_view::npos) {
    // The body starts right after the brace, on the head line itself.
    read_body_text(body, cleaned.substr(brace + 1));
    report(line_no);
  } else if (read_dos_line(reader, line)) {
    // The line after the head holds the opening brace and is skipped.
    ++line_no;
    if (trim(strip_comments(line, in_comment, scratch)) != "{")
      warn(Warning{line_no, "expected a lone '{' on the line after "
                            "'struct _cfg'; line skipped"});
  }

  while (!body.ended && read_dos_line(reader, line)) {
    ++line_no;
    // Most lines are plain members, written straight away.
    if (!in_comment && body.depth == 0 &&
        translate_simple_member(line, body.out)) {
      flush_when_full();
      continue;
    }
    cleaned = strip_comments(line, in_comment, scratch);
    const std::string_view text = trim(cleaned);
    if (text.empty()) continue;
    if (body.depth == 0 && text[0] == '#')
      body.warnings.push_back(
          "preprocessor line inside the structure is not translated");
    else
      read_body_text(body, text);
    report(line_no);
    flush_when_full();
  }
  if (!body.ended)
    warn(Warning{line_no, "end of input before the closing '};' of "
                          "struct _cfg; unit completed"});
  body.out += kUnitTail;
  out.write(body.out.data(), std::streamsize(body.out.size()));
  result.lines_read = line_no;
  return result;
}

std::string convert_string(std::string_view header,
                           std::vector<Warning>* warnings,
                           ConvertResult* result) {
  std::istringstream in{std::string(header)};
  std::ostringstream out;
  ConvertResult r = convert_header(in, out, [&](const Warning& w) {
    if (warnings) warnings->push_back(w);
  });
  if (result) *result = r;
  return out.str();
}
