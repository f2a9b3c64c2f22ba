// Copyright 2026 The tovimar Authors.

#include "convert.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <sstream>

#include "parse.h"
#include "type.h"
#include "write_pascal.h"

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

const size_t kConstOffset = kUnitHead.find("type znnp");

namespace {

constexpr size_t kFlushSize = 1 << 18;

// Reads the header up to the end of struct _cfg, handing each laid-out
// field of the record to `sink`; `on_head` is called once the head is
// found, before any field.
// Warnings come in the order they are found, and a declaration is judged
// only once the tokens after it are read: a directive read ahead, or the
// members of a nested block, may be reported before the declaration
// itself. The warnings of each member declaration are held and handed on
// sorted by line when the next one starts.
struct WarningOrder {
  static constexpr size_t kMaxHeld = 4096;
  const WarningSink& out;
  const Preprocessor* pp = nullptr;
  std::vector<std::pair<long, Warning>> held;

  void add(const Warning& w) {
    // A warning about an included file keeps its place among the others.
    const long key = w.file.empty() ? w.line : pp ? pp->lines_read : 0;
    held.emplace_back(key, w);
    if (held.size() >= kMaxHeld) flush();
  }
  // Hands on the warnings of lines before `line`, in order of lines.
  void flush(long line = LONG_MAX) {
    std::stable_sort(held.begin(), held.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t n = 0;
    while (n < held.size() && (held[n].first < line || held.size() >= kMaxHeld))
      if (out) out(held[n++].second);
      else ++n;
    held.erase(held.begin(), held.begin() + long(n));
  }
};

// Finds the member declaration of _cfg after which the unit can no
// longer place the fields, and keeps the warnings given while it was read
// and the offsets were still known: one of them says why.
struct LossWatch {
  const RecordLayout& layout;
  UnitLayout* report;
  long line = 0;               // where the declaration being read starts
  std::vector<Warning> heard;  // its warnings so far

  void warned(const Warning& w) {
    if (report && report->lost_line == 0 && layout.offsets_known)
      heard.push_back(w);
  }
  // The declaration being read ends; the next one starts at `next_line`.
  void declaration_ends(long next_line) {
    if (!report || report->lost_line != 0) return;
    if (!layout.offsets_known) {
      report->lost_line = line;
      report->lost_because = std::move(heard);
      // A directive inside the declaration may be read before it is
      // judged: in order of lines, those of included files last.
      const auto key = [](const Warning& w) {
        return w.file.empty() ? w.line : LONG_MAX;
      };
      std::stable_sort(report->lost_because.begin(),
                       report->lost_because.end(),
                       [&key](const Warning& a, const Warning& b) {
                         return key(a) < key(b);
                       });
    }
    heard.clear();
    line = next_line;
  }
};

ConvertResult read_record(std::istream& in, const WarningSink& warn,
                          const IncludeOpener& open_include,
                          const std::vector<MacroOption>& macros,
                          const std::function<void()>& on_head,
                          const ItemSink& sink, RecordLayout& layout,
                          UnitLayout* report) {
  ConvertResult result;
  WarningOrder order{warn, nullptr, {}};
  LossWatch loss{layout, report, 0, {}};
  Preprocessor pp(in, open_include, [&order, &loss](const Warning& w) {
    loss.warned(w);
    order.add(w);
  });
  order.pp = &pp;
  pp.predefine(macros);
  DeclParser parser(pp);
  parser.at_declaration = [&order, &loss](long line) {
    loss.declaration_ends(line);
    order.flush(line);
  };
  if (!parser.find_head()) {
    order.flush();
    result.head_inactive = pp.saw_inactive_head;
    result.lines_read = pp.lines_read;
    return result;
  }
  result.head_found = true;
  pp.in_body = true;
  on_head();
  layout.pack = pp.pack;
  const bool closed = parser.parse_members(layout, sink);
  layout_finish(layout, sink);
  parser.check_record_size(layout);
  loss.declaration_ends(LONG_MAX);
  if (!closed)
    pp.warn_at(0, pp.lines_read,
               "end of input before the closing '}' of struct _cfg; unit "
               "completed");
  order.flush();
  result.const_section = parser.pascal.const_section();
  result.lines_read = pp.lines_read;
  if (report) report->size = layout.offsets_known ? layout.size : -1;
  return result;
}

// Appends the fields of `item`, nested ones too, under the Pascal path
// `prefix` and the C path `c_prefix`.
void collect_fields(const RecordItem& item, const std::string& prefix,
                    const std::string& c_prefix, long base,
                    std::vector<FieldOffset>& out) {
  const long at = base < 0 || item.offset < 0 ? -1 : base + item.offset;
  const std::string path = prefix + item.name;
  const bool named_in_c = !item.c_name.empty();
  const std::string c_path = named_in_c ? c_prefix + item.c_name : "";
  const long size = item.kind == RecordItem::kField ? item.type->size
                    : item.kind == RecordItem::kPad  ? item.bytes
                                                     : 2;
  out.push_back({path, at, c_path, size});
  if (item.kind != RecordItem::kField) return;
  const Type* t = item.type.get();
  std::string inner = path, c_inner = c_path;
  while (t->kind == TypeKind::kArray) {
    t = t->element.get();
    inner += "[0]";
    c_inner += "[0]";
  }
  if (t->kind != TypeKind::kRecord) return;
  // C reaches the members of an unnamed member as its own.
  const std::string sub_c_prefix = named_in_c ? c_inner + "." : c_prefix;
  for (const RecordItem& sub : t->items)
    collect_fields(sub, inner + ".", sub_c_prefix, at, out);
}

// Opens includes from a table of names and texts.
IncludeOpener open_from(const std::map<std::string, std::string>& includes) {
  return [&includes](const std::string& name) {
    IncludeFile f;
    auto it = includes.find(name);
    if (it == includes.end()) {
      f.error = "No such file or directory";
      return f;
    }
    f.stream = std::make_unique<std::istringstream>(it->second);
    f.identity = name;
    return f;
  };
}

}  // namespace

ConvertResult convert_header(std::istream& in, std::ostream& out,
                             const WarningSink& warn,
                             const IncludeOpener& open_include,
                             const std::vector<MacroOption>& macros,
                             UnitLayout* report) {
  std::string text;
  text.reserve(kFlushSize * 2);
  RecordLayout layout;
  const ItemSink sink = [&](RecordItem&& item) {
    write_item(item, 1, -1, text);
    if (report) collect_fields(item, "", "", 0, report->fields);
    if (text.size() >= kFlushSize) {
      out.write(text.data(), std::streamsize(text.size()));
      text.clear();
    }
  };
  ConvertResult result = read_record(
      in, warn, open_include, macros, [&] { text += kUnitHead; }, sink,
      layout, report);
  if (!result.head_found) return result;
  text += kUnitTail;
  out.write(text.data(), std::streamsize(text.size()));
  return result;
}

UnitLayout layout_of(std::string_view header,
                     const std::map<std::string, std::string>& includes) {
  std::istringstream in{std::string(header)};
  UnitLayout report;
  RecordLayout layout;
  const ItemSink sink = [&](RecordItem&& item) {
    collect_fields(item, "", "", 0, report.fields);
  };
  read_record(in, nullptr, open_from(includes), {}, [] {}, sink, layout,
              &report);
  return report;
}

std::string convert_string(std::string_view header,
                           std::vector<Warning>* warnings,
                           ConvertResult* result,
                           const std::map<std::string, std::string>& includes) {
  std::istringstream in{std::string(header)};
  std::ostringstream out;
  ConvertResult r = convert_header(
      in, out,
      [&](const Warning& w) {
        if (warnings) warnings->push_back(w);
      },
      open_from(includes));
  if (result) *result = r;
  std::string unit = out.str();
  if (!unit.empty() && !r.const_section.empty())
    unit.insert(kConstOffset, r.const_section);
  return unit;
}
