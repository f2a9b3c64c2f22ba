// Copyright 2026 The tovimar Authors.

#include "unit_names.h"

#include <unordered_map>

#include "char_class.h"
#include "platform_paths.h"
#include "warning.h"
#include "write_pascal.h"

const char kDefaultHeader[] = "cfgdef.h";

namespace {

// Turbo Pascal on DOS looks for a unit's file by this many characters of
// its name.
constexpr size_t kDosNameLength = 8;

// The Pascal types that fields are written with: a record of such a name
// would hide the type from every field after it.
constexpr std::string_view kFieldTypes[] = {"integer", "word",   "byte",
                                            "char",    "longint", "shortint",
                                            "single",  "double", "extended",
                                            "znnp"};

// The base name of `path` without its extension: "cfg/user.h" gives "user"
// (on Windows "cfg\user.h" too).
std::string stem(std::string_view path) {
  const std::string_view base = path.substr(base_name_start(path));
  const size_t dot = base.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? base
                                                               : base.substr(0, dot));
}

std::string upper_case(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

const char* field_type_named(std::string_view name) {
  for (std::string_view type : kFieldTypes) {
    if (type.size() != name.size()) continue;
    size_t i = 0;
    while (i < name.size() && to_lower(name[i]) == type[i]) ++i;
    if (i == name.size()) return type.data();  // each a whole literal
  }
  return nullptr;
}

// Why the unit's name and its records' Pascal names cannot stand in one
// unit, or "".
std::string name_clash(const UnitNames& n) {
  if (const char* type = field_type_named(n.unit))
    return "unit name " + quoted(n.unit) + " would hide the Pascal type " +
           type + ", which the unit uses; give another file name with -o";
  // Without -r the record is _cfg.
  const std::vector<std::string> records =
      n.records.empty() ? std::vector<std::string>{"_cfg"} : n.records;
  const std::vector<std::string>& names =
      n.records.empty() ? records : n.record_names;
  const std::string unit = lower_case(n.unit);
  // Each name by its Pascal spelling, to the first record that has it: one
  // look a name, however many records are given.
  std::unordered_map<std::string, size_t> first_with;
  if (names.size() > 1) first_with.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string name = lower_case(names[i]);
    if (name == unit)
      return "record " + quoted(records[i]) + " has the unit's name " +
             quoted(n.unit) +
             " (Pascal ignores case); give the unit another file name with -o";
    if (const char* type = field_type_named(name))
      return "record " + quoted(records[i]) + " would hide the Pascal type " +
             type + ", which the unit uses";
    if (names.size() == 1) break;  // no other record to share its name
    const auto [earlier, is_new] = first_with.emplace(name, i);
    if (is_new) continue;
    const size_t j = earlier->second;
    if (records[j] == records[i])
      return "record " + quoted(records[i]) + " is given twice";
    return "records " + quoted(records[j]) + " and " + quoted(records[i]) +
           " have one name in Pascal, which ignores case";
  }
  return std::string();
}

}  // namespace

bool is_pascal_identifier(const std::string& name) {
  if (name.empty() || !is_ident_start(name[0])) return false;
  for (char c : name)
    if (!is_ident_char(c)) return false;
  return !is_pascal_reserved_word(name);
}

std::string beside_header(const std::string& include_dir,
                          const std::string& name) {
  if (include_dir.empty() || is_absolute_path(name)) return name;
  return include_dir + name;
}

RunNames choose_names(const std::string& header, const std::string& output,
                      const std::vector<std::string>& records, bool portable) {
  const PascalDialect dialect =
      portable ? PascalDialect::kPortable : PascalDialect::kTurbo;
  RunNames n;
  n.header = header.empty() ? kDefaultHeader : header;
  n.include_dir = n.header.substr(0, base_name_start(n.header));
  n.unit_file = !output.empty() ? output : n.include_dir + stem(n.header) + ".pas";
  UnitNames& u = n.names;
  u.unit = stem(n.unit_file);
  u.records = records;
  u.portable = portable;
  if (!is_pascal_identifier(u.unit) || is_pascal_reserved_word(u.unit, dialect)) {
    n.error = "unit name " + quoted(u.unit) + " of " + quoted(n.unit_file) +
              (is_pascal_reserved_word(u.unit, dialect)
                   ? " is a Pascal reserved word"
                   : " is not a Pascal identifier") +
              "; give another file name with -o";
    return n;
  }
  if (u.unit.size() > kDosNameLength)
    n.warnings.push_back(
        "unit name " + quoted(u.unit) + " is longer than " +
        std::to_string(kDosNameLength) +
        " characters: Turbo Pascal on DOS finds a unit's file by the first " +
        std::to_string(kDosNameLength) + ", so 'uses " + u.unit +
        "' looks for " + upper_case(u.unit.substr(0, kDosNameLength)) +
        ".TPU");
  for (const std::string& r : records) {
    if (is_pascal_reserved_word(r, dialect)) {
      n.warnings.push_back("record " + quoted(r) +
                           " is a Pascal reserved word; written as " +
                           quoted("_" + r));
      u.record_names.push_back("_" + r);
    } else {
      u.record_names.push_back(r);
    }
  }
  n.error = name_clash(u);
  return n;
}
