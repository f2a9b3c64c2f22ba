// Copyright 2026 The tovimar Authors.

#include "record_list.h"

#include <memory>

#include "write_pascal.h"

namespace {

using NamedTypes = std::unordered_map<const Type*, TypeRef>;

// A type that the unit has declared by name: written as that name, with
// the size and alignment of the record it stands for.
TypeRef name_type(const Type& record, const std::string& name) {
  auto t = std::make_shared<Type>();
  t->kind = TypeKind::kScalar;
  t->pascal = name;
  t->c_name = record.c_name;
  t->size = record.size;
  t->align = record.align;
  return t;
}

// `type` with every record of `named` in it replaced by its name; notes
// the records it still holds.
TypeRef with_names(const TypeRef& type, const NamedTypes& named,
                   RecordsWritten& written) {
  if (auto it = named.find(type.get()); it != named.end()) return it->second;
  switch (type->kind) {
    case TypeKind::kArray: {
      TypeRef element = with_names(type->element, named, written);
      if (element == type->element) return type;
      auto t = std::make_shared<Type>(*type);
      t->element = std::move(element);
      return t;
    }
    case TypeKind::kRecord: {
      written.records.push_back(type.get());
      std::vector<RecordItem> items;
      bool changed = false;
      for (const RecordItem& item : type->items) {
        items.push_back(item);
        if (item.kind != RecordItem::kField) continue;
        items.back().type = with_names(item.type, named, written);
        changed = changed || items.back().type != item.type;
      }
      if (!changed) return type;
      auto t = std::make_shared<Type>(*type);
      t->items = std::move(items);
      return t;
    }
    default:
      return type;
  }
}

}  // namespace

TypeRef find_record(const std::string& name, const TypesByName& tags,
                    const TypesByName& typedefs) {
  for (const TypesByName* names : {&tags, &typedefs})
    if (auto it = names->find(name);
        it != names->end() && it->second->kind == TypeKind::kRecord)
      return it->second;
  return nullptr;
}

RecordsWritten write_records(const std::vector<NamedRecord>& records,
                             std::string& out) {
  RecordsWritten written;
  NamedTypes named;
  for (const NamedRecord& r : records) {
    out += "type ";
    out += r.name;
    out += " = ";
    if (auto it = named.find(r.type.get()); it != named.end()) {
      out += it->second->pascal;
    } else {
      const TypeRef fields = with_names(r.type, named, written);
      // Records written by name were looked into when they were written.
      written.uses_znnp = written.uses_znnp || uses_znnp(*fields);
      write_type(*fields, 0, out);
      named[r.type.get()] = name_type(*r.type, r.name);
    }
    out += ";\r\n\r\n";
  }
  return written;
}

bool uses_znnp(const Type& type) {
  switch (type.kind) {
    case TypeKind::kScalar:
      return type.pascal == "znnp";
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
