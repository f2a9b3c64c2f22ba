// Copyright 2026 The tovimar Authors.

#include "unit_check.h"

#include <algorithm>
#include <vector>

#include "comments.h"
#include "convert.h"
#include "translate.h"
#include "type_table.h"

namespace {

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

bool starts_with(std::string_view s, size_t pos, std::string_view prefix) {
  return s.substr(pos, prefix.size()) == prefix;
}

struct Field {
  std::string_view name;
  std::vector<std::string_view> type_words;
};

// Parses one field line without its CR LF; returns "" or the fault.
std::string parse_field(std::string_view line, Field& field) {
  if (line.empty() || line[0] != '\t') return "no leading tab";
  const size_t name_len = ident_at(line, 1);
  if (name_len == 0) return "no field name";
  field.name = line.substr(1, name_len);
  size_t pos = 1 + name_len;
  for (size_t w = name_len; w < 20; ++w, ++pos)
    if (pos >= line.size() || line[pos] != ' ') return "name not padded";
  if (!starts_with(line, pos, " : ")) return "no ' : '";
  pos += 3;
  while (starts_with(line, pos, "array [0..")) {
    pos += 10;
    const size_t close = line.find("] of ", pos);
    if (close == std::string_view::npos) return "unclosed array bound";
    std::string_view bound = line.substr(pos, close - pos);
    bool ok = false;
    if (!bound.empty() && is_digit(bound[0])) {
      ok = bound == "0" || bound[0] != '0';
      for (char c : bound) ok = ok && is_digit(c);
    } else if (size_t n = ident_at(bound, 0)) {
      ok = bound.substr(n) == "-1";
    } else if (bound.size() > 4 && bound[0] == '(' &&
               bound.substr(bound.size() - 3) == ")-1") {
      ok = true;
      for (char c : bound)
        ok = ok && c >= 0x20 && c < 0x7f && c != '[' && c != ']';
    }
    if (!ok) return "bad array bound '" + std::string(bound) + "'";
    pos = close + 5;
  }
  // The element type: identifiers joined by single blanks, then ';'.
  for (;;) {
    const size_t n = ident_at(line, pos);
    if (n == 0) return "bad type text";
    field.type_words.push_back(line.substr(pos, n));
    pos += n;
    if (pos < line.size() && line[pos] == ' ') {
      ++pos;
      continue;
    }
    break;
  }
  if (line.substr(pos) != ";") return "no ';' at the end";
  return "";
}

// Calls `each` for every field line; returns "" or the first fault.
template <typename Each>
std::string for_each_field(std::string_view unit, Each each) {
  if (unit.substr(0, kUnitHead.size()) != kUnitHead) return "no unit head";
  if (unit.size() < kUnitHead.size() + kUnitTail.size() ||
      unit.substr(unit.size() - kUnitTail.size()) != kUnitTail)
    return "no unit tail";
  std::string_view body = unit.substr(
      kUnitHead.size(), unit.size() - kUnitHead.size() - kUnitTail.size());
  while (!body.empty()) {
    const size_t end = body.find("\r\n");
    if (end == std::string_view::npos) return "field line without CR LF";
    const std::string_view line = body.substr(0, end);
    Field field;
    std::string fault = parse_field(line, field);
    if (!fault.empty())
      return fault + " in field line '" + std::string(line) + "'";
    fault = each(field);
    if (!fault.empty()) return fault;
    body.remove_prefix(end + 2);
  }
  return "";
}

bool stands_whole_in(std::string_view word, std::string_view text) {
  for (size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + 1)) {
    const bool left = at == 0 || !is_ident_char(text[at - 1]);
    const size_t end = at + word.size();
    const bool right = end >= text.size() || !is_ident_char(text[end]);
    if (left && right) return true;
  }
  return false;
}

bool is_pascal_table_type(std::string_view word) {
  for (const char* c : {"int", "word", "byte", "char", "ulong", "long", "znnp"})
    if (pascal_type_for(c) == word) return true;
  return false;
}

}  // namespace

std::string check_unit(std::string_view unit) {
  return for_each_field(unit, [](const Field&) { return std::string(); });
}

std::string check_unit_against_header(std::string_view unit,
                                      std::string_view header) {
  return for_each_field(unit, [&](const Field& f) {
    std::string_view name = f.name;
    if (!stands_whole_in(name, header)) {
      // A reserved word is written with a leading '_'.
      if (name[0] == '_' && is_pascal_reserved_word(name.substr(1)) &&
          stands_whole_in(name.substr(1), header))
        return std::string();
      return "field name '" + std::string(name) + "' is not in the header";
    }
    for (std::string_view w : f.type_words)
      if (!is_pascal_table_type(w) && !stands_whole_in(w, header))
        return "type word '" + std::string(w) + "' is not in the header";
    return std::string();
  });
}

std::string check_conversion(std::string_view header) {
  std::vector<Warning> warnings;
  ConvertResult result;
  const std::string unit = convert_string(header, &warnings, &result);

  if (convert_string(header) != unit) return "same input, different unit";
  if (!result.head_found)
    return unit.empty() ? "" : "a unit was written without a head line";
  if (std::string fault = check_unit(unit); !fault.empty()) return fault;
  // Names and types are checked against the text as DOS reads it: cut at
  // Ctrl-Z, every carriage return gone.
  std::string text(header.substr(0, header.find('\x1a')));
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  if (std::string fault = check_unit_against_header(unit, text);
      !fault.empty())
    return fault;
  // Every line the quick path takes must come out as the general
  // translation writes it.
  for (size_t start = 0; start < header.size();) {
    size_t end = header.find('\n', start);
    if (end == std::string_view::npos) end = header.size();
    const std::string_view line = header.substr(start, end - start);
    std::string quick, general, scratch;
    std::vector<std::string> line_warnings;
    bool in_block = false;
    if (translate_simple_member(line, quick)) {
      translate_members(strip_comments(line, in_block, scratch), general,
                        line_warnings);
      if (in_block) return "quick path took an open comment";
      if (quick != general || !line_warnings.empty())
        return "quick path differs on '" + std::string(line) + "'";
    }
    start = end + 1;
  }
  long last_line = 0;
  for (const Warning& w : warnings) {
    if (w.line < last_line || w.line < 1 || w.line > result.lines_read)
      return "warning line numbers out of order or range";
    last_line = w.line;
    for (char c : w.text)
      if (static_cast<unsigned char>(c) < 0x20)
        return "control byte in warning";
  }
  return "";
}
