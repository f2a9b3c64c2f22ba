// Copyright 2026 The tovimar Authors.

#include "record_list.h"

#include <algorithm>
#include <unordered_set>

#include "char_class.h"
#include "warning.h"

namespace {

// Notes what the unit writes of `type` in place: the records whose fields
// it writes, and whether znnp is among their types. A record of `named` is
// written by its name and was looked into when it was written.
void note_written(const Type* type, const RecordNames& named,
                  RecordsWritten& written) {
  while (type->kind == TypeKind::kArray) type = type->element.get();
  if (type->kind == TypeKind::kScalar && type->scalar == Scalar::kZnnp)
    written.uses_znnp = true;
  if (type->kind != TypeKind::kRecord || named.count(type)) return;
  written.records.push_back(type);
  for (const RecordItem& item : type->items)
    if (item.kind == RecordItem::kField)
      note_written(item.type.get(), named, written);
}

}  // namespace

TypeRef find_record(const std::string& name, const TypesByName& tags,
                    const TypesByName& typedefs) {
  for (const TypesByName* names : {&tags, &typedefs})
    if (auto it = names->find(name);
        it != names->end() && it->second->kind == TypeKind::kRecord)
      return it->second;
  // A typedef of a tag declared before its definition, or a typedef of
  // such a typedef, stands for the definition read since.
  if (auto it = typedefs.find(name); it != typedefs.end() &&
                                     it->second->kind == TypeKind::kUnknown &&
                                     !it->second->tag.empty())
    if (auto tag = tags.find(it->second->tag);
        tag != tags.end() && tag->second->kind == TypeKind::kRecord)
      return tag->second;
  return nullptr;
}

RecordsWritten write_records(const std::vector<NamedRecord>& records,
                             const PascalNames& pascal, std::string& out) {
  RecordsWritten written;
  RecordNames named;
  for (const NamedRecord& r : records) {
    out += "type ";
    out += r.name;
    out += " = ";
    if (auto it = named.find(r.type.get()); it != named.end()) {
      out += it->second;
    } else {
      note_written(r.type.get(), named, written);
      pascal.write_type(*r.type, 0, out, &named);
      named.emplace(r.type.get(), r.name);
    }
    out += ";\r\n\r\n";
  }
  return written;
}

std::vector<FoundRecord> every_record(const std::vector<RecordName>& names,
                                      const TypesByName& tags,
                                      std::vector<std::string> taken,
                                      PascalDialect dialect,
                                      const RecordNameWarn& warn) {
  // The names of each record, the record placed where its body ends.
  struct Group {
    TypeRef type;
    std::vector<const RecordName*> names;
  };
  std::vector<Group> groups;
  std::unordered_map<const Type*, size_t> group_of;
  std::vector<std::pair<const Type*, const RecordName*>> named;
  for (const RecordName& n : names) {
    TypeRef type = n.type;
    if (type->kind != TypeKind::kRecord) {
      const auto tag = tags.find(type->tag);
      if (tag == tags.end() || tag->second->kind != TypeKind::kRecord) {
        warn(n, "typedef " + quoted(n.name) + " names " +
                    quoted(type->c_name) +
                    ", which the header does not define; not written");
        continue;
      }
      type = tag->second;
    }
    named.emplace_back(type.get(), &n);
    // A record is placed by the name its body gave it, or by its typedef.
    if (type == n.type && !group_of.count(type.get())) {
      group_of.emplace(type.get(), groups.size());
      groups.push_back({type, {}});
    }
  }
  for (const auto& [type, n] : named)
    if (auto g = group_of.find(type); g != group_of.end())
      groups[g->second].names.push_back(n);
  std::unordered_set<std::string> used(taken.begin(), taken.end());
  std::vector<FoundRecord> out;
  for (Group& g : groups) {
    // Typedef names first, in the header's order, then the tag.
    std::stable_partition(g.names.begin(), g.names.end(),
                          [](const RecordName* n) { return !n->is_tag; });
    for (const RecordName* n : g.names) {
      std::string pascal = n->name;
      if (is_pascal_reserved_word(pascal, dialect)) {
        pascal = "_" + pascal;
        warn(*n, "record " + quoted(n->name) +
                     " is a Pascal reserved word; written as " +
                     quoted(pascal));
      }
      if (is_pascal_type_name(lower_case(pascal)) ||
          !used.insert(lower_case(pascal)).second) {
        warn(*n, "record " + quoted(n->name) +
                     " has the name of a record, a type or the unit that "
                     "the unit declares before it (Pascal ignores case); "
                     "not written");
        continue;
      }
      out.push_back({{pascal, g.type}, n->name});
    }
  }
  return out;
}

bool uses_znnp(const Type& type) {
  switch (type.kind) {
    case TypeKind::kScalar:
      return type.scalar == Scalar::kZnnp;
    case TypeKind::kArray:
      return uses_znnp(*type.element);
    case TypeKind::kRecord:
      for (const RecordItem& item : type.items)
        if (item.kind == RecordItem::kField && uses_znnp(*item.type)) return true;
      return false;
    default:
      return false;
  }
}
