// Copyright 2026 The tovimar Authors.

#include "record_list.h"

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
