// Copyright 2026 The tovimar Authors.

#include "cfgtest.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "char_class.h"
#include "platform_paths.h"
#include "warning.h"

namespace {

// Generated lines keep to this many columns where they can: Turbo Pascal
// reads at most 127 characters of a line.
constexpr size_t kWidth = 78;

// Writes `pieces` as one line of `out`, starting with `indent`, broken
// before a piece that would pass kWidth; a continuation line starts with
// `continuation` and drops the blanks the piece starts with. Ends it with
// CR LF.
void emit(std::string& out, const std::vector<std::string>& pieces,
          std::string_view indent, std::string_view continuation) {
  out += indent;
  size_t column = indent.size();
  bool line_empty = true;
  for (std::string_view piece : pieces) {
    if (!line_empty && column + piece.size() > kWidth) {
      out += "\r\n";
      out += continuation;
      column = continuation.size();
      while (!piece.empty() && piece[0] == ' ') piece.remove_prefix(1);
    }
    out += piece;
    column += piece.size();
    line_empty = false;
  }
  out += "\r\n";
}

// `text` with every occurrence of `from` replaced by `to`.
std::string replaced(std::string text, std::string_view from,
                     std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Writes a comment from `open` to `close` holding `paragraphs`, each
// starting a line, words wrapped; `safe` makes a paragraph's text unable to
// end the comment.
void comment(std::string& out, const std::vector<std::string>& paragraphs,
             std::string_view indent, std::string_view open,
             std::string_view close, std::string (*safe)(std::string)) {
  const std::string continuation =
      std::string(indent) + std::string(open.size() + 1, ' ');
  for (size_t p = 0; p < paragraphs.size(); ++p) {
    std::vector<std::string> pieces;
    if (p == 0) pieces.emplace_back(open);
    const std::string text = safe(paragraphs[p]);
    for (size_t at = 0; at < text.size();) {
      const size_t end = std::min(text.find(' ', at), text.size());
      if (end > at) {
        std::string word = text.substr(at, end - at);
        pieces.push_back(pieces.empty() ? word : " " + word);
      }
      at = end + 1;
    }
    if (p + 1 == paragraphs.size()) pieces.push_back(" " + std::string(close));
    emit(out, pieces, p == 0 ? indent : std::string_view(continuation),
         continuation);
  }
}

std::string safe_in_c_comment(std::string text) {
  return replaced(replaced(std::move(text), "*/", "* /"), "/*", "/ *");
}

std::string safe_in_pascal_comment(std::string text) {
  return replaced(std::move(text), "*)", "* )");
}

// A warning as the conversion printed it, the header named as `cited`.
std::string warning_line(const Warning& w, const std::string& cited) {
  std::string line = w.file.empty() ? cited : w.file;
  line += ":" + std::to_string(w.line) + ": warning: ";
  append_escaped(line, w.text, true);
  return line;
}

// A record whose fields the unit cannot all place: neither those nor its
// size are checked.
bool lost(const UnitLayout& record) {
  return record.lost_line != 0 || record.size < 0;
}

// What the unit could not place, for a comment and a message.
std::string lost_text(const UnitLayout& record, const std::string& cited) {
  if (record.lost_line == 0)
    return "the unit cannot place every field of " + record.name +
           ", so neither those it cannot place nor the record's size are "
           "checked";
  return "the unit cannot place the fields after the member declaration "
         "of " + cited + " line " + std::to_string(record.lost_line) +
         ", so neither they nor the record's size are checked";
}

std::vector<std::string> lost_paragraphs(const UnitLayout& record,
                                         const std::string& cited) {
  std::vector<std::string> paragraphs{"Not checked from here on: " +
                                      lost_text(record, cited) + "."};
  if (!record.lost_because.empty())
    paragraphs.push_back(record.lost_because.size() == 1
                             ? "tovimar's warning:"
                             : "tovimar's warnings:");
  for (const Warning& w : record.lost_because)
    paragraphs.push_back(warning_line(w, cited));
  return paragraphs;
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
    out += items[i];
  }
  return out;
}

// `base`, with '_' added until no name of `taken` (in lower case) is the
// same in Pascal, which ignores case.
std::string free_name(std::string base, const std::vector<std::string>& taken) {
  while (std::find(taken.begin(), taken.end(), lower_case(base)) != taken.end())
    base += '_';
  return base;
}

// `prefix` and `path` as pieces for emit: one when it fits on a
// continuation line, else split before each '.' of the path.
std::vector<std::string> path_pieces(std::string_view prefix,
                                     std::string_view path,
                                     std::string_view suffix) {
  std::vector<std::string> pieces{std::string(prefix)};
  const bool split = prefix.size() + path.size() + suffix.size() > kWidth - 4;
  for (size_t at = 0; at < path.size();) {
    size_t next = split ? path.find('.', at + 1) : std::string::npos;
    if (next == std::string::npos) next = path.size();
    pieces.back() += path.substr(at, next - at);
    at = next;
    if (at < path.size()) pieces.emplace_back();
  }
  pieces.back() += suffix;
  return pieces;
}

// Names for the C checks, each unique within kCSignificantLength. Only the
// names' hashes are kept: two names alike have one hash, so a name is never
// given twice, and two others that share a hash only cost a number.
class CheckNames {
 public:
  explicit CheckNames(size_t expected) { used_.reserve(expected); }

  std::string make(std::string_view prefix, std::string_view c_path) {
    std::string base(prefix);
    for (char ch : c_path)
      if (ch == '.' || ch == '[') base += '_';
      else if (ch != ']') base += ch;
    if (base.size() > kCSignificantLength) base.resize(kCSignificantLength);
    std::string name = base;
    for (long n = 2; !used_.insert(std::hash<std::string>()(name)).second; ++n) {
      const std::string suffix = "_" + std::to_string(n);
      name = base.substr(0, kCSignificantLength - suffix.size()) + suffix;
    }
    return name;
  }

 private:
  std::unordered_set<size_t> used_;
};

// One C check: the typedef `name`, valid when `value` is `expected`.
void c_check(std::string& out, const std::string& name,
             std::string_view value_prefix, std::string_view c_path,
             long expected) {
  std::vector<std::string> pieces{"typedef char " + name + "["};
  for (std::string& piece : path_pieces(value_prefix, c_path,
                                        ") == " + std::to_string(expected) +
                                            " ? 1 : -1];"))
    pieces.push_back(std::move(piece));
  emit(out, pieces, "", "    ");
}

// `text` as Pascal string literals of a few dozen characters each, broken
// after a blank where there is one, each but the last followed by
// `separator`.
std::vector<std::string> pascal_literals(std::string_view text,
                                         std::string_view separator) {
  constexpr size_t kChunk = 48;
  std::vector<std::string> pieces;
  while (!text.empty() || pieces.empty()) {
    size_t n = text.size();
    if (n > kChunk) {
      const size_t blank = text.rfind(' ', kChunk - 1);
      n = blank == std::string_view::npos || blank == 0 ? kChunk : blank + 1;
    }
    std::string piece = pieces.empty() ? "'" : " '";
    for (char ch : text.substr(0, n)) {
      piece += ch;
      if (ch == '\'') piece += '\'';
    }
    piece += "'";
    text.remove_prefix(n);
    if (!text.empty()) piece += separator;
    pieces.push_back(piece);
  }
  return pieces;
}

// A statement writing `text` as one line.
void pascal_writeln(std::string& out, std::string_view text) {
  std::vector<std::string> pieces = pascal_literals(text, ",");
  pieces.front() = "Writeln(" + pieces.front();
  pieces.back() += ");";
  emit(out, pieces, "  ", "    ");
}

// The Pascal program's two procedures: `check` compares a field's offset
// with C's, `check_size` a record's size. Comparing through parameters
// keeps the compiler from deciding a comparison of constants, and warning
// that the code it guards cannot be reached.
void pascal_checks(std::string& out, const std::string& said,
                   const std::string& differs, const std::string& check,
                   const std::string& check_size) {
  out += "\r\nprocedure " + check +
         "(const path : string; pas_offset, c_offset : LongInt);\r\n"
         "begin\r\n"
         "  if pas_offset <> c_offset then\r\n"
         "  begin\r\n"
         "    Writeln(" + said + "', path, ' is at offset ', pas_offset,\r\n"
         "      ' in Pascal, ', c_offset, ' in C');\r\n"
         "    " + differs + " := True;\r\n"
         "  end;\r\n"
         "end;\r\n"
         "\r\nprocedure " + check_size +
         "(const name : string; pas_size, c_size : LongInt);\r\n"
         "begin\r\n"
         "  if pas_size <> c_size then\r\n"
         "  begin\r\n"
         "    Writeln(" + said + "SizeOf(', name, ') is ', pas_size,\r\n"
         "      ' in Pascal, ', c_size, ' in C');\r\n"
         "    " + differs + " := True;\r\n"
         "  end;\r\n"
         "end;\r\n";
}

bool checked(const FieldOffset& f) { return f.offset >= 0 && !f.c_path.empty(); }

}  // namespace

std::string layout_test_name(const std::string& unit) {
  if (unit == "cfgdef") return "cfgtest";
  return unit.substr(0, 4) + "test";
}

namespace {

// The directories of `path` from the root, or from where it starts when
// it is relative, a drive letter first; "." dropped and ".." undone by
// name.
std::vector<std::string> components(std::string_view path) {
  std::vector<std::string> out;
  const bool from_root = is_absolute_path(path);
  for (size_t at = 0; at <= path.size();) {
    size_t end = at;
    while (end < path.size() && !is_path_separator(path[end])) ++end;
    const std::string_view part = path.substr(at, end - at);
    if (part == ".." && !out.empty() && out.back() != ".." &&
        !has_drive_letter(out.back()))
      out.pop_back();
    else if (!part.empty() && part != "." && !(part == ".." && from_root))
      out.emplace_back(part);
    at = end + 1;
  }
  return out;
}

}  // namespace

std::string include_name(const std::string& header, const std::string& test_dir,
                         const std::string& cwd) {
  const auto from_root = [&cwd](const std::string& path) {
    return is_absolute_path(path) || cwd.empty() ? path : cwd + "/" + path;
  };
  const std::string h = from_root(header), d = from_root(test_dir);
  // Without the current directory a relative path and an absolute one
  // cannot be compared: the header is named as it was given.
  if (is_absolute_path(h) != is_absolute_path(d)) return header;
  std::vector<std::string> header_parts = components(h);
  const std::vector<std::string> dir_parts = components(d);
  if (header_parts.empty()) return header;
  // On another drive no relative path reaches it.
  if (has_drive_letter(h) != has_drive_letter(d) ||
      (has_drive_letter(h) && !same_path_component(h.substr(0, 2), d.substr(0, 2))))
    return h;
  const std::string base = header_parts.back();
  header_parts.pop_back();
  size_t common = 0;
  while (common < header_parts.size() && common < dir_parts.size() &&
         same_path_component(header_parts[common], dir_parts[common]))
    ++common;
  std::string name;
  for (size_t i = common; i < dir_parts.size(); ++i) {
    // A directory above where a relative path starts has no name here.
    if (dir_parts[i] == "..") return header;
    name += "../";
  }
  for (size_t i = common; i < header_parts.size(); ++i)
    name += header_parts[i] + "/";
  return name + base;
}

std::string cfgtest_c(const LayoutTest& test) {
  const bool several = test.records.size() > 1;
  std::vector<std::string> c_types, sizes;
  for (const UnitLayout& r : test.records) c_types.push_back(r.c_type);
  std::string out;
  const std::string record_text =
      several ? " checks the size of the record RECORD."
              : " checks the size of the record.";
  comment(out,
          {test.program + ".c: the layout test of the unit " + test.unit +
           ".pas, written by tovimar --layout-test. Compile it with the C "
           "compiler and the options of the program that uses " +
           test.include +
           "; it need not be linked. Each typedef is a char array whose size "
           "is negative, which stops the compile, when this compiler lays "
           "out " + listed(c_types) +
           " otherwise than the unit does: offset_of_NAME checks the offset "
           "of field NAME, size_of_NAME its size, where NAME is " +
           (several ? "the record's name and " : "") +
           "the field's path with '_' for a dot or a bracket, cut to 31 "
           "characters and numbered where two would be alike; size_of_" +
           (several ? std::string("RECORD") : test.records.front().name) +
           record_text},
          "", "/*", "*/", safe_in_c_comment);
  out += "\r\n#include <stddef.h>\r\n";
  for (const std::string& first : test.prerequisites)
    out += "#include \"" + first + "\"\r\n";
  out += "#include \"" + test.include + "\"\r\n\r\n";
  size_t checks = 0;
  for (const UnitLayout& r : test.records) checks += 2 * r.fields.size() + 1;
  CheckNames names(checks);
  for (const UnitLayout& r : test.records) {
    const std::string size_name = names.make("size_of_", r.name);
    const std::string field_prefix = several ? r.name + "." : "";
    bool lost_told = false;
    for (const FieldOffset& f : r.fields) {
      if (f.offset < 0 && !lost_told) {
        comment(out, lost_paragraphs(r, test.cited), "", "/*", "*/",
                safe_in_c_comment);
        lost_told = true;
      }
      if (!checked(f)) continue;
      c_check(out, names.make("offset_of_", field_prefix + f.c_path),
              "offsetof(" + r.c_type + ", ", f.c_path, f.offset);
      if (f.size >= 0)
        c_check(out, names.make("size_of_", field_prefix + f.c_path),
                "sizeof(((" + r.c_type + " *)0)->", f.c_path, f.size);
    }
    if (lost(r) && !lost_told)
      comment(out, lost_paragraphs(r, test.cited), "", "/*", "*/",
              safe_in_c_comment);
    if (r.size >= 0) c_check(out, size_name, "sizeof(" + r.c_type, "", r.size);
  }
  return out;
}

std::string cfgtest_pas(const LayoutTest& test) {
  const bool several = test.records.size() > 1;
  std::vector<std::string> pascal_names, c_types, taken{lower_case(test.unit)};
  for (const UnitLayout& r : test.records) {
    pascal_names.push_back(r.name);
    c_types.push_back(r.c_type);
    taken.push_back(lower_case(r.name));
  }
  // The program's own names hide none of the unit's.
  const std::string differs = free_name("differs", taken);
  const std::string check = free_name("check", taken);
  const std::string check_size = free_name("check_size", taken);
  const std::string offset = free_name("offset", taken);
  std::vector<std::string> vars;
  for (size_t i = 0; i < test.records.size(); ++i)
    vars.push_back(free_name(several ? "c" + std::to_string(i + 1) : "c", taken));
  const std::string said = "'" + test.unit + ": ";
  std::string out;
  comment(out,
          {test.program + ".pas: the layout test of the unit " + test.unit +
           ", written by tovimar --layout-test. Compile it with the Pascal "
           "compiler and the options of the program that uses the unit, then "
           "run it. It compares the offset of each field of " +
           listed(pascal_names) +
           (several ? ", and the size of each, with the numbers the C layouts "
                      "of "
                    : ", and SizeOf(" + pascal_names.front() +
                          "), with the numbers the C layout of ") +
           listed(c_types) + (several ? " give" : " gives") +
           ", written below, and prints a line for each that differs, or " +
           said + "layout ok'. Its exit code is then 1, or 0."},
          "", "(*", "*)", safe_in_pascal_comment);
  out += "\r\nprogram " + test.program + ";\r\n";
  // A Delphi program writes to the console only as a console application.
  if (test.portable)
    out += "{$IFNDEF FPC}{$IFNDEF VER70}{$APPTYPE CONSOLE}{$ENDIF}{$ENDIF}\r\n";
  out += "\r\nuses " + test.unit + ";\r\n\r\nvar\r\n";
  for (size_t i = 0; i < test.records.size(); ++i)
    out += "  " + vars[i] + " : " + test.records[i].name + ";\r\n";
  out += "  " + differs + " : Boolean;\r\n";
  pascal_checks(out, said, differs, check, check_size);
  // Turbo Pascal takes offsets with Ofs, which Delphi lacks; the others
  // subtract addresses.
  if (test.portable)
    out += "\r\nfunction " + offset + "(var field; var rec) : LongInt;\r\n"
           "begin\r\n"
           "{$IFDEF VER70}\r\n"
           "  " + offset + " := Ofs(field) - Ofs(rec);\r\n"
           "{$ELSE}\r\n"
           "  " + offset + " := PAnsiChar(@field) - PAnsiChar(@rec);\r\n"
           "{$ENDIF}\r\n"
           "end;\r\n";
  out += "\r\nbegin\r\n  " + differs + " := False;\r\n";
  for (size_t i = 0; i < test.records.size(); ++i) {
    const UnitLayout& r = test.records[i];
    const std::string& var = vars[i];
    const std::string shown_prefix = several ? r.name + "." : "";
    bool lost_told = false;
    for (const FieldOffset& f : r.fields) {
      if (f.offset < 0 && !lost_told) {
        comment(out, lost_paragraphs(r, test.cited), "  ", "(*", "*)",
                safe_in_pascal_comment);
        lost_told = true;
      }
      if (!checked(f)) continue;
      std::vector<std::string> pieces =
          pascal_literals(shown_prefix + f.path, " +");
      pieces.front() = check + "(" + pieces.front();
      pieces.back() += ",";
      const std::string at = std::to_string(f.offset);
      for (std::string& piece :
           test.portable
               ? path_pieces(" " + offset + "(" + var + ".", f.path,
                             ", " + var + "), " + at + ");")
               : path_pieces(" Ofs(" + var + ".", f.path,
                             ") - Ofs(" + var + "), " + at + ");"))
        pieces.push_back(std::move(piece));
      emit(out, pieces, "  ", "    ");
    }
    if (lost(r) && !lost_told)
      comment(out, lost_paragraphs(r, test.cited), "  ", "(*", "*)",
              safe_in_pascal_comment);
    if (r.size >= 0)
      out += "  " + check_size + "('" + r.name + "', SizeOf(" + r.name +
             "), " + std::to_string(r.size) + ");\r\n";
    if (lost(r)) {
      out += "  " + differs + " := True;\r\n";
      pascal_writeln(out, test.unit + ": not checked in full: " +
                              lost_text(r, test.cited));
      for (const Warning& w : r.lost_because)
        pascal_writeln(out, warning_line(w, test.cited));
    }
  }
  out += "  if " + differs + " then Halt(1);\r\n  Writeln(" + said +
         "layout ok');\r\nend.\r\n";
  return out;
}

std::string cfgtest_c(const UnitLayout& layout) {
  LayoutTest test;
  test.records.push_back(layout);
  return cfgtest_c(test);
}

std::string cfgtest_pas(const UnitLayout& layout) {
  LayoutTest test;
  test.records.push_back(layout);
  return cfgtest_pas(test);
}
