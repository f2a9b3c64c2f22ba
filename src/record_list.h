// Copyright 2026 The tovimar Authors.
// The records a unit declares by name: found in the header by tag or
// typedef name, and written in the order given, each later one naming
// the earlier ones it holds instead of copying them.

#ifndef TOVIMAR_RECORD_LIST_H_
#define TOVIMAR_RECORD_LIST_H_

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "declaration_listener.h"
#include "type.h"
#include "write_pascal.h"

/// Types by name, as the parser keeps its tags and typedefs.
using TypesByName = std::unordered_map<std::string, TypeRef>;

/// The struct or union of tag `name`, or else the record that a typedef
/// `name` stands for; null when the header defines neither.
TypeRef find_record(const std::string& name, const TypesByName& tags,
                    const TypesByName& typedefs);

/// One record the unit declares.
struct NamedRecord {
  std::string name;  ///< its Pascal name
  TypeRef type;      ///< its C type, a record
};

/// What writing the records found.
struct RecordsWritten {
  bool uses_znnp = false;  ///< a field has the table's type znnp
  /// Every record whose fields the unit writes, named or inline.
  std::vector<const Type*> records;
};

/// Appends "type NAME = record ... end;" and an empty line for each of
/// `records`, in order, as `pascal` writes them. A field whose type is an
/// earlier one of them is written by its name; the same type asked for
/// again under another name is written as "type NAME = EARLIER;".
RecordsWritten write_records(const std::vector<NamedRecord>& records,
                             const PascalNames& pascal, std::string& out);

/// One record of a unit of every record, with its C tag or typedef name.
struct FoundRecord {
  NamedRecord record;
  std::string c_name;
};

/// Says why the name `name` is not written as given.
using RecordNameWarn =
    std::function<void(const RecordName& name, std::string text)>;

/// Every struct and union with a body among `names`, in the order their
/// bodies end, so that each comes after the records it holds: under its
/// first typedef name, or its tag when it has none, its other names after
/// it as aliases of that one. A typedef of a tag defined later is one of
/// its names; one whose tag `tags` lacks is not written. A reserved word
/// of `dialect` gets a '_'; a name Pascal would take for one the unit has already
/// (`taken`, lower case: the unit's, its types'), or for an earlier
/// record's, is not written. Each name changed or left out is told to
/// `warn`.
std::vector<FoundRecord> every_record(const std::vector<RecordName>& names,
                                      const TypesByName& tags,
                                      std::vector<std::string> taken,
                                      PascalDialect dialect,
                                      const RecordNameWarn& warn);

/// Returns true when `type`, or a type it holds, is the table's znnp.
bool uses_znnp(const Type& type);

#endif  // TOVIMAR_RECORD_LIST_H_
