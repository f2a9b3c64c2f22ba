// Copyright 2026 The tovimar Authors.

#include "type.h"

#include <array>
#include <charconv>
#include <climits>
#include <cstring>

#include "char_class.h"

namespace {

// The 16-bit DOS compiler's sizes, in bytes.
constexpr long kCharSize = 1;
constexpr long kIntSize = 2;
constexpr long kLongSize = 4;
constexpr long kFloatSize = 4;
constexpr long kDoubleSize = 8;
constexpr long kLongDoubleSize = 10;
constexpr long kEnumSize = 2;
constexpr long kNearPointerSize = 2;
constexpr long kFarPointerSize = 4;
constexpr long kLongLongSize = 8;

// Alignment under word alignment: every type of 2 bytes and more is even.
int natural_align(long size) { return size >= 2 ? 2 : 1; }

// Whether a scalar is an integer, and of which sign.
enum class Integer { kNo, kSigned, kUnsigned };

TypeRef make_scalar(Scalar scalar, std::string_view c_name, long size,
                    Integer integer) {
  auto t = std::make_unique<Type>();
  t->kind = TypeKind::kScalar;
  t->scalar = scalar;
  t->c_name = std::string(c_name);
  t->size = size;
  t->align = natural_align(size);
  t->is_integer = integer != Integer::kNo;
  t->is_unsigned = integer == Integer::kUnsigned;
  t->bit_field_ok = t->is_integer;
  return t;
}

// Scalar types are made once and shared: members are many, types few.
// Each call site keeps its own, so a type is found without a search.
#define SCALAR(scalar, c_name, size, integer)                             \
  [] {                                                                    \
    static const TypeRef t =                                              \
        make_scalar(Scalar::scalar, c_name, size, integer);               \
    return t;                                                             \
  }()

// Sizes saturate instead of overflowing: anything this large is refused
// by the 64 KiB limit anyway.
long size_times(long count, long size) {
  long product;
  if (__builtin_mul_overflow(count, size, &product)) return LONG_MAX;
  return product;
}

long size_plus(long a, long b) {
  long sum;
  if (__builtin_add_overflow(a, b, &sum)) return LONG_MAX;
  return sum;
}

}  // namespace

namespace {

// The types given up, kept for new_type: the records and arrays a header
// makes and drops member after member cost no allocation once a few have
// gone. Records keep the room of their items, in a list of their own, so
// that the room goes only to records: a type that lives on, such as an
// array the parser caches, holds none it does not use. Never destroyed,
// so that a type may still be given up while the program's statics go.
constexpr size_t kKeptTypes = 32;  // of each list
// The most room for items, and bytes of a name, a type kept keeps.
constexpr size_t kKeptItems = 64;
constexpr size_t kKeptName = 32;

struct KeptTypes {
  std::vector<Type*> with_items;  // records, with the room of their items
  std::vector<Type*> plain;       // any other, with no such room
};

KeptTypes& kept_types() {
  static auto* const kept = [] {
    auto* types = new KeptTypes;
    types->with_items.reserve(kKeptTypes);
    types->plain.reserve(kKeptTypes);
    return types;
  }();
  return *kept;
}

// Gives up `type`, whose last reference went: the references it holds go
// first, then it is kept for new_type, or deleted once enough are kept.
void give_up(Type* type) {
  type->element = TypeRef();
  type->items.clear();
  type->held_warnings.clear();
  // The room kept is small, whatever the types given up held: a record of
  // a great many members gives its room back.
  if (type->items.capacity() > kKeptItems)
    std::vector<RecordItem>().swap(type->items);
  std::vector<Type*>& kept = type->items.capacity() > 0
                                 ? kept_types().with_items
                                 : kept_types().plain;
  if (kept.size() >= kKeptTypes) {
    delete type;
    return;
  }
  if (type->held_warnings.capacity() > 0)
    std::vector<HeldWarning>().swap(type->held_warnings);
  if (type->c_name.capacity() > kKeptName) std::string().swap(type->c_name);
  if (type->tag.capacity() > kKeptName) std::string().swap(type->tag);
  // The rest as a Type is made by default, field by field: the fields that
  // own room keep it. Never destroyed, as kept_types.
  static const Type& made = *new Type;
  Type& t = *type;
  t.c_name.clear();
  t.tag.clear();
  t.kind = made.kind;
  t.scalar = made.scalar;
  t.bare_name = made.bare_name;
  t.size = made.size;
  t.align = made.align;
  t.bit_field_ok = made.bit_field_ok;
  t.is_integer = made.is_integer;
  t.is_unsigned = made.is_unsigned;
  t.far = made.far;
  t.distance = made.distance;
  t.to_code = made.to_code;
  t.model = made.model;
  t.count = made.count;
  t.count_spelling = made.count_spelling;
  t.is_union = made.is_union;
  t.awaits_tag = made.awaits_tag;
  t.record_depth = made.record_depth;
  kept.push_back(type);
}

// The last of `kept`, taken out of it.
std::unique_ptr<Type> take_last(std::vector<Type*>& kept) {
  std::unique_ptr<Type> type(kept.back());
  kept.pop_back();
  return type;
}

}  // namespace

std::unique_ptr<Type> new_type(bool with_room_for_items) {
  KeptTypes& kept = kept_types();
  std::vector<Type*>& first = with_room_for_items ? kept.with_items : kept.plain;
  if (!first.empty()) return take_last(first);
  std::vector<Type*>& other = with_room_for_items ? kept.plain : kept.with_items;
  if (other.empty()) return std::make_unique<Type>();
  std::unique_ptr<Type> type = take_last(other);
  // A type that is no record gives back the room it kept for items.
  if (!with_room_for_items) std::vector<RecordItem>().swap(type->items);
  return type;
}

void TypeRef::destroy(const Type* type) {
  // A type given up releases the types it holds, and any of those whose
  // last reference that was is put here rather than given up inside it:
  // the types of a chain go one after another, not by recursion, however
  // deep the chain. Never destroyed, as kept_types.
  static auto* const pending = new std::vector<const Type*>;
  static bool giving_up = false;
  pending->push_back(type);
  if (giving_up) return;
  giving_up = true;
  while (!pending->empty()) {
    const Type* t = pending->back();
    pending->pop_back();
    give_up(const_cast<Type*>(t));
  }
  giving_up = false;
}

namespace {

// `w`, known to be as long as `word`, spelled as it is: compared by loads
// of the word's own length.
template <size_t N>
bool spelled(std::string_view w, const char (&word)[N]) {
  return std::memcmp(w.data(), word, N - 1) == 0;
}

}  // namespace

void add_type_word(TypeWords& t, std::string_view w) {
  add_type_word(t, type_word_number(w));
}

TypeRef type_words::alone[kTypeWords];

const TypeRef& type_words::find_alone(int number) {
  // Each as the words name it, so that it is the same type.
  TypeWords words;
  add_type_word(words, number);
  std::string error;
  return alone[number] = type_of_words(words, error);
}

TypeRef type_of_words(const TypeWords& t, std::string& error) {
  // A type of one word is found by type_of_word, which asks here once.
  const bool sign = t.signed_ || t.unsigned_;
  const int kinds = (t.char_ > 0) + (t.short_ > 0) + (t.long_ > 0) +
                    (t.float_ > 0) + (t.double_ > 0) + (t.void_ > 0);
  if (t.signed_ && t.unsigned_) {
    error = "both signed and unsigned";
    return nullptr;
  }
  if (t.signed_ > 1 || t.unsigned_ > 1 || t.char_ > 1 || t.short_ > 1 ||
      t.int_ > 1 || t.float_ > 1 || t.double_ > 1 || t.void_ > 1 ||
      t.long_ > 2) {
    error = "a type word repeated";
    return nullptr;
  }
  if (t.void_) {
    if (kinds > 1 || sign || t.int_) {
      error = "void with other type words";
      return nullptr;
    }
    return void_type();
  }
  if (t.float_) {
    if (kinds > 1 || sign || t.int_) {
      error = "float with other type words";
      return nullptr;
    }
    return SCALAR(kFloat, "float", kFloatSize, Integer::kNo);
  }
  if (t.double_) {
    if (t.char_ || t.short_ || t.long_ > 1 || sign || t.int_) {
      error = "double with other type words";
      return nullptr;
    }
    if (t.long_) return SCALAR(kLongDouble, "long double", kLongDoubleSize, Integer::kNo);
    return SCALAR(kDouble, "double", kDoubleSize, Integer::kNo);
  }
  if (t.char_) {
    if (kinds > 1 || t.int_) {
      error = "char with other type words";
      return nullptr;
    }
    if (t.signed_) return SCALAR(kSignedChar, "signed char", kCharSize, Integer::kSigned);
    if (t.unsigned_) return SCALAR(kUnsignedChar, "unsigned char", kCharSize, Integer::kUnsigned);
    return SCALAR(kChar, "char", kCharSize, Integer::kSigned);
  }
  if (t.short_ && t.long_) {
    error = "short with long";
    return nullptr;
  }
  if (t.long_ == 2) {
    // No Pascal type of Turbo Pascal's has 8 bytes: written as bytes.
    const auto opaque = [](const char* c_name) {
      auto o = std::make_unique<Type>();
      o->kind = TypeKind::kOpaque;
      o->c_name = c_name;
      o->size = kLongLongSize;
      o->align = 2;
      return TypeRef(std::move(o));
    };
    static const TypeRef kSigned = opaque("long long");
    static const TypeRef kUnsigned = opaque("unsigned long long");
    return t.unsigned_ ? kUnsigned : kSigned;
  }
  if (t.long_)
    return t.unsigned_ ? SCALAR(kUnsignedLong, "unsigned long", kLongSize, Integer::kUnsigned)
                       : SCALAR(kLong, "long", kLongSize, Integer::kSigned);
  if (t.unsigned_)
    return t.short_ ? SCALAR(kUnsignedShort, "unsigned short", kIntSize, Integer::kUnsigned)
                    : SCALAR(kUnsigned, "unsigned", kIntSize, Integer::kUnsigned);
  return t.short_ ? SCALAR(kShort, "short", kIntSize, Integer::kSigned)
                  : SCALAR(kInt, "int", kIntSize, Integer::kSigned);
}

TypeRef table_type(std::string_view name) {
  const int number = table_type_number(name);
  return number < 0 ? TypeRef() : table_type_of(number);
}

TypeRef table_types::named[kTableTypes];

const TypeRef& table_types::find_named(int number) {
  TypeRef& type = named[number];
  switch (number) {
    case 0: return type = SCALAR(kInt, "int", kIntSize, Integer::kSigned);
    case 1: return type = SCALAR(kWord, "word", kIntSize, Integer::kUnsigned);
    case 2: return type = SCALAR(kByte, "byte", kCharSize, Integer::kUnsigned);
    case 3: return type = SCALAR(kChar, "char", kCharSize, Integer::kSigned);
    case 4: return type = SCALAR(kLong, "long", kLongSize, Integer::kSigned);
    case 5: return type = SCALAR(kZnnp, "znnp", 4 * kIntSize, Integer::kNo);
    default: return type = SCALAR(kUlong, "ulong", kLongSize, Integer::kUnsigned);
  }
}

TypeRef enum_type() {
  // Enums are rarely named in warnings: one type for all of them. Only
  // int, char and long types hold bit-fields here.
  static const TypeRef t = [] {
    auto e = std::make_unique<Type>(*make_scalar(Scalar::kEnum, "enum", kEnumSize,
                                                 Integer::kSigned));
    e->bit_field_ok = false;
    return TypeRef(std::move(e));
  }();
  return t;
}

namespace {

TypeRef make_pointer(Distance distance, bool to_code, MemoryModel model) {
  auto t = std::make_unique<Type>();
  t->kind = TypeKind::kPointer;
  t->far = distance == Distance::kFar ||
           (distance == Distance::kDefault && far_by_default(model, to_code));
  t->distance = distance;
  t->to_code = to_code;
  t->model = model;
  t->c_name = t->far ? "far pointer" : "pointer";
  t->size = t->far ? kFarPointerSize : kNearPointerSize;
  t->align = 2;
  return t;
}

constexpr size_t kModels = size_t(MemoryModel::kHuge) + 1;
constexpr size_t kDistances = size_t(Distance::kFar) + 1;

}  // namespace

bool far_by_default(MemoryModel model, bool to_code) {
  switch (model) {
    case MemoryModel::kTiny:
    case MemoryModel::kSmall: return false;
    case MemoryModel::kMedium: return to_code;
    case MemoryModel::kCompact: return !to_code;
    case MemoryModel::kLarge:
    case MemoryModel::kHuge: return true;
  }
  return false;
}

const char* model_name(MemoryModel model) {
  static const char* const kNames[kModels] = {"tiny",    "small", "medium",
                                              "compact", "large", "huge"};
  return kNames[size_t(model)];
}

TypeRef pointer_type(Distance distance, bool to_code, MemoryModel model) {
  // Made once each: every pointer of a run shares one of a few.
  static const auto kPointers = [] {
    std::array<TypeRef, kDistances * 2 * kModels> all;
    for (size_t d = 0; d < kDistances; ++d)
      for (size_t c = 0; c < 2; ++c)
        for (size_t m = 0; m < kModels; ++m)
          all[(d * 2 + c) * kModels + m] =
              make_pointer(Distance(d), c != 0, MemoryModel(m));
    return all;
  }();
  return kPointers[(size_t(distance) * 2 + to_code) * kModels + size_t(model)];
}

TypeRef unknown_type(const std::string& name) {
  auto t = new_type();
  t->kind = TypeKind::kUnknown;
  t->c_name = name;
  t->bare_name = true;
  return t;
}

namespace {

TypeRef make_kind(TypeKind kind, const char* c_name) {
  auto t = std::make_unique<Type>();
  t->kind = kind;
  t->c_name = c_name;
  return t;
}

}  // namespace

TypeRef function_type() {
  // Made once, as the scalars are: every function pointer starts at it.
  static const TypeRef t = make_kind(TypeKind::kFunction, "function");
  return t;
}

TypeRef void_type() {
  static const TypeRef t = make_kind(TypeKind::kVoid, "void");
  return t;
}

TypeRef array_type(const TypeRef& element, long count,
                   uint32_t count_spelling) {
  auto t = new_type();
  t->kind = TypeKind::kArray;
  t->element = element;
  t->count = count;
  t->count_spelling = count_spelling;
  t->c_name = "array";
  t->align = element->align;
  t->record_depth = element->record_depth;
  t->awaits_tag = element->awaits_tag;
  if (count >= 0 && element->size >= 0) t->size = size_times(count, element->size);
  return t;
}

namespace {

void emit_pad(RecordLayout& l, long bytes, const ItemSink& sink) {
  RecordItemView pad;
  pad.kind = RecordItem::kPad;
  pad.ordinal = ++l.pads_made;
  pad.bytes = bytes;
  pad.offset = l.is_union ? 0 : l.offsets_known ? l.offset : -1;
  sink(pad);
}

// Starts the next member at an even offset when it needs one.
void align_to(RecordLayout& l, int align, const ItemSink& sink) {
  if (l.is_union || !l.offsets_known) return;
  if (align == 2 && l.offset % 2 != 0) {
    emit_pad(l, 1, sink);
    l.offset = size_plus(l.offset, 1);  // stays at the largest long
  }
}

void close_unit(RecordLayout& l, const ItemSink& sink) {
  if (!l.unit_open) return;
  RecordItemView bits;
  bits.kind = RecordItem::kBits;
  bits.ordinal = ++l.bits_made;
  bits.comment = l.unit_comment;
  bits.bytes = l.unit_bytes;
  bits.offset = l.offsets_known ? l.offset : -1;
  sink(bits);
  l.unit_open = false;
  l.unit_bits = 0;
  l.unit_comment.clear();
  l.offset = size_plus(l.offset, l.unit_bytes);
  if (l.offset > l.size) l.size = l.offset;
}

}  // namespace

void layout_before_field(RecordLayout& l, int align, const ItemSink& sink) {
  close_unit(l, sink);
  align_to(l, align, sink);
}

void layout_bit_field(RecordLayout& l, std::string_view name, int width,
                      int bytes, const ItemSink& sink) {
  const int align = bytes < l.pack ? bytes : l.pack;
  if (width == 0) {
    // After a bit-field, a zero width closes its unit and aligns the next
    // member, and the record, to the zero width's type, whatever the
    // alignment in force, as Microsoft's rules have it; after anything
    // else it does nothing.
    if (!l.is_union && l.unit_open) {
      const int zero_align = bytes < 2 ? bytes : 2;
      close_unit(l, sink);
      if (zero_align > l.align) l.align = zero_align;
      align_to(l, zero_align, sink);
      if (l.offset > l.size) l.size = l.offset;
    }
    return;
  }
  if (!l.unit_open || l.unit_bytes != bytes ||
      l.unit_bits + width > 8 * bytes || l.is_union) {
    close_unit(l, sink);
    if (align > l.align) l.align = align;
    align_to(l, align, sink);
    l.unit_open = true;
    l.unit_bytes = bytes;
    if (l.is_union) {
      l.offset = 0;
      if (l.size < bytes) l.size = bytes;
    }
  }
  if (!name.empty()) {
    if (!l.unit_comment.empty()) l.unit_comment += ", ";
    l.unit_comment += name;
    // ": bit N" or ": bits N..M", put together before it is appended:
    // each number in room for any int.
    char bits[40];
    const std::string_view head = width == 1 ? ": bit " : ": bits ";
    char* p = bits + head.copy(bits, head.size());
    p = std::to_chars(p, bits + 20, l.unit_bits).ptr;
    if (width > 1) {
      *p++ = '.';
      *p++ = '.';
      p = std::to_chars(p, bits + sizeof bits, l.unit_bits + width - 1).ptr;
    }
    l.unit_comment.append(bits, size_t(p - bits));
  }
  l.unit_bits += width;
  if (l.is_union) {
    // Every bit-field of a union starts a unit of its own at offset 0.
    RecordItemView bits;
    bits.kind = RecordItem::kBits;
    bits.ordinal = ++l.bits_made;
    bits.comment = l.unit_comment;
    bits.bytes = bytes;
    bits.offset = 0;
    sink(bits);
    l.unit_open = false;
    l.unit_bits = 0;
    l.unit_comment.clear();
  }
}

int anonymous_ordinal(RecordLayout& l, bool is_union) {
  return is_union ? ++l.unions_made : ++l.structs_made;
}

void layout_finish(RecordLayout& l, const ItemSink& sink) {
  close_unit(l, sink);
  if (!l.offsets_known || l.align < 2 || l.size % 2 == 0) return;
  // A size stopped at the largest long stays there.
  if (l.is_union) {
    // The union's size is rounded up: one more variant covers it all.
    emit_pad(l, size_plus(l.size, 1), sink);
  } else {
    emit_pad(l, 1, sink);
    l.offset = size_plus(l.offset, 1);
  }
  l.size = size_plus(l.size, 1);
}

TypeRef record_type(const RecordLayout& l, std::vector<RecordItem> items,
                    const std::string& c_name) {
  auto t = new_type();
  t->items = std::move(items);
  return record_type_from(l, std::move(t), c_name);
}

TypeRef record_type_from(const RecordLayout& l, std::unique_ptr<Type> t,
                    const std::string& c_name) {
  t->kind = TypeKind::kRecord;
  t->is_union = l.is_union;
  t->c_name = c_name;
  t->size = l.offsets_known ? l.size : -1;
  t->align = l.align;
  for (const RecordItem& item : t->items)
    if (item.type && item.type->record_depth >= t->record_depth)
      t->record_depth = item.type->record_depth + 1;
  if (t->record_depth == 0) t->record_depth = 1;
  return t;
}

