// Copyright 2026 The tovimar Authors.
// The 16-bit DOS C compiler's type model: sizes, alignment, record layout
// with padding and bit-field units. A type holds what C says of it; the
// Pascal side decides how each is written.

#ifndef TOVIMAR_TYPE_H_
#define TOVIMAR_TYPE_H_

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "compiler_settings.h"
#include "warning.h"

/// What a type is.
enum class TypeKind : unsigned char {
  kScalar,    ///< a number or a type of the table's names
  kPointer,   ///< near (2 bytes) or far (4 bytes), by the memory model
  kArray,     ///< elements of one type
  kRecord,    ///< a structure or a union
  kFunction,  ///< only a pointer to it can be a member
  kVoid,      ///< only a pointer to it can be a member
  kUnknown,   ///< a name the converter does not know
  kOpaque,    ///< known size but no Pascal type: written as bytes
};

/// Which scalar a scalar type is: one of C's, or one of the table's names
/// (int word byte char ulong long znnp), which a header may use as types.
enum class Scalar : unsigned char {
  kNone,  ///< not a scalar
  kChar,
  kSignedChar,
  kUnsignedChar,
  kShort,
  kUnsignedShort,
  kInt,
  kUnsigned,
  kLong,
  kUnsignedLong,
  kFloat,
  kDouble,
  kLongDouble,
  kEnum,
  kWord,   ///< the table's word: unsigned, 2 bytes
  kByte,   ///< the table's byte: unsigned, 1 byte
  kUlong,  ///< the table's ulong: unsigned, 4 bytes
  kZnnp,   ///< the table's four-word address record
};

/// How far a pointer reaches, as its declarator writes it.
enum class Distance : unsigned char {
  kDefault,  ///< nothing written: the memory model decides
  kNear,     ///< near: 2 bytes, an offset in the segment
  kFar,      ///< far or huge: 4 bytes, segment and offset
};

struct Type;

/// The count of the references to a type. A copy of a type starts with
/// none of its own: the references counted are the original's.
class TypeReferences {
 public:
  TypeReferences() = default;
  TypeReferences(const TypeReferences&) {}
  TypeReferences& operator=(const TypeReferences&) { return *this; }

 private:
  friend class TypeRef;
  mutable uint32_t count_ = 0;
};

/// A reference to a type. Types are shared and never change once made;
/// the last reference to go destroys its type. The program reads one
/// header on one thread, so the count is a plain number: copying a
/// reference costs an addition, not an atomic operation.
class TypeRef {
 public:
  TypeRef() = default;
  TypeRef(std::nullptr_t) {}
  /// Takes over a type just made, whose references it counts from here.
  TypeRef(std::unique_ptr<Type>&& made);
  [[gnu::always_inline]] TypeRef(const TypeRef& other) : type_(other.type_) {
    hold();
  }
  TypeRef(TypeRef&& other) noexcept : type_(other.type_) {
    other.type_ = nullptr;
  }
  [[gnu::always_inline]] TypeRef& operator=(const TypeRef& other) {
    TypeRef copy(other);
    std::swap(type_, copy.type_);
    return *this;
  }
  [[gnu::always_inline]] TypeRef& operator=(TypeRef&& other) noexcept {
    // The type held before goes only once `other` is empty: it may be
    // what holds `other`. A reference moved to itself stays as it is.
    if (this == &other) return *this;
    TypeRef before(std::move(*this));
    type_ = other.type_;
    other.type_ = nullptr;
    return *this;
  }
  [[gnu::always_inline]] ~TypeRef() { release(); }

  const Type* get() const { return type_; }
  const Type& operator*() const { return *type_; }
  const Type* operator->() const { return type_; }
  explicit operator bool() const { return type_ != nullptr; }
  /// The references to the type, this one among them; 0 for none.
  uint32_t use_count() const;
  friend bool operator==(const TypeRef& a, const TypeRef& b) {
    return a.type_ == b.type_;
  }
  friend bool operator!=(const TypeRef& a, const TypeRef& b) {
    return a.type_ != b.type_;
  }

 private:
  [[gnu::always_inline]] inline void hold() const;
  [[gnu::always_inline]] inline void release();
  /// Destroys `type`, whose last reference went, and the types only it
  /// held, in a loop: a chain of them may be a hundred thousand deep. Not
  /// inline: a type's destruction is rare beside a reference's.
  static void destroy(const Type* type);

  const Type* type_ = nullptr;
};

struct RecordItemView;

/// One entry of a laid-out record, in the order of the Pascal record, as a
/// record type keeps it.
struct RecordItem {
  enum Kind { kField, kBits, kPad } kind = kField;
  /// The member's name as C gives it; empty for padding, a bit-field unit
  /// and a member that C leaves unnamed.
  std::string name;
  /// For padding, a bit-field unit or a member C leaves unnamed: its number
  /// among those of its kind in the record, from 1 (unnamed unions and
  /// structures are counted apart).
  int ordinal = 0;
  /// A member C names, by `name`; false for padding and bit-field units
  /// and for a member that C leaves unnamed, whose members C reaches
  /// directly.
  bool named_in_c = false;
  TypeRef type;         ///< for a field
  long bytes = 0;       ///< for padding and a bit-field unit
  std::string comment;  ///< for a bit-field unit: its bit-fields
  long offset = -1;     ///< byte offset in its record, -1 when not known

  RecordItem() = default;
  /// A copy of `view` that owns its name, comment and type.
  explicit RecordItem(const RecordItemView& view);
  /// The entry as the layout hands one on, to write or look at it.
  operator RecordItemView() const;
};

/// A laid-out entry as the layout hands it to its receiver: its name and
/// comment are views and its type a plain pointer, good while the call
/// lasts. A field written as it is read costs no copy of its name and no
/// count on its type; a receiver that keeps the entry makes a RecordItem
/// of it.
struct RecordItemView {
  RecordItem::Kind kind = RecordItem::kField;
  std::string_view name;  ///< as RecordItem::name
  int ordinal = 0;        ///< as RecordItem::ordinal
  bool named_in_c = false;
  const Type* type = nullptr;     ///< for a field
  const TypeRef* owner = nullptr;  ///< what holds `type`, for a keeper
  long bytes = 0;                  ///< for padding and a bit-field unit
  std::string_view comment;        ///< for a bit-field unit
  long offset = -1;
};

inline RecordItem::RecordItem(const RecordItemView& view)
    : kind(view.kind),
      name(view.name),
      ordinal(view.ordinal),
      named_in_c(view.named_in_c),
      type(view.owner ? *view.owner : TypeRef()),
      bytes(view.bytes),
      comment(view.comment),
      offset(view.offset) {}

inline RecordItem::operator RecordItemView() const {
  RecordItemView view;
  view.kind = kind;
  view.name = name;
  view.ordinal = ordinal;
  view.named_in_c = named_in_c;
  view.type = type.get();
  view.owner = type ? &type : nullptr;
  view.bytes = bytes;
  view.comment = comment;
  view.offset = offset;
  return view;
}

/// A warning about a member of a record defined at file scope: given only
/// if the record is used in struct _cfg, where it concerns the unit.
struct HeldWarning {
  uint32_t file = 0;  ///< the file's index among those read
  long line = 0;
  std::string text;
  WarningKind kind = WarningKind::kNote;
};

/// A C type with its size and alignment.
struct Type {
  TypeKind kind = TypeKind::kUnknown;
  Scalar scalar = Scalar::kNone;  ///< which scalar, for a scalar
  std::string c_name;  ///< how the header names it, for warnings
  /// An unknown type named by a bare identifier, not a structure or union
  /// whose definition is missing.
  bool bare_name = false;
  long size = -1;      ///< bytes, or -1 when not known
  int align = 1;       ///< 1, or 2 for word alignment
  bool bit_field_ok = false;  ///< an integer type that may hold bit-fields
  bool is_integer = false;    ///< an integer type, which a cast may name
  bool is_unsigned = false;   ///< an unsigned integer type
  bool far = false;           ///< a pointer of 4 bytes: far, huge or by the model
  /// Of a pointer: near or far as written, or the model's choice.
  Distance distance = Distance::kDefault;
  bool to_code = false;       ///< a pointer to a function
  /// Of a pointer: the memory model that sized it.
  MemoryModel model = MemoryModel::kSmall;
  TypeRef element;            ///< of an array
  long count = -1;            ///< elements of an array, -1 when not known
  /// How the header's count of an array is written: 0 as its number, else
  /// the number that the reader of declarations was given for it.
  uint32_t count_spelling = 0;
  bool is_union = false;      ///< a record that is a union
  /// The tag of a structure or union not defined where it was named, for
  /// completing it once its definition has been read.
  std::string tag;
  /// That tag's type, or an array of it however deep: worth completing.
  bool awaits_tag = false;
  std::vector<RecordItem> items;  ///< a record's fields, laid out
  int record_depth = 0;  ///< records nested in it, counting itself
  /// What was wrong with a file-scope record's members, for its users.
  std::vector<HeldWarning> held_warnings;

  TypeReferences references;  ///< counted by TypeRef

  Type() = default;
  Type(const Type&) = default;
  Type& operator=(const Type&) = default;
};

inline TypeRef::TypeRef(std::unique_ptr<Type>&& made) : type_(made.release()) {
  hold();
}

[[gnu::always_inline]] inline void TypeRef::hold() const {
  if (type_) ++type_->references.count_;
}

[[gnu::always_inline]] inline void TypeRef::release() {
  if (type_ && --type_->references.count_ == 0) destroy(type_);
  type_ = nullptr;
}

inline uint32_t TypeRef::use_count() const {
  return type_ ? type_->references.count_ : 0;
}

/// The C type words of one declaration, counted.
struct TypeWords {
  int signed_ = 0, unsigned_ = 0, char_ = 0, short_ = 0, int_ = 0, long_ = 0;
  int float_ = 0, double_ = 0, void_ = 0;
  int all = 0;  ///< the words counted, of every kind
};

/// C's type keywords, numbered from 0: int char long void short float
/// signed double unsigned.
constexpr int kTypeWords = 9;

/// The number of `word` among C's type keywords, or -1 when it is none.
inline int type_word_number(std::string_view word);

/// Counts `word` into `words`.
void add_type_word(TypeWords& words, std::string_view word);

/// Counts the type keyword of number `number` into `words`; nothing for
/// -1.
inline void add_type_word(TypeWords& words, int number);

/// The type the type keyword of number `number` names alone: the type
/// type_of_words gives for that word.
inline const TypeRef& type_of_word(int number);

/// The type the words name, or null with the reason in `error` when they
/// name none (such as "short char").
TypeRef type_of_words(const TypeWords& words, std::string& error);

/// The table's type of that name (int word byte char ulong long znnp), or
/// null.
TypeRef table_type(std::string_view name);

/// The names of the table's types, numbered from 0: int word byte char
/// long znnp ulong.
constexpr int kTableTypes = 7;

/// The number of the table's type named `name`, or -1 when it names none.
inline int table_type_number(std::string_view name);

/// The table's type of number `number`.
inline const TypeRef& table_type_of(int number);

/// An enum: two bytes, written as integer.
TypeRef enum_type();

/// A pointer, to a function when `to_code`: 4 bytes when `distance` says
/// far, 2 when it says near, else as the memory model `model` has it.
TypeRef pointer_type(Distance distance, bool to_code, MemoryModel model);

/// True when the memory model `model` makes a pointer far (4 bytes) that
/// its declarator does not say is near or far: a function pointer in the
/// medium, large and huge models, a data pointer in compact, large and
/// huge.
bool far_by_default(MemoryModel model, bool to_code);

/// The model's name as the compilers' manuals give it: "small".
const char* model_name(MemoryModel model);

/// A type named by the header that the converter does not know.
TypeRef unknown_type(const std::string& name);

/// A function type (for pointers to it) or void.
TypeRef function_type();

/// The void type.
TypeRef void_type();

/// An array of `count` elements (-1 when not known) whose count is written
/// as `count_spelling` says.
TypeRef array_type(const TypeRef& element, long count,
                   uint32_t count_spelling);

/// Receives each laid-out record entry: a reference to a callable that
/// the caller keeps alive for as long as the layout hands entries to it.
/// Made only from a named callable, never from a temporary, which would be
/// gone before the first entry:
///   const auto keep = [..](const RecordItemView& item) {..};
///   layout_field(layout, name, type, keep);
/// It is copied as two pointers and called without a test or an
/// allocation.
class ItemSink {
 public:
  template <class F, class = std::enable_if_t<
                         !std::is_same_v<std::decay_t<F>, ItemSink>>>
  ItemSink(const F& receiver)
      : receiver_(&receiver),
        call_([](const void* r, const RecordItemView& item) {
          (*static_cast<const F*>(r))(item);
        }) {}
  template <class F, class = std::enable_if_t<
                         !std::is_same_v<std::decay_t<F>, ItemSink>>>
  ItemSink(const F&& receiver) = delete;

  void operator()(const RecordItemView& item) const { call_(receiver_, item); }

 private:
  const void* receiver_;
  void (*call_)(const void*, const RecordItemView&);
};

/// Lays out the members of one record, in order, as the 16-bit compiler
/// does: byte-aligned under pack 1, word-aligned under pack 2, bit-fields
/// in 16-bit units from the low bit.
struct RecordLayout {
  bool is_union = false;
  int pack = 1;               ///< 1 or 2
  long offset = 0;            ///< next free byte of a structure
  long size = 0;              ///< size so far
  int align = 1;              ///< alignment of the record so far
  bool offsets_known = true;  ///< false after a member of unknown size
  bool unit_open = false;     ///< a bit-field unit is being filled
  int unit_bits = 0;          ///< bits used in the open unit
  std::string unit_comment;   ///< the bit-fields in the open unit
  int unit_bytes = 0;         ///< size of the open unit: its type's size
  int bits_made = 0;          ///< bit-field units made so far
  int pads_made = 0;          ///< padding entries made so far
  int unions_made = 0;        ///< unnamed union members so far
  int structs_made = 0;       ///< unnamed structure members so far
};

/// What layout_field does before a field only now and then: closes an
/// open bit-field unit, and pads to the field's alignment `align`.
void layout_before_field(RecordLayout& layout, int align, const ItemSink& sink);

/// Adds a member `name`, a name of C's when `named_in_c`, or a member C
/// leaves unnamed, numbered `ordinal` (see anonymous_ordinal); writes
/// padding before it when alignment asks for it. `sink` is handed the
/// field with `layout` already past it. Inline, as the parser lays out
/// most members by it.
inline void layout_field(RecordLayout& l, std::string_view name,
                         const TypeRef& type, const ItemSink& sink,
                         bool named_in_c = false, int ordinal = 0) {
  const int align = type->align < l.pack ? type->align : l.pack;
  if (align > l.align) l.align = align;
  if (l.unit_open ||
      (align == 2 && !l.is_union && l.offsets_known && l.offset % 2 != 0))
    layout_before_field(l, align, sink);
  RecordItemView field;
  field.kind = RecordItem::kField;
  field.name = name;
  field.named_in_c = named_in_c;
  field.ordinal = ordinal;
  field.type = type.get();
  field.owner = &type;
  field.offset = l.is_union ? 0 : l.offsets_known ? l.offset : -1;
  // The layout moves past the field before it is handed on, so that
  // nothing is left to do after the call.
  if (type->size < 0) {
    l.offsets_known = false;
  } else if (l.is_union) {
    if (type->size > l.size) l.size = type->size;
  } else if (__builtin_add_overflow(l.offset, type->size, &l.offset)) {
    l.offset = l.size = LONG_MAX;  // refused by the 64 KiB limit anyway
  } else {
    l.size = l.offset;
  }
  sink(field);
}

/// Adds a bit-field of `width` bits (0 closes the unit) of an integer type
/// of `bytes` bytes; `name` may be empty for an unnamed one. As Microsoft
/// C, Watcom and Borland C++ do, bit-fields fill units of their type's
/// size from the low bit, and a unit holds only bit-fields of one size.
void layout_bit_field(RecordLayout& layout, std::string_view name,
                      int width, int bytes, const ItemSink& sink);

/// The number of the next unnamed union, or structure, member of the
/// record, from 1.
int anonymous_ordinal(RecordLayout& layout, bool is_union);

/// The largest record, array or member a 16-bit compiler and Turbo
/// Pascal accept, in bytes.
constexpr long kMaxObjectSize = 65535;

/// Ends the record: closes a bit-field unit, pads the size to the
/// record's alignment.
void layout_finish(RecordLayout& layout, const ItemSink& sink);

/// A record type from a finished layout and its items.
TypeRef record_type(const RecordLayout& layout, std::vector<RecordItem> items,
                    const std::string& c_name);

/// A record type from a finished layout and `made`, a type from new_type
/// that holds the record's items.
TypeRef record_type_from(const RecordLayout& layout, std::unique_ptr<Type> made,
                    const std::string& c_name);

/// A type to fill in and then share: one given up before, with the room
/// of its name kept, and of its items when `with_room_for_items` (for a
/// record), or a new one; either is a Type as made by default.
std::unique_ptr<Type> new_type(bool with_room_for_items = false);

// The type words are read once a declaration: their tests are inline.

namespace type_words {

// `w`, known to be as long as `word`, spelled as it is.
template <size_t N>
[[gnu::always_inline]] inline bool spelled(std::string_view w,
                                           const char (&word)[N]) {
  return std::memcmp(w.data(), word, N - 1) == 0;
}

// The types of the type words alone, found the first time each is asked
// for, so that a run pays only for the words its header uses.
extern TypeRef alone[kTypeWords];
const TypeRef& find_alone(int number);

}  // namespace type_words

[[gnu::always_inline]] inline int type_word_number(std::string_view w) {
  using type_words::spelled;
  // Told apart by length and first byte, then compared whole.
  switch (w.size()) {
    case 3: return spelled(w, "int") ? 0 : -1;
    case 4:
      switch (w[0]) {
        case 'c': return spelled(w, "char") ? 1 : -1;
        case 'l': return spelled(w, "long") ? 2 : -1;
        case 'v': return spelled(w, "void") ? 3 : -1;
      }
      return -1;
    case 5:
      if (w[0] == 's') return spelled(w, "short") ? 4 : -1;
      return spelled(w, "float") ? 5 : -1;
    case 6:
      if (w[0] == 's') return spelled(w, "signed") ? 6 : -1;
      return spelled(w, "double") ? 7 : -1;
    case 8: return spelled(w, "unsigned") ? 8 : -1;
    default: return -1;
  }
}

[[gnu::always_inline]] inline void add_type_word(TypeWords& t, int number) {
  switch (number) {
    case 0: ++t.int_; break;
    case 1: ++t.char_; break;
    case 2: ++t.long_; break;
    case 3: ++t.void_; break;
    case 4: ++t.short_; break;
    case 5: ++t.float_; break;
    case 6: ++t.signed_; break;
    case 7: ++t.double_; break;
    case 8: ++t.unsigned_; break;
    default: return;
  }
  ++t.all;
}

[[gnu::always_inline]] inline const TypeRef& type_of_word(int number) {
  const TypeRef& type = type_words::alone[number];
  return type ? type : type_words::find_alone(number);
}

namespace table_types {

// The table's types, found the first time each is asked for.
extern TypeRef named[kTableTypes];
const TypeRef& find_named(int number);

}  // namespace table_types

[[gnu::always_inline]] inline int table_type_number(std::string_view name) {
  using type_words::spelled;
  // The names a header may use as types without defining them, told apart
  // by length and first byte, then compared whole.
  switch (name.size()) {
    case 3:
      return spelled(name, "int") ? 0 : -1;
    case 4:
      switch (name[0]) {
        case 'w': return spelled(name, "word") ? 1 : -1;
        case 'b': return spelled(name, "byte") ? 2 : -1;
        case 'c': return spelled(name, "char") ? 3 : -1;
        case 'l': return spelled(name, "long") ? 4 : -1;
        case 'z': return spelled(name, "znnp") ? 5 : -1;
      }
      return -1;
    case 5:
      return spelled(name, "ulong") ? 6 : -1;
    default:
      return -1;
  }
}

[[gnu::always_inline]] inline const TypeRef& table_type_of(int number) {
  const TypeRef& type = table_types::named[number];
  return type ? type : table_types::find_named(number);
}

#endif  // TOVIMAR_TYPE_H_
