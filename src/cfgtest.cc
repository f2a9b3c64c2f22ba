// Copyright 2026 The tovimar Authors.

#include "cfgtest.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "warning.h"

namespace {

// Generated lines keep to this many columns where they can: Turbo Pascal
// reads at most 127 characters of a line.
constexpr size_t kWidth = 78;

constexpr char kHeaderFile[] = "cfgdef.h";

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

// A warning as the conversion printed it.
std::string warning_line(const Warning& w) {
  std::string line = w.file.empty() ? kHeaderFile : w.file;
  line += ":" + std::to_string(w.line) + ": warning: ";
  append_escaped(line, w.text, true);
  return line;
}

// What the unit could not place, for a comment and a message.
std::string lost_text(const UnitLayout& layout) {
  return "the unit cannot place the fields after the member declaration "
         "of " + std::string(kHeaderFile) + " line " +
         std::to_string(layout.lost_line) +
         ", so neither they nor the record's size are checked";
}

std::vector<std::string> lost_paragraphs(const UnitLayout& layout) {
  std::vector<std::string> paragraphs{"Not checked from here on: " +
                                      lost_text(layout) + "."};
  if (!layout.lost_because.empty())
    paragraphs.push_back(layout.lost_because.size() == 1
                             ? "tovimar's warning:"
                             : "tovimar's warnings:");
  for (const Warning& w : layout.lost_because)
    paragraphs.push_back(warning_line(w));
  return paragraphs;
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

bool checked(const FieldOffset& f) { return f.offset >= 0 && !f.c_path.empty(); }

}  // namespace

std::string cfgtest_c(const UnitLayout& layout) {
  std::string out;
  comment(out,
          {"cfgtest.c: the layout test of the unit cfgdef.pas, written by "
           "tovimar --layout-test. Compile it with the C compiler and the "
           "options of the program that uses cfgdef.h; it need not be "
           "linked. Each typedef is a char array whose size is negative, "
           "which stops the compile, when this compiler lays out struct "
           "_cfg otherwise than the unit does: offset_of_NAME checks the "
           "offset of field NAME, size_of_NAME its size, where NAME is the "
           "field's path with '_' for a dot or a bracket, cut to 31 "
           "characters and numbered where two would be alike; size_of__cfg "
           "checks the size of the record."},
          "", "/*", "*/", safe_in_c_comment);
  out += "\r\n#include <stddef.h>\r\n#include \"cfgdef.h\"\r\n\r\n";
  CheckNames names(2 * layout.fields.size() + 1);
  const std::string size_name = names.make("size_of_", "_cfg");
  bool lost_told = false;
  for (const FieldOffset& f : layout.fields) {
    if (f.offset < 0 && !lost_told) {
      comment(out, lost_paragraphs(layout), "", "/*", "*/", safe_in_c_comment);
      lost_told = true;
    }
    if (!checked(f)) continue;
    c_check(out, names.make("offset_of_", f.c_path),
            "offsetof(struct _cfg, ", f.c_path, f.offset);
    if (f.size >= 0)
      c_check(out, names.make("size_of_", f.c_path),
              "sizeof(((struct _cfg *)0)->", f.c_path, f.size);
  }
  if (layout.lost_line != 0 && !lost_told)
    comment(out, lost_paragraphs(layout), "", "/*", "*/", safe_in_c_comment);
  if (layout.size >= 0)
    c_check(out, size_name, "sizeof(struct _cfg", "", layout.size);
  return out;
}

std::string cfgtest_pas(const UnitLayout& layout) {
  std::string out;
  comment(out,
          {"cfgtest.pas: the layout test of the unit cfgdef, written by "
           "tovimar --layout-test. Compile it with the Pascal compiler and "
           "the options of the program that uses the unit, then run it. It "
           "compares the offset of each field of _cfg, and SizeOf(_cfg), "
           "with the numbers the C layout of struct _cfg gives, written "
           "below, and prints a line for each that differs, or 'cfgdef: "
           "layout ok'. Its exit code is then 1, or 0."},
          "", "(*", "*)", safe_in_pascal_comment);
  out +=
      "\r\n"
      "program cfgtest;\r\n"
      "\r\n"
      "uses cfgdef;\r\n"
      "\r\n"
      "var\r\n"
      "  c : _cfg;\r\n"
      "  differs : Boolean;\r\n"
      "\r\n"
      "procedure check(const path : string; pas_offset, c_offset : LongInt);\r\n"
      "begin\r\n"
      "  if pas_offset <> c_offset then\r\n"
      "  begin\r\n"
      "    Writeln('cfgdef: ', path, ' is at offset ', pas_offset,\r\n"
      "      ' in Pascal, ', c_offset, ' in C');\r\n"
      "    differs := True;\r\n"
      "  end;\r\n"
      "end;\r\n"
      "\r\n"
      "begin\r\n"
      "  differs := False;\r\n";
  bool lost_told = false;
  for (const FieldOffset& f : layout.fields) {
    if (f.offset < 0 && !lost_told) {
      comment(out, lost_paragraphs(layout), "  ", "(*", "*)",
              safe_in_pascal_comment);
      lost_told = true;
    }
    if (!checked(f)) continue;
    std::vector<std::string> pieces = pascal_literals(f.path, " +");
    pieces.front() = "check(" + pieces.front();
    pieces.back() += ",";
    for (std::string& piece :
         path_pieces(" Ofs(c.", f.path,
                     ") - Ofs(c), " + std::to_string(f.offset) + ");"))
      pieces.push_back(std::move(piece));
    emit(out, pieces, "  ", "    ");
  }
  if (layout.lost_line != 0 && !lost_told)
    comment(out, lost_paragraphs(layout), "  ", "(*", "*)",
            safe_in_pascal_comment);
  if (layout.size >= 0) {
    const std::string size = std::to_string(layout.size);
    out += "  if SizeOf(_cfg) <> " + size + " then\r\n";
    out += "  begin\r\n";
    out += "    Writeln('cfgdef: SizeOf(_cfg) is ', SizeOf(_cfg), ' in Pascal, " +
           size + " in C');\r\n";
    out += "    differs := True;\r\n";
    out += "  end;\r\n";
  }
  if (layout.lost_line != 0) {
    out += "  differs := True;\r\n";
    pascal_writeln(out, "cfgdef: not checked in full: " + lost_text(layout));
    for (const Warning& w : layout.lost_because)
      pascal_writeln(out, warning_line(w));
  }
  out +=
      "  if differs then Halt(1);\r\n"
      "  Writeln('cfgdef: layout ok');\r\n"
      "end.\r\n";
  return out;
}
