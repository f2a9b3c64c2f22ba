// Copyright 2026 The tovimar Authors.

#include "write_pascal.h"

#include <cstring>

namespace {

constexpr size_t kNameColumns = 20;

constexpr char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";

void tabs(int depth, std::string& out) {
  for (size_t left = size_t(depth); left > 0;) {
    const size_t n = left < sizeof kTabs - 1 ? left : sizeof kTabs - 1;
    out.append(kTabs, n);
    left -= n;
  }
}

// The name padded to 20 columns and " : ", appended at once.
void name_part(const std::string& name, std::string& out) {
  static constexpr char kPadding[] = "                     : ";
  out += name;
  const size_t pad = name.size() < kNameColumns ? kNameColumns - name.size() : 0;
  // kPadding holds 20 blanks, then " : ".
  out.append(kPadding + (kNameColumns - pad), pad + 3);
}

void bytes_type(long bytes, std::string& out) {
  if (bytes == 1) {
    out += "byte";
    return;
  }
  out += "array [0..";
  out += std::to_string(bytes - 1);
  out += "] of byte";
}

}  // namespace

void write_type(const Type& outer, int depth, std::string& out) {
  // Arrays of arrays are written in a loop, however many dimensions.
  const Type* t = &outer;
  for (; t->kind == TypeKind::kArray; t = t->element.get()) {
    out += "array [0..";
    out += t->bound;
    out += "] of ";
  }
  const Type& type = *t;
  switch (type.kind) {
    case TypeKind::kRecord: {
      out += type.is_union ? "record case integer of\r\n" : "record\r\n";
      int variant = 0;
      for (const RecordItem& item : type.items)
        write_item(item, depth + 1, type.is_union ? variant++ : -1, out);
      tabs(depth, out);
      out += "end";
      return;
    }
    case TypeKind::kOpaque:
      bytes_type(type.size, out);
      return;
    default:
      out += type.pascal;
      return;
  }
}

void write_item(const RecordItem& item, int depth, int variant,
                std::string& out) {
  tabs(depth, out);
  if (variant >= 0) {
    out += std::to_string(variant);
    out += ": (";
  }
  name_part(item.name, out);
  switch (item.kind) {
    case RecordItem::kField:
      write_type(*item.type, depth, out);
      break;
    case RecordItem::kBits:
      // A unit has its type's size: byte, word or longint.
      out += item.bytes == 1 ? "byte" : item.bytes == 4 ? "longint" : "word";
      break;
    case RecordItem::kPad:
      bytes_type(item.bytes, out);
      break;
  }
  out += variant >= 0 ? ");" : ";";
  if (item.kind == RecordItem::kBits && !item.comment.empty()) {
    out += " { ";
    out += item.comment;
    out += " }";
  }
  out += "\r\n";
}
