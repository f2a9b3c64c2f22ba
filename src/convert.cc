// Copyright 2026 The tovimar Authors.

#include "convert.h"

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <initializer_list>
#include <new>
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

// What follows the last field line of _cfg written member by member.
constexpr std::string_view kCfgEnd = "end;\r\n\r\n";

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

constexpr size_t kFixedHeadSize =
    kCfgdefStart.size() + kZnnpRecord.size() + kCfgHead.size();
constexpr size_t kFixedTailSize = kCfgEnd.size() + kUnitEnd.size();
constexpr std::array<char, kFixedHeadSize> kFixedHead =
    joined<kFixedHeadSize>({kCfgdefStart, kZnnpRecord, kCfgHead});
constexpr std::array<char, kFixedTailSize> kFixedTail =
    joined<kFixedTailSize>({kCfgEnd, kUnitEnd});

}  // namespace

const std::string_view kUnitHead(kFixedHead.data(), kFixedHead.size());

const std::string_view kUnitTail(kFixedTail.data(), kFixedTail.size());

const size_t kConstOffset = kCfgdefStart.size();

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

// The unit's text before its records: its start, `znnp` when the head
// declares it whether used or not, and `first`, the head of a record
// written as it is read.
std::string unit_head(const std::string& start, std::string_view znnp,
                      std::string_view first) {
  std::string text;
  text.reserve(start.size() + znnp.size() + first.size());
  text.append(start).append(znnp).append(first);
  return text;
}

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

// The unit's const section: the constants the counts name, and with
// --constants every other constant of the header whose name Pascal can
// take beside those, the unit's own names and `record_names`.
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

// Appends the fields of `item`, nested ones too, under the Pascal path
// `prefix` and the C path `c_prefix`, as the unit for `dialect` names them.
void collect_fields(const RecordItemView& item, const std::string& prefix,
                    const std::string& c_prefix, long base,
                    PascalDialect dialect, std::vector<FieldOffset>& out) {
  // An offset past the largest long stays there, as the layout's do: such
  // a record is refused by the 64 KiB limit anyway.
  long at = -1;
  if (base >= 0 && item.offset >= 0 &&
      __builtin_add_overflow(base, item.offset, &at))
    at = LONG_MAX;
  const std::string path = prefix + pascal_field_name(item, dialect);
  const bool named_in_c = item.named_in_c;
  const std::string c_path =
      named_in_c ? std::string(c_prefix).append(item.name) : "";
  const long size = item.kind == RecordItem::kField ? item.type->size
                    : item.kind == RecordItem::kPad  ? item.bytes
                                                     : 2;
  out.push_back({path, at, c_path, size});
  if (item.kind != RecordItem::kField) return;
  const Type* t = item.type;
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

// The warnings that file-scope record bodies raised, in the order they
// were given, each with the line it sorts by.

// A record asked for as `asked` and written as `name`, laid out for a
// layout test. When the unit cannot place all of it, the warnings that
// say so are those of its body and of the records it holds.
UnitLayout named_layout(const std::string& name, const std::string& asked,
                        const TypeRef& type, const DeclParser& parser,
                        const std::vector<PlacedWarning>& body_warnings,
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

// The unit's text as it is made. Records written at the end are held
// whole until the const section, known last, is put before them. A record
// written as it is read goes out in large pieces, and all of it at its
// end; what is known only later is put in place by the caller.
struct UnitText {
  static constexpr size_t kFlushSize = 1 << 18;
  ByteSink out;
  const PascalNames& pascal;
  UnitLayout* report;  // the fields of the record written as it is read
  bool declares_znnp_late;  // a head that declares znnp only when used
  bool znnp_used = false;
  bool written_out = false;  // some of the text has gone to `out`
  PascalText text = PascalText();

  // Writes the field line of `item` of the record written as it is read,
  // last, so that the call is the caller's last step.
  void add(const RecordItemView& item) {
    if (declares_znnp_late && !znnp_used && item.kind == RecordItem::kField)
      znnp_used = uses_znnp(*item.type);
    if (report) keep_fields(item);
    if (text.length() >= kFlushSize) write_out();
    pascal.write_item(item, 1, -1, text);
  }
  // Keeps the fields of `item` for the layout report: out of line, so
  // that add() saves no registers for it.
  [[gnu::noinline]] void keep_fields(const RecordItemView& item) {
    collect_fields(item, "", "", 0, pascal.dialect, report->fields);
  }
  void write_out() {
    out.write(text.data(), std::streamsize(text.length()));
    text.clear();
    written_out = true;
  }
  // Puts `late` at `at`, the end of the unit's start: in the text while it
  // is held whole, else into `result` for the caller.
  void put_late(std::string late, size_t at, ConvertResult& result) {
    if (written_out) {
      result.late_head = std::move(late);
      result.insert_at = at;
      return;
    }
    out.write(text.data(), std::streamsize(at));
    out.write(late.data(), std::streamsize(late.size()));
    out.write(text.data() + at, std::streamsize(text.length() - at));
    text.clear();
    written_out = true;
  }
};

// One conversion, its reader of the header, parser and Pascal names set
// up once. There are two ways to its records, told apart by `streamed_`:
// struct _cfg alone is written field by field as its body is read, and
// reading stops at its end unless the constants after it are wanted; the
// records asked for by name, or every one, are found once the whole
// header is read, then written.
class Conversion final : DeclParser::DeclarationWatch {
 public:
  Conversion(ByteSource in, ByteSink out, const WarningSink& warn,
             const IncludeOpener& open_include,
             const CompilerSettings& compiler, const UnitNames& names,
             std::vector<UnitLayout>* layouts,
             const std::string& header_identity);

  // Reads the header up to its records: to the '{' of struct _cfg, or to
  // its end, where those asked for are looked up. False when one is not
  // found.
  bool find_records();
  // Writes the unit's start, its records and its end.
  void write_unit();
  // Reads on for the constants where reading stopped early, and puts
  // what is known only at the end before the records: the const section,
  // and znnp when a field uses it and the head lacks it.
  void finish();
  // Hands on the warnings still held; what the run found.
  ConvertResult end();
  // Finds the records, writes the unit and finishes it.
  ConvertResult convert() {
    if (find_records()) {
      write_unit();
      finish();
    }
    return end();
  }

 private:
  // The records asked for by name, or every one, looked up in what the
  // header defines; false when one is missing.
  bool look_up_records();
  // Reads the body of struct _cfg, writing each field line as it comes.
  void write_record_as_read();
  // Writes the records looked up, and the warnings of their bodies and of
  // the records they hold inline.
  void write_records_found();
  // Lays out each record written in `layouts_`.
  void report_layouts();
  // The member declaration of struct _cfg being read ends, and the next
  // starts at `next_line`: when the unit can no longer place the fields
  // after it, the layout report says so, with the warnings given while it
  // was read and the offsets were still known, one of which says why.
  void declaration_ends(long next_line);
  // A member declaration of struct _cfg starts at `line`: the one before
  // it has ended, and its warnings are handed on.
  void declaration_starts(long line) override {
    // Most runs report no layout, or have lost it already: nothing to
    // judge then.
    if (report_ && report_->lost_line == 0) declaration_ends(line);
    diagnostics_.flush(line);
  }

  const UnitNames& names_;
  const bool streamed_;
  const bool fixed_head_;
  const std::string start_;  // the unit's start, before the const section
  std::vector<UnitLayout>* layouts_;
  UnitLayout* report_;   // the layout of struct _cfg written as read
  RecordLayout layout_;  // the same as laid out in C
  Diagnostics diagnostics_;
  long declaration_line_ = 0;  // where the member declaration being read starts
  Preprocessor pp_;
  DeclParser parser_;
  PascalNames pascal_;
  UnitText unit_;
  std::vector<NamedRecord> records_;  // looked up
  std::vector<std::string> asked_;    // each one's C name, as asked for
  ConvertResult result_;
};

// The compiler's settings put in force before `pp` reads the header.
Preprocessor& begun(Preprocessor& pp, const std::string& header_identity,
                    const CompilerSettings& compiler) {
  pp.set_header_identity(header_identity);
  pp.take_settings(compiler);
  return pp;
}

Conversion::Conversion(ByteSource in, ByteSink out,
                       const WarningSink& warn,
                       const IncludeOpener& open_include,
                       const CompilerSettings& compiler, const UnitNames& names,
                       std::vector<UnitLayout>* layouts,
                       const std::string& header_identity)
    : names_(names),
      streamed_(names.records.empty() && !names.all),
      fixed_head_(has_fixed_head(names)),
      start_(fixed_head_ ? std::string(kCfgdefStart) : unit_start(names)),
      layouts_(layouts),
      report_(layouts && streamed_ ? &layouts->emplace_back() : nullptr),
      diagnostics_(warn, true),
      pp_(in, open_include, diagnostics_),
      parser_(begun(pp_, header_identity, compiler)),
      pascal_(pp_, &parser_.sizeof_type(), diagnostics_),
      unit_{out, pascal_, report_, !fixed_head_} {
  parser_.model = compiler.model;
  parser_.listener = &pascal_;
  pascal_.unit_names = names_declared(names);
  if (names.portable) pascal_.dialect = PascalDialect::kPortable;
  if (streamed_) {
    // The warnings of a member declaration are handed on when the next
    // one starts, and tell where the unit stops placing fields.
    if (report_) diagnostics_.watch(&layout_.offsets_known);
    parser_.at_declaration = this;
  } else {
    // No record is written as it is read; each body's warnings are kept
    // for the records the unit writes.
    parser_.head_tag.clear();
    diagnostics_.keep_bodies();
  }
}

bool Conversion::find_records() {
  const bool at_head = parser_.find_head();
  if (!streamed_) return result_.head_found = look_up_records();
  result_.head_inactive = !at_head && parser_.head_left_out;
  if (!at_head) result_.head_nested_line = parser_.head_nested_line;
  return result_.head_found = at_head;
}

bool Conversion::look_up_records() {
  if (names_.all) {
    const auto warn_name = [this](const RecordName& n, std::string text) {
      pp_.warn_at(n.file, n.line, std::move(text));
    };
    for (FoundRecord& found :
         every_record(parser_.record_names, parser_.tags, pascal_.unit_names,
                      pascal_.dialect, warn_name)) {
      records_.push_back(std::move(found.record));
      asked_.push_back(std::move(found.c_name));
    }
    if (records_.empty())
      pp_.warn_at(0, pp_.lines_read,
                  "no struct or union with a body to write; the unit "
                  "declares no record");
  }
  for (size_t i = 0; i < names_.records.size(); ++i) {
    TypeRef t = find_record(names_.records[i], parser_.tags, parser_.typedefs);
    if (!t) {
      result_.missing_record = names_.records[i];
      return false;
    }
    records_.push_back({names_.record_names[i], std::move(t)});
    asked_.push_back(names_.records[i]);
  }
  return true;
}

void Conversion::write_unit() {
  // The text grows as it is written: a small header's unit takes a few
  // KiB, and a large one's buffer reaches its full size once and keeps it.
  unit_.text += unit_head(start_, fixed_head_ ? znnp_record(names_) : "",
                          streamed_ ? cfg_head(names_) : "");
  if (streamed_)
    write_record_as_read();
  else
    write_records_found();
  diagnostics_.flush();
  unit_.text += kUnitEnd;
  if (streamed_) unit_.write_out();
}

void Conversion::write_record_as_read() {
  const auto write = [this](const RecordItemView& item) { unit_.add(item); };
  parser_.parse_head_body(layout_, write);
  declaration_ends(LONG_MAX);
  unit_.text += kCfgEnd;
}

void Conversion::write_records_found() {
  warn_records_too_large(records_, parser_);
  std::string records;
  const RecordsWritten written = write_records(records_, pascal_, records);
  unit_.text += records;
  unit_.znnp_used = written.uses_znnp;
  // Each warning once, though several records written hold its record.
  std::vector<bool> given(diagnostics_.owned().size(), false);
  for (const Type* record : written.records) {
    auto span = parser_.record_warnings.find(record);
    if (span == parser_.record_warnings.end()) continue;
    for (size_t i = span->second.first; i < span->second.second; ++i)
      if (!given[i]) {
        given[i] = true;
        diagnostics_.give_owned(i);
      }
  }
}

void Conversion::finish() {
  // The header's constants may stand after struct _cfg: it is read to
  // its end, its declarations kept as before the head.
  if (streamed_ && names_.constants) {
    parser_.at_declaration = nullptr;
    parser_.finish_head(layout_);
    parser_.head_tag.clear();
    parser_.find_head();
  }
  std::vector<std::string> record_names;
  for (const NamedRecord& r : records_) record_names.push_back(r.name);
  std::string late =
      const_section(pascal_, names_, pp_, parser_, record_names);
  diagnostics_.flush();
  if (!fixed_head_ && unit_.znnp_used) late += znnp_record(names_);
  unit_.put_late(std::move(late), start_.size(), result_);
  report_layouts();
}

void Conversion::declaration_ends(long next_line) {
  if (!report_ || report_->lost_line != 0) return;
  if (!layout_.offsets_known) {
    report_->lost_line = declaration_line_;
    report_->lost_because = std::move(diagnostics_.watched());
    diagnostics_.watch(nullptr);
    // A directive inside the declaration may be read before it is
    // judged: in order of lines, those of included files last.
    const auto key = [](const Warning& w) {
      return w.file.empty() ? w.line : LONG_MAX;
    };
    std::stable_sort(report_->lost_because.begin(),
                     report_->lost_because.end(),
                     [&key](const Warning& a, const Warning& b) {
                       return key(a) < key(b);
                     });
  }
  diagnostics_.clear_watched();
  declaration_line_ = next_line;
}

void Conversion::report_layouts() {
  if (report_) report_->size = layout_.offsets_known ? layout_.size : -1;
  if (!layouts_ || streamed_) return;
  for (size_t i = 0; i < records_.size(); ++i)
    layouts_->push_back(named_layout(records_[i].name, asked_[i],
                                     records_[i].type, parser_, diagnostics_.owned(),
                                     pascal_.dialect));
}

ConvertResult Conversion::end() {
  diagnostics_.flush();
  result_.lines_read = pp_.lines_read;
  return std::move(result_);
}

}  // namespace

ConvertResult convert_header(ByteSource in, ByteSink out,
                             const WarningSink& warn,
                             const IncludeOpener& open_include,
                             const CompilerSettings& compiler,
                             const UnitNames& names,
                             std::vector<UnitLayout>* layouts,
                             const std::string& header_identity) {
  Conversion run(in, out, warn, open_include, compiler, names, layouts,
                 header_identity);
  return run.convert();
}

ConvertResult convert_header_to_exit(ByteSource in, ByteSink out,
                                     const WarningSink& warn,
                                     const IncludeOpener& open_include,
                                     const CompilerSettings& compiler,
                                     const UnitNames& names,
                                     std::vector<UnitLayout>* layouts,
                                     const std::string& header_identity) {
  // In memory of its own, never destroyed: the exit gives back what its
  // tables hold.
  alignas(Conversion) static unsigned char room[sizeof(Conversion)];
  Conversion* run = new (room) Conversion(in, out, warn, open_include, compiler,
                                          names, layouts, header_identity);
  return run->convert();
}

// The name that a header held in memory is included by, among includes
// held in memory, which are known by their names.
constexpr char kHeaderInMemory[] = "cfgdef.h";

UnitLayout layout_of(std::string_view header,
                     const std::map<std::string, std::string>& includes,
                     const CompilerSettings& compiler) {
  TextReader in{std::string(header)};
  TextWriter unit;
  std::vector<UnitLayout> layouts;
  convert_header(in, unit, nullptr, includes_from_memory(includes), compiler,
                 UnitNames(), &layouts, kHeaderInMemory);
  return layouts.front();
}

std::string convert_string(std::string_view header,
                           std::vector<Warning>* warnings,
                           ConvertResult* result,
                           const std::map<std::string, std::string>& includes,
                           const UnitNames& names,
                           const CompilerSettings& compiler) {
  TextReader in{std::string(header)};
  TextWriter out;
  ConvertResult r = convert_header(
      in, out,
      [&](const Warning& w) {
        if (warnings) warnings->push_back(w);
      },
      includes_from_memory(includes), compiler, names, nullptr,
      kHeaderInMemory);
  if (result) *result = r;
  std::string unit = std::move(out.text);
  if (!unit.empty() && !r.late_head.empty()) unit.insert(r.insert_at, r.late_head);
  return unit;
}
