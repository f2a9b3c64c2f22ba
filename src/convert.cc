// Copyright 2026 The tovimar Authors.

#include "convert.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <climits>
#include <functional>
#include <memory>
#include <sstream>
#include <unordered_set>

#include "char_class.h"
#include "constants.h"
#include "parse.h"
#include "record_list.h"
#include "type.h"
#include "write_pascal.h"

namespace {

// The four-word address record that fields may use by the table's name.
constexpr std::string_view kZnnpRecord =
    "type znnp = record\r\n"
    "zone, net : word;\r\n"
    "node, point : word;\r\n"
    "end;\r\n"
    "\r\n";

// The head of the record _cfg written member by member.
constexpr std::string_view kCfgHead = "type _cfg = record\r\n";

// The same two for a unit laid out alike by every Pascal compiler.
constexpr std::string_view kPortableZnnpRecord =
    "type znnp = packed record\r\n"
    "zone, net : word;\r\n"
    "node, point : word;\r\n"
    "end;\r\n"
    "\r\n";
constexpr std::string_view kPortableCfgHead = "type _cfg = packed record\r\n";

// What a portable unit declares for Turbo Pascal, which lacks the names
// that Free Pascal and Delphi have for its 16-bit integer and 1-byte char;
// the others skip it.
constexpr std::string_view kTurboPascalTypes =
    "{$IFDEF VER70}\r\n"
    "type\r\n"
    "\tsmallint = integer;\r\n"
    "\tansichar = char;\r\n"
    "{$ENDIF}\r\n"
    "\r\n";

// What follows the last record's "end;" and its empty line.
constexpr std::string_view kUnitEnd =
    "implementation\r\n"
    "\r\n"
    "end.\r\n";

// How unit_start begins the unit cfgdef, for the fixed head, which is
// made when compiled.
constexpr std::string_view kCfgdefStart = "unit cfgdef;\r\n\r\ninterface\r\n\r\n";

// `parts` one after another, when compiled.
template <size_t N>
constexpr std::array<char, N> joined(
    std::initializer_list<std::string_view> parts) {
  std::array<char, N> text{};
  size_t at = 0;
  for (std::string_view part : parts)
    for (char c : part) text[at++] = c;
  return text;
}

constexpr std::string_view kFixedTailEnd = "end;\r\n\r\n";
constexpr size_t kFixedHeadSize =
    kCfgdefStart.size() + kZnnpRecord.size() + kCfgHead.size();
constexpr size_t kFixedTailSize = kFixedTailEnd.size() + kUnitEnd.size();
constexpr std::array<char, kFixedHeadSize> kFixedHead =
    joined<kFixedHeadSize>({kCfgdefStart, kZnnpRecord, kCfgHead});
constexpr std::array<char, kFixedTailSize> kFixedTail =
    joined<kFixedTailSize>({kFixedTailEnd, kUnitEnd});

}  // namespace

std::string unit_start(const std::string& unit_name) {
  return "unit " + unit_name + ";\r\n\r\ninterface\r\n\r\n";
}

namespace {

// The start of the unit of `names`, where the const section goes after.
std::string unit_start(const UnitNames& names) {
  return ::unit_start(names.unit) +
         (names.portable ? std::string(kTurboPascalTypes) : std::string());
}

std::string_view znnp_record(const UnitNames& names) {
  return names.portable ? kPortableZnnpRecord : kZnnpRecord;
}

std::string_view cfg_head(const UnitNames& names) {
  return names.portable ? kPortableCfgHead : kCfgHead;
}

}  // namespace

const std::string_view kUnitHead(kFixedHead.data(), kFixedHead.size());

const std::string_view kUnitTail(kFixedTail.data(), kFixedTail.size());

const size_t kConstOffset = kCfgdefStart.size();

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

  // A warning about an included file keeps its place among the others.
  long key_of(const Warning& w) const {
    return w.file.empty() ? w.line : pp ? pp->lines_read : 0;
  }
  void add(const Warning& w) { add(key_of(w), w); }
  void add(long key, const Warning& w) {
    held.emplace_back(key, w);
    if (held.size() >= kMaxHeld) flush();
  }
  // Hands on the warnings of lines before `line`, in order of lines.
  void flush(long line = LONG_MAX) {
    if (held.empty()) return;
    // Mostly they come in order already: sorted only when they do not.
    const auto by_line = [](const auto& a, const auto& b) {
      return a.first < b.first;
    };
    if (!std::is_sorted(held.begin(), held.end(), by_line))
      std::stable_sort(held.begin(), held.end(), by_line);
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

// The unit cfgdef of the record _cfg alone has the fixed head, which
// declares znnp whether a field uses it or not.
bool has_fixed_head(const UnitNames& names) {
  return names.unit == "cfgdef" && !names.portable && !names.all &&
         (names.records.empty() ||
          (names.records.size() == 1 && names.records[0] == "_cfg"));
}

// The names, in lower case, that a constant must not take in the unit.
std::vector<std::string> names_declared(const UnitNames& names) {
  std::vector<std::string> out = {lower_case(names.unit)};
  if (names.records.empty() && !names.all) out.push_back("_cfg");
  for (const std::string& r : names.record_names) out.push_back(lower_case(r));
  return out;
}

using BodyWarnings = std::vector<std::pair<long, Warning>>;


UnitLayout named_layout(const std::string& name, const std::string& asked,
                        const TypeRef& type, const DeclParser& parser,
                        const BodyWarnings& body_warnings,
                        PascalDialect dialect);

// The Pascal side warns through the parser, which drops or holds what is
// said of code it reads only to skip it.
PascalNames::Warn warn_through(DeclParser& parser) {
  return [&parser](uint32_t file, long line, std::string text,
                   WarningKind kind, bool always) {
    parser.report(file, line, std::move(text), kind, always);
  };
}

// The header's constants: every object-like macro defined at the end,
// in the order of the #defines, its body expanded and worked out as the
// 16-bit compiler would, then every enumerator.
std::vector<HeaderConstant> header_constants(Preprocessor& pp,
                                             const DeclParser& parser) {
  std::vector<const Macro*> macros;
  for (const auto& entry : pp.macros)
    if (!entry.second->function_like) macros.push_back(&*entry.second);
  std::sort(macros.begin(), macros.end(),
            [](const Macro* a, const Macro* b) { return a->order < b->order; });
  std::vector<HeaderConstant> out;
  std::vector<Token> body;
  for (const Macro* m : macros) {
    HeaderConstant c;
    c.name = m->name;
    body.clear();
    pp.expand_body(*m, body);
    bool strings = !body.empty();
    for (const Token& t : body)
      strings = strings && t.kind == TokenKind::kString &&
                string_literal_text(t.text, c.bytes);
    Expr expr;
    std::string error;
    if (strings) {
      c.kind = HeaderConstant::Kind::kString;
    } else if (!body.empty() &&
               parse_expression(body, expr, error, &parser.sizeof_type()) &&
               expr.nodes[size_t(expr.root)].known) {
      c.kind = HeaderConstant::Kind::kInteger;
      c.value = expr.nodes[size_t(expr.root)].value.value;
    }
    out.push_back(std::move(c));
  }
  for (const Enumerator& e : parser.enumerators) {
    HeaderConstant c;
    c.name = e.name;
    if (e.known) {
      c.kind = HeaderConstant::Kind::kInteger;
      c.value = e.value;
    }
    out.push_back(std::move(c));
  }
  return out;
}

// The const section of the unit: the constants its counts name, and with
// --constants every other constant of the header Pascal can declare,
// those it cannot named in one warning at the header's end.
std::string const_section(const PascalNames& pascal, const UnitNames& names,
                          Preprocessor& pp, const DeclParser& parser,
                          const std::vector<std::string>& record_names) {
  std::string section = pascal.const_section();
  if (!names.constants) return section;
  std::unordered_set<std::string> declared, in_section;
  for (const std::string& n : pascal.constant_names()) {
    declared.insert(lower_case(n));
    in_section.insert(n);
  }
  for (const std::string& n : pascal.unit_names) declared.insert(n);
  for (const std::string& n : record_names) declared.insert(lower_case(n));
  std::vector<HeaderConstant> constants = header_constants(pp, parser);
  constants.erase(std::remove_if(constants.begin(), constants.end(),
                                 [&in_section](const HeaderConstant& c) {
                                   return in_section.count(c.name) != 0;
                                 }),
                  constants.end());
  std::vector<std::string> left_out;
  const std::string more =
      pascal_constants(constants, pascal.dialect, declared, left_out);
  if (!left_out.empty()) {
    std::string list;
    for (const std::string& n : left_out) list += (list.empty() ? "" : ", ") + n;
    pp.warn_at(0, pp.lines_read,
               "not written as constants (no integer or string value Pascal "
               "can hold, or a name Pascal cannot take): " + list);
  }
  if (more.empty()) return section;
  return (section.empty() ? std::string("const\r\n")
                          : section.substr(0, section.size() - 2)) +
         more + "\r\n";
}

// Warns of each of `records` larger than a 16-bit compiler allows where
// the header defines it: it is written, but no DOS program has it.
void warn_records_too_large(const std::vector<NamedRecord>& records,
                            DeclParser& parser) {
  std::unordered_set<const Type*> warned;
  for (const NamedRecord& r : records) {
    if (r.type->size <= kMaxObjectSize || !warned.insert(r.type.get()).second)
      continue;
    for (const RecordName& n : parser.record_names)
      if (n.type == r.type) {
        parser.pp.warn_at(n.file, n.line,
                          quoted(r.type->c_name) + " has " +
                              std::to_string(r.type->size) +
                              " bytes, more than the 65535 a 16-bit compiler "
                              "and Turbo Pascal allow" +
                              std::string(kLayoutLostTail.text),
                          kLayoutLostTail.kind);
        break;
      }
  }
}

// Reads the whole header and writes the records of `names` in order, with
// the warnings of their bodies and of the records they hold inline; lays
// each out in `layouts` when given.
ConvertResult write_named_records(std::istream& in, std::ostream& out,
                                  const WarningSink& warn,
                                  const IncludeOpener& open_include,
                                  const CompilerSettings& compiler,
                                  const UnitNames& names,
                                  std::vector<UnitLayout>* layouts) {
  ConvertResult result;
  WarningOrder order{warn, nullptr, {}};
  Preprocessor pp(*in.rdbuf(), open_include,
                  [&order](const Warning& w) { order.add(w); });
  order.pp = &pp;
  pp.begin(compiler);
  DeclParser parser(pp);
  parser.model = compiler.model;
  parser.head_tag.clear();
  PascalNames pascal(pp, &parser.sizeof_type(), warn_through(parser));
  pascal.unit_names = names_declared(names);
  if (names.portable) pascal.dialect = PascalDialect::kPortable;
  parser.listener = &pascal;
  BodyWarnings body_warnings;
  parser.body_warn = [&](const Warning& w) {
    body_warnings.emplace_back(order.key_of(w), w);
  };
  parser.find_head();
  result.lines_read = pp.lines_read;
  std::vector<NamedRecord> records;
  std::vector<std::string> asked = names.records;
  if (names.all) {
    asked.clear();
    const auto warn_name = [&pp](const RecordName& n, std::string text) {
      pp.warn_at(n.file, n.line, std::move(text));
    };
    for (FoundRecord& found :
         every_record(parser.record_names, parser.tags, pascal.unit_names,
                      pascal.dialect, warn_name)) {
      records.push_back(std::move(found.record));
      asked.push_back(std::move(found.c_name));
    }
  }
  for (size_t i = 0; i < names.records.size(); ++i) {
    TypeRef t = find_record(names.records[i], parser.tags, parser.typedefs);
    if (!t) {
      result.missing_record = names.records[i];
      order.flush();
      return result;
    }
    records.push_back({names.record_names[i], std::move(t)});
  }
  result.head_found = true;
  warn_records_too_large(records, parser);
  std::string text;
  const RecordsWritten written = write_records(records, pascal, text);
  std::vector<bool> given(body_warnings.size(), false);
  for (const Type* record : written.records) {
    auto span = parser.record_warnings.find(record);
    if (span == parser.record_warnings.end()) continue;
    for (size_t i = span->second.first; i < span->second.second; ++i)
      if (!given[i]) {
        given[i] = true;
        order.add(body_warnings[i].first, body_warnings[i].second);
      }
  }
  order.flush();
  std::vector<std::string> pascal_records;
  for (const NamedRecord& r : records) pascal_records.push_back(r.name);
  const std::string constants =
      const_section(pascal, names, pp, parser, pascal_records);
  order.flush();
  std::string head = unit_start(names) + constants;
  if (has_fixed_head(names) || written.uses_znnp) head += znnp_record(names);
  out.write(head.data(), std::streamsize(head.size()));
  out.write(text.data(), std::streamsize(text.size()));
  out.write(kUnitEnd.data(), std::streamsize(kUnitEnd.size()));
  if (layouts)
    for (size_t i = 0; i < records.size(); ++i)
      layouts->push_back(named_layout(records[i].name, asked[i],
                                      records[i].type, parser, body_warnings,
                                      pascal.dialect));
  return result;
}

// Appends the fields of `item`, nested ones too, under the Pascal path
// `prefix` and the C path `c_prefix`, as the unit for `dialect` names them.
void collect_fields(const RecordItem& item, const std::string& prefix,
                    const std::string& c_prefix, long base,
                    PascalDialect dialect, std::vector<FieldOffset>& out) {
  const long at = base < 0 || item.offset < 0 ? -1 : base + item.offset;
  const std::string path = prefix + pascal_field_name(item, dialect);
  const bool named_in_c = item.named_in_c;
  const std::string c_path = named_in_c ? c_prefix + item.name : "";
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
    collect_fields(sub, inner + ".", sub_c_prefix, at, dialect, out);
}

// The unit of struct _cfg as it is written: the field lines of the
// laid-out entries, handed to `out` in large pieces, and each field also
// given to `report` when there is one.
struct UnitText {
  std::ostream& out;
  const PascalNames& pascal;
  UnitLayout* report;
  bool declares_znnp_late;  // a head that declares znnp only when used
  bool znnp_used = false;
  std::string text = std::string();

  void add(const RecordItem& item) {
    if (declares_znnp_late && !znnp_used && item.kind == RecordItem::kField)
      znnp_used = uses_znnp(*item.type);
    pascal.write_item(item, 1, -1, text);
    if (report)
      collect_fields(item, "", "", 0, pascal.dialect, report->fields);
    if (text.size() >= kFlushSize) flush();
  }
  void flush() {
    out.write(text.data(), std::streamsize(text.size()));
    text.clear();
  }
};

// The records that `type` holds, itself included, each once.
void records_held(const Type* type, std::vector<const Type*>& out) {
  while (type->kind == TypeKind::kArray) type = type->element.get();
  if (type->kind != TypeKind::kRecord ||
      std::find(out.begin(), out.end(), type) != out.end())
    return;
  out.push_back(type);
  for (const RecordItem& item : type->items)
    if (item.kind == RecordItem::kField) records_held(item.type.get(), out);
}

// A record asked for as `asked` and written as `name`, laid out for a
// layout test. When the unit cannot place all of it, the warnings that
// say so are those of its body and of the records it holds.
UnitLayout named_layout(const std::string& name, const std::string& asked,
                        const TypeRef& type, const DeclParser& parser,
                        const BodyWarnings& body_warnings,
                        PascalDialect dialect) {
  UnitLayout report;
  report.name = name;
  // A tag is looked up before a typedef name, as find_record does.
  auto tag = parser.tags.find(asked);
  report.c_type = tag != parser.tags.end() && tag->second == type
                      ? (type->is_union ? "union " : "struct ") + asked
                      : asked;
  for (const RecordItem& item : type->items)
    collect_fields(item, "", "", 0, dialect, report.fields);
  report.size = type->size;
  if (report.size >= 0) return report;
  std::vector<const Type*> held;
  records_held(type.get(), held);
  std::vector<size_t> because;
  for (const Type* record : held) {
    auto span = parser.record_warnings.find(record);
    if (span == parser.record_warnings.end()) continue;
    for (size_t i = span->second.first; i < span->second.second; ++i)
      if (breaks_layout(body_warnings[i].second.kind) &&
          std::find(because.begin(), because.end(), i) == because.end())
        because.push_back(i);
  }
  std::stable_sort(because.begin(), because.end(), [&](size_t a, size_t b) {
    return body_warnings[a].first < body_warnings[b].first;
  });
  for (size_t i : because) report.lost_because.push_back(body_warnings[i].second);
  return report;
}

}  // namespace

ConvertResult convert_header(std::istream& in, std::ostream& out,
                             const WarningSink& warn,
                             const IncludeOpener& open_include,
                             const CompilerSettings& compiler,
                             const UnitNames& names,
                             std::vector<UnitLayout>* layouts) {
  if (!names.records.empty() || names.all)
    return write_named_records(in, out, warn, open_include, compiler, names,
                               layouts);
  // The phases of the conversion of struct _cfg, in order. Each pulls
  // what it needs from the one before: the preprocessor reads a line when
  // the parser wants a token, and each member is laid out and written as
  // soon as it is read, so that only the block being read is held.
  ConvertResult result;
  UnitLayout* report = nullptr;
  if (layouts) report = &layouts->emplace_back();
  RecordLayout layout;
  WarningOrder order{warn, nullptr, {}};
  LossWatch loss{layout, report, 0, {}};

  // Read and preprocess: the header's lines become tokens, macros expanded.
  Preprocessor pp(*in.rdbuf(), open_include, [&order, &loss](const Warning& w) {
    loss.warned(w);
    order.add(w);
  });
  order.pp = &pp;
  pp.begin(compiler);

  // Parse the file scope up to the head of struct _cfg, keeping typedefs
  // and tags.
  DeclParser parser(pp);
  parser.model = compiler.model;
  PascalNames pascal(pp, &parser.sizeof_type(), warn_through(parser));
  pascal.unit_names = names_declared(names);
  if (names.portable) pascal.dialect = PascalDialect::kPortable;
  parser.listener = &pascal;
  parser.at_declaration = [&order, &loss](long line) {
    loss.declaration_ends(line);
    order.flush(line);
  };
  if (!parser.find_head()) {
    order.flush();
    result.head_inactive = parser.head_left_out;
    result.lines_read = pp.lines_read;
    return result;
  }
  result.head_found = true;

  // Parse and lay out the body, writing the Pascal unit as it comes: the
  // head, a field line for each laid-out entry, the tail.
  UnitText unit{out, pascal, report, !has_fixed_head(names)};
  // The text grows as it is written: a small header's unit takes a few
  // KiB, and a large one's buffer reaches its full size once and keeps it.
  unit.text += has_fixed_head(names)
                   ? std::string(kUnitHead)
                   : unit_start(names) + std::string(cfg_head(names));
  parser.parse_head_body(layout, [&unit](RecordItem&& item) {
    unit.add(item);
  });
  loss.declaration_ends(LONG_MAX);
  order.flush();
  unit.text += kUnitTail;
  unit.flush();
  // The header's constants may stand after the record: it is read to its
  // end, its declarations kept as before the head.
  if (names.constants) {
    parser.at_declaration = nullptr;
    parser.head_tag.clear();
    parser.find_head();
  }

  // What is known only at the end goes into the head: the constants the
  // counts named, and znnp when a field uses it and the head lacks it.
  result.late_head = const_section(pascal, names, pp, parser, {});
  order.flush();
  if (unit.declares_znnp_late) {
    result.insert_at = unit_start(names).size();
    if (unit.znnp_used) result.late_head += znnp_record(names);
  }
  result.lines_read = pp.lines_read;
  if (report) report->size = layout.offsets_known ? layout.size : -1;
  return result;
}

UnitLayout layout_of(std::string_view header,
                     const std::map<std::string, std::string>& includes,
                     const CompilerSettings& compiler) {
  std::istringstream in{std::string(header)};
  std::ostringstream unit;
  std::vector<UnitLayout> layouts;
  convert_header(in, unit, nullptr, includes_from_memory(includes), compiler,
                 UnitNames(), &layouts);
  return layouts.front();
}

std::string convert_string(std::string_view header,
                           std::vector<Warning>* warnings,
                           ConvertResult* result,
                           const std::map<std::string, std::string>& includes,
                           const UnitNames& names,
                           const CompilerSettings& compiler) {
  std::istringstream in{std::string(header)};
  std::ostringstream out;
  ConvertResult r = convert_header(
      in, out,
      [&](const Warning& w) {
        if (warnings) warnings->push_back(w);
      },
      includes_from_memory(includes), compiler, names);
  if (result) *result = r;
  std::string unit = out.str();
  if (!unit.empty() && !r.late_head.empty()) unit.insert(r.insert_at, r.late_head);
  return unit;
}
