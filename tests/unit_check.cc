// Copyright 2026 The tovimar Authors.

#include "unit_check.h"

#include <algorithm>
#include <vector>

#include "cfgtest.h"
#include "convert.h"
#include "write_pascal.h"

namespace {

// Checks the Pascal units and layout tests that the converter writes, each check returning an
// empty string for success or a text naming the first fault. read_unit strips the fixed head, the
// constants and the tail, and gives the remaining lines to UnitReader, whose fields and field call
// each other for nested records, moving one shared line index and gathering names. check_unit
// stops at that form, while check_unit_against_header also looks the names up in the header.
// check_conversion puts one header through all of this, repeats conversions to compare their
// results, and ends with the layout test.
bool is_ident_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) { return is_ident_start(c) || is_digit(c); }

// Reads an identifier at `pos`; returns its length, 0 when there is none.
size_t ident_at(std::string_view s, size_t pos) {
  if (pos >= s.size() || !is_ident_start(s[pos])) return 0;
  size_t e = pos + 1;
  while (e < s.size() && is_ident_char(s[e])) ++e;
  return e - pos;
}

// `pos` may equal the length of `s`, which leaves an empty rest, but must not exceed it, as substr
// throws then. Callers move `pos` only over text they have already matched.
bool starts_with(std::string_view s, size_t pos, std::string_view prefix) {
  return s.substr(pos, prefix.size()) == prefix;
}

// What a unit names: to be found in the header or be the unit's own.
struct Names {
  // The views point into the unit's text, so they hold only as long as that text does. Duplicates
  // are kept.
  std::vector<std::string_view> fields, types, constants, bound_words;
};

struct UnitReader {
  std::vector<std::string_view> lines;
  // The line being read. field leaves it on the line after the field, past the whole of a nested
  // record.
  size_t at = 0;
  Names names;

  std::string line_fault(const std::string& what) const {
    return what + " in line '" +
           std::string(at < lines.size() ? lines[at] : "") + "'";
  }

  // An array bound: a number, NAME-1 or (EXPR)-1.
  bool bound_ok(std::string_view bound) {
    if (!bound.empty() && is_digit(bound[0])) {
      // A leading zero is refused: "0" and "15" pass, "07" does not.
      bool ok = bound == "0" || bound[0] != '0';
      for (char c : bound) ok = ok && is_digit(c);
      return ok;
    }
    // For "MAX-1" the word is 3 long and the rest is "-1"; "MAX-2" is refused.
    if (size_t n = ident_at(bound, 0)) {
      names.bound_words.push_back(bound.substr(0, n));
      return bound.substr(n) == "-1";
    }
    // More than 4 characters means that something stands between the parentheses, since "()-1" has
    // exactly 4.
    if (bound.size() > 4 && bound[0] == '(' &&
        bound.substr(bound.size() - 3) == ")-1") {
      for (size_t i = 0; i < bound.size(); ++i) {
        const char c = bound[i];
        if (c < 0x20 || c >= 0x7f || c == '[' || c == ']') return false;
        // A letter right after a digit, as the L in "10L", starts no word. In "(ROWS*2)-1" the
        // word found at 1 has 4 characters, so `i` moves to 4 and the loop goes on at the '*'.
        if (size_t n = ident_at(bound, i); n && (i == 0 || !is_ident_char(bound[i - 1]))) {
          names.bound_words.push_back(bound.substr(i, n));
          i += n - 1;
        }
      }
      return true;
    }
    return false;
  }

  // Reads the fields of a record at nesting `depth` up to its "end".
  std::string fields(int depth, bool variants) {
    const std::string tabs(size_t(depth), '\t');
    for (int variant = 0;; ++variant) {
      // Only the outermost level may run out of lines, as its "end" belongs to the tail that
      // read_unit has cut off.
      if (at >= lines.size()) return depth == 1 ? "" : "record without its end";
      std::string_view line = lines[at];
      // The "end" stands one tab further left than the fields, so it is looked for before the
      // indent is tested. The tabs are compared first, which also proves the line long enough for
      // starts_with. The line is not consumed: field compares it in full.
      if (depth > 1 && line.substr(0, size_t(depth) - 1) ==
                           std::string_view(tabs).substr(0, size_t(depth) - 1) &&
          starts_with(line, size_t(depth) - 1, "end"))
        return "";
      if (line.substr(0, tabs.size()) != tabs) return line_fault("bad indent");
      size_t pos = tabs.size();
      if (variants) {
        // Variants count up from 0 without a gap, one for each member of the union: "0: (", then
        // "1: (". A nested record counts as one, however many lines it has.
        const std::string prefix = std::to_string(variant) + ": (";
        if (!starts_with(line, pos, prefix)) return line_fault("bad variant");
        pos += prefix.size();
      }
      if (std::string fault = field(line, pos, depth, variants); !fault.empty())
        return fault;
    }
  }

  std::string field(std::string_view line, size_t pos, int depth,
                    bool variant) {
    const size_t name_len = ident_at(line, pos);
    if (name_len == 0) return line_fault("no field name");
    names.fields.push_back(line.substr(pos, name_len));
    pos += name_len;
    // A name is filled with spaces to 20 columns: "zone" needs 16 of them, and a name of 20 or
    // more characters none.
    for (size_t w = name_len; w < 20; ++w, ++pos)
      if (pos >= line.size() || line[pos] != ' ') return line_fault("name not padded");
    if (!starts_with(line, pos, " : ")) return line_fault("no ' : '");
    pos += 3;
    // Each round takes one dimension, so "array [0..9] of array [0..3] of word" goes round twice
    // and leaves "word" as the type.
    while (starts_with(line, pos, "array [0..")) {
      pos += 10;
      const size_t close = line.find("] of ", pos);
      if (close == std::string_view::npos) return line_fault("unclosed bound");
      if (!bound_ok(line.substr(pos, close - pos))) return line_fault("bad bound");
      pos = close + 5;
    }
    // A variant's field also closes the parenthesis that its number opened.
    const std::string_view end = variant ? ");" : ";";
    if (line.substr(pos) == "record" ||
        line.substr(pos) == "record case integer of") {
      const bool is_union = line.substr(pos) != "record";
      ++at;
      if (std::string fault = fields(depth + 1, is_union); !fault.empty())
        return fault;
      // The closing line has the indent and ending of the field that opened the record, not of the
      // fields within: a record that is itself a variant at depth 2 closes with two tabs and
      // "end);". `at` is in range here, since fields succeeds below depth 1 only when it stands on
      // an "end" line.
      const std::string closing =
          std::string(size_t(depth), '\t') + "end" + std::string(end);
      if (lines[at] != closing) return line_fault("bad record end");
      ++at;
      return "";
    }
    const size_t n = ident_at(line, pos);
    if (n == 0) return line_fault("bad type");
    names.types.push_back(line.substr(pos, n));
    pos += n;
    if (!starts_with(line, pos, end)) return line_fault("no ';'");
    pos += end.size();
    // The text between the braces must hold no '}', which would end the Pascal comment early. As
    // the line's last character is '}' and not the space of " { ", at least 4 characters remain
    // and the length cannot wrap below zero.
    if (pos < line.size()) {
      // Only a bit-field unit carries a comment.
      if (!starts_with(line, pos, " { ") || line.back() != '}' ||
          line.substr(pos + 3, line.size() - pos - 4).find('}') !=
              std::string_view::npos)
        return line_fault("bad comment");
    }
    ++at;
    return "";
  }
};

std::string read_unit(std::string_view unit, Names& names) {
  // The constants stand inside the fixed head, at kConstOffset, so its two parts are compared
  // separately.
  const std::string_view before_consts = kUnitHead.substr(0, kConstOffset);
  if (unit.substr(0, before_consts.size()) != before_consts) return "no unit head";
  std::string_view rest = unit.substr(before_consts.size());
  if (starts_with(rest, 0, "const\r\n")) {
    rest.remove_prefix(7);
    while (starts_with(rest, 0, "\t")) {
      const size_t end = rest.find("\r\n");
      if (end == std::string_view::npos) return "unended constant";
      const std::string_view line = rest.substr(1, end - 1);
      const size_t n = ident_at(line, 0);
      // A line without an identifier fails on the first test, so back() is never asked of an empty
      // line.
      if (n == 0 || !starts_with(line, n, " = ") || line.back() != ';')
        return "bad constant '" + std::string(line) + "'";
      names.constants.push_back(line.substr(0, n));
      rest.remove_prefix(end + 2);
    }
    if (!starts_with(rest, 0, "\r\n")) return "const section not ended";
    rest.remove_prefix(2);
  }
  const std::string_view after = kUnitHead.substr(kConstOffset);
  // A union _cfg, asked for by name, is a variant record.
  const std::string_view record_head = after.substr(0, after.size() - 2);
  // The plain head is cut by its last two characters above, so that this text, which brings its
  // own CR LF, can follow directly.
  constexpr std::string_view kVariants = " case integer of\r\n";
  bool variants = false;
  if (rest.substr(0, after.size()) == after) {
    rest.remove_prefix(after.size());
  } else if (rest.substr(0, record_head.size()) == record_head &&
             starts_with(rest, record_head.size(), kVariants)) {
    variants = true;
    rest.remove_prefix(record_head.size() + kVariants.size());
  } else {
    return "no unit head";
  }
  // The size is compared first, since the subtraction on a shorter text would wrap around.
  if (rest.size() < kUnitTail.size() ||
      rest.substr(rest.size() - kUnitTail.size()) != kUnitTail)
    return "no unit tail";
  std::string_view body = rest.substr(0, rest.size() - kUnitTail.size());
  UnitReader reader;
  while (!body.empty()) {
    const size_t end = body.find("\r\n");
    if (end == std::string_view::npos) return "field line without CR LF";
    reader.lines.push_back(body.substr(0, end));
    body.remove_prefix(end + 2);
  }
  while (reader.at < reader.lines.size()) {
    const size_t before = reader.at;
    if (std::string fault = reader.fields(1, variants); !fault.empty()) return fault;
    if (reader.at == before) return reader.line_fault("stray line");
  }
  // Handed over only at the end, so a fault leaves the caller's names untouched.
  names = reader.names;
  return "";
}

bool stands_whole_in(std::string_view word, std::string_view text) {
  // A match inside a longer word does not end the search: for "net" in "netmail net" the first is
  // refused for the 'm' after it and the second accepted.
  for (size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + 1)) {
    const bool left = at == 0 || !is_ident_char(text[at - 1]);
    const size_t end = at + word.size();
    const bool right = end >= text.size() || !is_ident_char(text[end]);
    if (left && right) return true;
  }
  return false;
}

bool is_pascal_type(std::string_view word) {
  for (const char* t : {"integer", "word", "byte", "char", "longint", "znnp",
                        "shortint", "single", "double", "extended"})
    if (word == t) return true;
  return false;
}

bool is_filler(std::string_view name) {
  for (std::string_view prefix : {"_pad", "_bits", "_union", "_struct"}) {
    // The prefix alone is no filler, and needs this test because `digits` starts out true: "_pad3"
    // passes, "_pad" and "_padx" do not.
    if (name.substr(0, prefix.size()) != prefix || name.size() == prefix.size())
      continue;
    bool digits = true;
    for (char c : name.substr(prefix.size())) digits = digits && is_digit(c);
    if (digits) return true;
  }
  return false;
}

}  // namespace

std::string with_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // A line feed that already follows a carriage return gets a second one, so `text` should come
    // without them, as check_conversion passes it.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string check_unit(std::string_view unit) {
  Names names;
  return read_unit(unit, names);
}

std::string check_unit_against_header(std::string_view unit,
                                      std::string_view header) {
  Names names;
  if (std::string fault = read_unit(unit, names); !fault.empty()) return fault;
  for (std::string_view name : names.fields) {
    if (stands_whole_in(name, header) || is_filler(name)) continue;
    // A reserved word or a filler-like name is written with a leading '_'.
    if (name[0] == '_' && stands_whole_in(name.substr(1), header)) continue;
    return "field name '" + std::string(name) + "' is not in the header";
  }
  for (std::string_view w : names.types)
    if (!is_pascal_type(w) && !stands_whole_in(w, header))
      return "type word '" + std::string(w) + "' is not in the header";
  for (std::string_view w : names.constants)
    if (!stands_whole_in(w, header))
      return "constant '" + std::string(w) + "' is not in the header";
  // A bound may be an expression, so its words can be Pascal operators, which the header need not
  // contain.
  for (std::string_view w : names.bound_words) {
    static const char* const kOperators[] = {"div", "mod", "shl", "shr",
                                             "and", "or",  "xor", "not"};
    bool op = false;
    for (const char* o : kOperators) op = op || w == o;
    if (!op && !stands_whole_in(w, header))
      return "bound word '" + std::string(w) + "' is not in the header";
  }
  return "";
}

// Drops comments and empties each literal to its two quotes, so that a search of the result finds
// only code. The output stops at "<unclosed>" when a comment or literal has no end.
std::string code_of(std::string_view text, bool pascal) {
  const char quote = pascal ? '\'' : '"';
  const std::pair<std::string_view, std::string_view> comments[] = {
      {pascal ? "(*" : "/*", pascal ? "*)" : "*/"}, {pascal ? "{" : "", "}"}};
  std::string out;
  for (size_t at = 0; at < text.size();) {
    if (text[at] == quote) {
      size_t end = at + 1;
      // In Pascal a doubled quote stands for one inside the literal and is stepped over as a pair:
      // 'it''s' ends at its last quote.
      while (end < text.size() &&
             (text[end] != quote || (pascal && end + 1 < text.size() &&
                                     text[end + 1] == quote)))
        end += text[end] == quote ? 2 : 1;
      if (end >= text.size()) return out + "<unclosed>";
      out += std::string(2, quote);
      at = end + 1;
      continue;
    }
    bool comment = false;
    for (const auto& [open, close] : comments) {
      // C has no second kind of comment here, and its empty opener would match at every position.
      if (open.empty() || !starts_with(text, at, open)) continue;
      const size_t end = text.find(close, at + open.size());
      if (end == std::string_view::npos) return out + "<unclosed>";
      at = end + close.size();
      comment = true;
      break;
    }
    if (!comment) out += text[at++];
  }
  return out;
}

std::string check_layout_test(std::string_view header) {
  const UnitLayout layout = layout_of(header);
  const std::string c_test = cfgtest_c(layout), pascal_test = cfgtest_pas(layout);
  for (const std::string* text : {&c_test, &pascal_test})
    for (size_t at = text->find('\n'); at != std::string::npos;
         at = text->find('\n', at + 1))
      if (at == 0 || (*text)[at - 1] != '\r') return "layout test: a line without CR LF";
  // Both tests come from one layout, so the offset checks in C and the check calls in Pascal must
  // be equal in number. Only the counts are compared, not the names.
  size_t c_offsets = 0, pascal_offsets = 0;
  const std::string c_code = code_of(c_test, false);
  for (size_t at = 0; at < c_code.size();) {
    size_t end = c_code.find("\r\n", at);
    if (end == std::string::npos) end = c_code.size();
    const std::string_view line(c_code.data() + at, end - at);
    // Whatever text a comment failed to enclose would show up here as a line of none of the
    // expected forms.
    if (starts_with(line, 0, "typedef char offset_of_")) ++c_offsets;
    else if (!line.empty() && !starts_with(line, 0, "typedef char ") &&
             !starts_with(line, 0, "    ") && line != "#include <stddef.h>" &&
             line != "#include \"\"")  // "cfgdef.h", as a literal
      return "cfgtest.c: text outside comments and checks: " + std::string(line);
    at = end + 2;
  }
  const std::string pascal_code = code_of(pascal_test, true);
  if (pascal_code.find("<unclosed>") != std::string::npos)
    return "cfgtest.pas: a comment or literal not closed";
  if (pascal_code.find("warning:") != std::string::npos)
    return "cfgtest.pas: warning text outside comments and literals";
  for (size_t at = pascal_code.find("\n  check("); at != std::string::npos;
       at = pascal_code.find("\n  check(", at + 1))
    ++pascal_offsets;
  if (c_offsets != pascal_offsets)
    return "layout test: cfgtest.c and cfgtest.pas check different fields";
  return "";
}

std::string check_conversion(std::string_view header) {
  std::vector<Warning> warnings;
  ConvertResult result;
  const std::string unit = convert_string(header, &warnings, &result);

  // The first call also fills `warnings` and `result`, which the checks further down use.
  if (convert_string(header) != unit) return "same input, different unit";
  // Read whole for the record _cfg asked for by name, the header gives a
  // well-formed unit exactly when it defines the record, the same each time.
  UnitNames by_name;
  by_name.records = by_name.record_names = {"_cfg"};
  ConvertResult named;
  const std::string named_unit = convert_string(header, nullptr, &named, {}, by_name);
  if (convert_string(header, nullptr, nullptr, {}, by_name) != named_unit)
    return "record by name: same input, different unit";
  // Both sides are bools, so being equal is the fault: a record found with an empty unit, or none
  // found with a unit written.
  if (named.head_found == named_unit.empty())
    return "record by name: a unit without the record, or none with it";
  if (named.head_found) {
    if (std::string fault = check_unit(named_unit); !fault.empty())
      return "record by name: " + fault;
  }
  if (!result.head_found)
    return unit.empty() ? "" : "a unit was written without a head";
  if (std::string fault = check_unit(unit); !fault.empty()) return fault;
  // Names and types are checked against the text as DOS reads it: cut at
  // Ctrl-Z, every carriage return gone.
  std::string text(header.substr(0, header.find('\x1a')));
  // This has to come before the lines are joined, because a backslash followed by CR LF would not
  // be seen as ending its line.
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  // A backslash at the end of a line joins it to the next, so a name may
  // stand whole only once the lines are joined.
  std::string joined;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    joined += text[i];
  }
  if (std::string fault = check_unit_against_header(unit, joined);
      !fault.empty())
    return fault;
  // CR LF line ends read exactly as LF ones.
  std::vector<Warning> crlf_warnings;
  // `text` has no carriage returns left, so with_crlf gives each line end exactly one.
  if (convert_string(with_crlf(text), &crlf_warnings) != convert_string(text))
    return "CR LF line ends give another unit";
  if (crlf_warnings.size() != warnings.size())
    return "CR LF line ends give other warnings";
  long last_line = 0;
  for (const Warning& w : warnings) {
    // The cast matters where char is signed: a byte from 0x80 up would be negative and count as a
    // control byte.
    for (char c : w.text)
      if (static_cast<unsigned char>(c) < 0x20)
        return "control byte in warning";
    // Lines of an included file have their own numbering, so only the header's own warnings must
    // keep order, from 1 to lines_read; several may share a line.
    if (!w.file.empty()) continue;
    if (w.line < last_line || w.line < 1 || w.line > result.lines_read)
      return "warning line numbers out of order or range";
    last_line = w.line;
  }
  return check_layout_test(header);
}
