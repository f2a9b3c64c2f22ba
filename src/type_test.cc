// Copyright 2026 The tovimar Authors.

#include "type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

struct Member {
  const char* name;
  TypeRef type;
  int width = -1;  // a bit-field when >= 0
  int bytes = 2;   // the size of a bit-field's type
};

// Lays out members; returns the entries as "name:bytes" (fields),
// "pad:N" and "bits:2{...}", and the record's size and alignment.
std::vector<std::string> lay_out(std::vector<Member> members, int pack,
                                 bool is_union, long* size = nullptr,
                                 int* align = nullptr) {
  RecordLayout layout;
  layout.pack = pack;
  layout.is_union = is_union;
  std::vector<std::string> out;
  const auto sink = [&](const RecordItemView& item) {
    if (item.kind == RecordItem::kField)
      out.push_back(std::string(item.name) + ":" + std::to_string(item.type->size));
    else if (item.kind == RecordItem::kPad)
      out.push_back("pad:" + std::to_string(item.bytes));
    else
      out.push_back("bits:" + std::to_string(item.bytes) + "{" +
                    std::string(item.comment) + "}");
  };
  for (const Member& m : members) {
    if (m.width >= 0)
      layout_bit_field(layout, m.name, m.width, m.bytes, sink);
    else
      layout_field(layout, m.name, m.type, sink);
  }
  layout_finish(layout, sink);
  if (size) *size = layout.offsets_known ? layout.size : -1;
  if (align) *align = layout.align;
  return out;
}

TypeRef words(std::initializer_list<const char*> list) {
  TypeWords w;
  for (const char* word : list) add_type_word(w, word);
  std::string error;
  return type_of_words(w, error);
}

using Items = std::vector<std::string>;

// A sink refers to its receiver: made from a named one, never from a
// temporary, which would be gone before the first entry is handed on.
TEST(TypeModel, SinkIsMadeOnlyFromANamedReceiver) {
  const auto receiver = [](const RecordItemView&) {};
  using Receiver = decltype(receiver);
  static_assert(std::is_constructible_v<ItemSink, const Receiver&>);
  static_assert(!std::is_constructible_v<ItemSink, Receiver&&>);
  static_assert(!std::is_constructible_v<ItemSink, const Receiver&&>);
  // A kept entry owns its name and comment, once what they viewed is gone.
  std::vector<RecordItem> kept;
  const auto keep = [&kept](const RecordItemView& item) { kept.emplace_back(item); };
  RecordLayout layout;
  {
    std::string name = "counter";
    layout_field(layout, name, words({"int"}), keep, true);
    name = "changed";
    layout_bit_field(layout, name, 3, 2, keep);
  }
  layout_finish(layout, keep);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].name, "counter");
  EXPECT_EQ(kept[0].type->size, 2);
  EXPECT_EQ(kept[1].comment, "changed: bits 0..2");
}

TEST(TypeModel, SizesOfTheSixteenBitCompiler) {
  struct {
    TypeRef type;
    long size;
    const char* c_name;
  } cases[] = {
      {words({"char"}), 1, "char"},
      {words({"signed", "char"}), 1, "signed char"},
      {words({"unsigned", "char"}), 1, "unsigned char"},
      {words({"short"}), 2, "short"},
      {words({"int"}), 2, "int"},
      {words({"unsigned"}), 2, "unsigned"},
      {words({"long"}), 4, "long"},
      {words({"unsigned", "long"}), 4, "unsigned long"},
      {words({"float"}), 4, "float"},
      {words({"double"}), 8, "double"},
      {words({"long", "double"}), 10, "long double"},
      {enum_type(), 2, "enum"},
      {pointer_type(Distance::kDefault, false, MemoryModel::kSmall), 2, "pointer"},
      {pointer_type(Distance::kFar, false, MemoryModel::kSmall), 4, "far pointer"},
      {table_type("znnp"), 8, "znnp"},
      {table_type("ulong"), 4, "ulong"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.type) << c.c_name;
    EXPECT_EQ(c.type->size, c.size) << c.c_name;
    EXPECT_EQ(c.type->c_name, c.c_name);
    EXPECT_EQ(c.type->align, c.size >= 2 ? 2 : 1) << c.c_name;
  }
  std::string error;
  TypeWords bad;
  add_type_word(bad, "short");
  add_type_word(bad, "long");
  EXPECT_FALSE(type_of_words(bad, error));
  EXPECT_EQ(array_type(words({"int"}), 5, 0)->size, 10);
  EXPECT_EQ(array_type(words({"int"}), -1, 0)->size, -1);
}

// The memory models as the Borland and Microsoft manuals give them: the
// size of a function pointer and of a data pointer that the declarator
// leaves to the model; near and far as written win in every model.
TEST(TypeModel, PointerSizesOfEachMemoryModel) {
  const struct {
    MemoryModel model;
    const char* name;
    long code, data;
  } models[] = {
      {MemoryModel::kTiny, "tiny", 2, 2},       {MemoryModel::kSmall, "small", 2, 2},
      {MemoryModel::kMedium, "medium", 4, 2},   {MemoryModel::kCompact, "compact", 2, 4},
      {MemoryModel::kLarge, "large", 4, 4},     {MemoryModel::kHuge, "huge", 4, 4},
  };
  for (const auto& m : models) {
    EXPECT_STREQ(model_name(m.model), m.name);
    for (bool to_code : {false, true}) {
      const TypeRef d = pointer_type(Distance::kDefault, to_code, m.model);
      EXPECT_EQ(d->size, to_code ? m.code : m.data) << m.name << to_code;
      EXPECT_EQ(d->far, d->size == 4) << m.name;
      EXPECT_EQ(d->to_code, to_code);
      EXPECT_EQ(d->model, m.model);
      EXPECT_EQ(pointer_type(Distance::kNear, to_code, m.model)->size, 2) << m.name;
      EXPECT_EQ(pointer_type(Distance::kFar, to_code, m.model)->size, 4) << m.name;
      EXPECT_EQ(pointer_type(Distance::kFar, to_code, m.model)->align, 2);
    }
  }
}

TEST(TypeModel, ByteAndWordAlignment) {
  const TypeRef c = words({"char"}), i = words({"int"}), l = words({"long"});
  long size;
  int align;
  EXPECT_EQ(lay_out({{"a", c}, {"b", i}, {"d", c}}, 1, false, &size, &align),
            (Items{"a:1", "b:2", "d:1"}));
  EXPECT_EQ(size, 4);
  EXPECT_EQ(align, 1);
  EXPECT_EQ(lay_out({{"a", c}, {"b", i}, {"d", c}}, 2, false, &size, &align),
            (Items{"a:1", "pad:1", "b:2", "d:1", "pad:1"}));
  EXPECT_EQ(size, 6);
  EXPECT_EQ(align, 2);
  // Arrays of char stay byte-aligned; arrays of int do not.
  EXPECT_EQ(lay_out({{"a", c}, {"s", array_type(c, 3, 0)},
                     {"n", array_type(i, 2, 0)}, {"z", l}},
                    2, false, &size),
            (Items{"a:1", "s:3", "n:4", "z:4"}));
  EXPECT_EQ(size, 12);
  // A union is as large as its largest member, rounded to its alignment.
  EXPECT_EQ(lay_out({{"a", array_type(c, 3, 0)}, {"b", i}}, 2, true, &size),
            (Items{"a:3", "b:2", "pad:4"}));
  EXPECT_EQ(size, 4);
  EXPECT_EQ(lay_out({{"a", array_type(c, 3, 0)}, {"b", i}}, 1, true, &size),
            (Items{"a:3", "b:2"}));
  EXPECT_EQ(size, 3);
  // After a member of unknown size nothing more is padded.
  EXPECT_EQ(lay_out({{"u", unknown_type("T")}, {"a", c}, {"b", i}}, 2, false,
                    &size),
            (Items{"u:-1", "a:1", "b:2"}));
  EXPECT_EQ(size, -1);
}

TEST(TypeModel, BitFieldUnits) {
  long size;
  EXPECT_EQ(lay_out({{"a", nullptr, 3}, {"b", nullptr, 13}, {"c", nullptr, 1}},
                    1, false, &size),
            (Items{"bits:2{a: bits 0..2, b: bits 3..15}", "bits:2{c: bit 0}"}));
  EXPECT_EQ(size, 4);
  EXPECT_EQ(lay_out({{"a", nullptr, 1}, {"", nullptr, 0}, {"b", nullptr, 1},
                     {"", nullptr, 2}, {"c", nullptr, 1}},
                    1, false),
            (Items{"bits:2{a: bit 0}", "bits:2{b: bit 0, c: bit 3}"}));
  // A unit is a word: word-aligned under pack 2.
  EXPECT_EQ(lay_out({{"x", words({"char"})}, {"a", nullptr, 1}}, 2, false, &size),
            (Items{"x:1", "pad:1", "bits:2{a: bit 0}"}));
  EXPECT_EQ(size, 4);
  EXPECT_EQ(lay_out({{"x", words({"char"})}, {"a", nullptr, 1}}, 1, false, &size),
            (Items{"x:1", "bits:2{a: bit 0}"}));
  EXPECT_EQ(size, 3);
  // In a union every bit-field has a unit of its own.
  EXPECT_EQ(lay_out({{"a", nullptr, 3}, {"b", nullptr, 5}}, 1, true, &size),
            (Items{"bits:2{a: bits 0..2}", "bits:2{b: bits 0..4}"}));
  EXPECT_EQ(size, 2);
}

// char and long bit-fields fill units of their own size; a unit never
// holds bit-fields of another size, even when they would fit.
TEST(TypeModel, BitFieldUnitsOfTheDeclaredSize) {
  struct {
    std::vector<Member> members;
    int pack;
    Items items;
    long size;
  } cases[] = {
      {{{"a", nullptr, 3, 1}, {"b", nullptr, 5, 1}, {"c", nullptr, 1, 1}},
       1,
       {"bits:1{a: bits 0..2, b: bits 3..7}", "bits:1{c: bit 0}"},
       2},
      {{{"a", nullptr, 1, 1}, {"b", nullptr, 1, 2}, {"c", nullptr, 1, 1}},
       1,
       {"bits:1{a: bit 0}", "bits:2{b: bit 0}", "bits:1{c: bit 0}"},
       4},
      {{{"a", nullptr, 20, 4}, {"b", nullptr, 12, 4}, {"c", nullptr, 1, 4}},
       1,
       {"bits:4{a: bits 0..19, b: bits 20..31}", "bits:4{c: bit 0}"},
       8},
      // Under pack 2 a long unit is word-aligned, a char unit is not.
      {{{"x", words({"char"})}, {"a", nullptr, 1, 1}, {"l", nullptr, 3, 4}},
       2,
       {"x:1", "bits:1{a: bit 0}", "bits:4{l: bits 0..2}"},
       6},
      {{{"x", words({"char"})}, {"l", nullptr, 3, 4}},
       2,
       {"x:1", "pad:1", "bits:4{l: bits 0..2}"},
       6},
      // After a bit-field a zero width aligns the next member, and the
      // record, to its type, whatever the pack (as clang's ms_struct
      // layout has it); after another member it does nothing.
      {{{"a", nullptr, 1, 1}, {"", nullptr, 0, 2}, {"b", nullptr, 1, 1}},
       2,
       {"bits:1{a: bit 0}", "pad:1", "bits:1{b: bit 0}", "pad:1"},
       4},
      {{{"a", nullptr, 1, 1}, {"", nullptr, 0, 2}, {"b", nullptr, 1, 1}},
       1,
       {"bits:1{a: bit 0}", "pad:1", "bits:1{b: bit 0}", "pad:1"},
       4},
      {{{"x", words({"char"})}, {"", nullptr, 0, 2}, {"b", nullptr, 1, 1}},
       2,
       {"x:1", "bits:1{b: bit 0}"},
       2},
      {{{"a", nullptr, 1, 1}, {"", nullptr, 0, 2}},
       2,
       {"bits:1{a: bit 0}", "pad:1"},
       2},
  };
  for (const auto& c : cases) {
    long size;
    EXPECT_EQ(lay_out(c.members, c.pack, false, &size), c.items) << c.items[0];
    EXPECT_EQ(size, c.size) << c.items[0];
  }
}

// Sizes never overflow: they stop at the largest long.
TEST(TypeModel, HugeSizesSaturate) {
  const TypeRef d = words({"double"});
  EXPECT_EQ(array_type(d, 4611686018427387904L, 0)->size, LONG_MAX);
  const TypeRef row = array_type(words({"char"}), 3037000500L, 0);
  EXPECT_EQ(array_type(row, 3037000500L, 0)->size, LONG_MAX);
  long size;
  lay_out({{"a", array_type(d, 4611686018427387904L, 0)}, {"b", d}}, 1, false,
          &size);
  EXPECT_EQ(size, LONG_MAX);
}

// A type's last reference destroys it and the types only it held, which
// are kept for new_type: what new_type hands out again is a Type as made
// by default, whatever the type given up held.
TEST(TypeModel, TypesGivenUpComeBackAsNew) {
  const Type fresh;
  const auto expect_fresh = [&fresh](const Type& t) {
    EXPECT_EQ(t.kind, fresh.kind);
    EXPECT_EQ(t.scalar, fresh.scalar);
    EXPECT_EQ(t.c_name, fresh.c_name);
    EXPECT_EQ(t.bare_name, fresh.bare_name);
    EXPECT_EQ(t.size, fresh.size);
    EXPECT_EQ(t.align, fresh.align);
    EXPECT_EQ(t.bit_field_ok, fresh.bit_field_ok);
    EXPECT_EQ(t.is_integer, fresh.is_integer);
    EXPECT_EQ(t.is_unsigned, fresh.is_unsigned);
    EXPECT_EQ(t.far, fresh.far);
    EXPECT_EQ(t.distance, fresh.distance);
    EXPECT_EQ(t.to_code, fresh.to_code);
    EXPECT_EQ(t.model, fresh.model);
    EXPECT_FALSE(t.element);
    EXPECT_EQ(t.count, fresh.count);
    EXPECT_EQ(t.count_spelling, fresh.count_spelling);
    EXPECT_EQ(t.is_union, fresh.is_union);
    EXPECT_EQ(t.tag, fresh.tag);
    EXPECT_EQ(t.awaits_tag, fresh.awaits_tag);
    EXPECT_TRUE(t.items.empty());
    EXPECT_EQ(t.record_depth, fresh.record_depth);
    EXPECT_TRUE(t.held_warnings.empty());
  };
  for (int round = 0; round < 3; ++round) {
    // A record of every field set otherwise, holding an array of a record
    // only it holds, and an array of a scalar that others hold too.
    const TypeRef shared = array_type(words({"int"}), 3, 0);
    {
      auto inner = new_type();
      inner->kind = TypeKind::kRecord;
      inner->c_name = "struct inner with a name longer than any short one";
      RecordItem item;
      item.name = "deep";
      item.type = shared;
      inner->items.push_back(item);
      auto t = new_type();
      t->kind = TypeKind::kPointer;
      t->scalar = Scalar::kZnnp;
      t->c_name = "a name longer than the room of a short string";
      t->bare_name = true;
      t->size = 77;
      t->align = 2;
      t->bit_field_ok = t->is_integer = t->is_unsigned = t->far = true;
      t->distance = Distance::kFar;
      t->to_code = true;
      t->model = MemoryModel::kHuge;
      t->element = array_type(TypeRef(std::move(inner)), 2, 5);
      t->count = 9;
      t->count_spelling = 4;
      t->is_union = true;
      t->tag = "a tag longer than the room of a short string";
      t->awaits_tag = true;
      t->record_depth = 3;
      RecordItem field;
      field.name = "field";
      field.type = shared;
      t->items.push_back(field);
      t->held_warnings.push_back({1, 2, "held", WarningKind::kAssumed});
      const TypeRef given_up(std::move(t));
    }
    // The types given up are handed out again, each as new, while the
    // one still shared is untouched.
    for (int i = 0; i < 4; ++i) {
      const std::unique_ptr<Type> again = new_type();
      expect_fresh(*again);
    }
    // A record of many members gives its room back when it goes.
    {
      auto big = new_type();
      big->items.resize(100000);
      const TypeRef given_up(std::move(big));
    }
    const std::unique_ptr<Type> after_big = new_type();
    expect_fresh(*after_big);
    EXPECT_LE(after_big->items.capacity(), 64u);
    // The room of a record's items goes to a record, never to a type of
    // another kind, which may live on (an array the parser caches).
    {
      auto record = new_type(true);
      record->items.resize(3);
      const TypeRef given_up(std::move(record));
    }
    // More types than are kept without room: the record is among them.
    std::vector<std::unique_ptr<Type>> others;
    for (int i = 0; i < 80; ++i) {
      others.push_back(new_type());
      expect_fresh(*others.back());
      EXPECT_EQ(others.back()->items.capacity(), 0u);
    }
    others.clear();
    {
      auto record = new_type(true);
      record->items.resize(3);
      const TypeRef given_up(std::move(record));
    }
    const std::unique_ptr<Type> record = new_type(true);
    expect_fresh(*record);
    EXPECT_GE(record->items.capacity(), 3u);
    EXPECT_EQ(shared->count, 3);
    EXPECT_EQ(shared->element->size, 2);
    EXPECT_EQ(shared.use_count(), 1u);
  }
}

// The type words and the table's names are told by length and first byte,
// then compared whole: each is found, and no near miss is (a letter off
// at each place, one more or one less, in upper case).
TEST(TypeModel, TypeWordsAndTableNamesAndTheirNearMisses) {
  const std::vector<std::string> type_words = {
      "int", "char", "long", "void", "short", "float", "signed", "double",
      "unsigned"};
  const std::vector<std::string> table_names = {"int",  "word", "byte", "char",
                                                "ulong", "long", "znnp"};
  const auto near_misses = [](const std::string& w) {
    std::vector<std::string> misses = {w + "s", w.substr(0, w.size() - 1),
                                       w.substr(1)};
    for (size_t i = 0; i < w.size(); ++i) {
      std::string off = w;
      off[i] = char(off[i] == 'z' ? 'a' : off[i] + 1);
      misses.push_back(off);
      std::string upper = w;
      upper[i] = char(upper[i] - 'a' + 'A');
      misses.push_back(upper);
    }
    return misses;
  };
  const auto is_one_of = [](const std::vector<std::string>& words,
                            const std::string& w) {
    return std::find(words.begin(), words.end(), w) != words.end();
  };
  for (size_t i = 0; i < type_words.size(); ++i) {
    SCOPED_TRACE(type_words[i]);
    EXPECT_EQ(type_word_number(type_words[i]), int(i));
    TypeWords words;
    add_type_word(words, type_words[i]);
    std::string error;
    EXPECT_EQ(type_of_word(int(i)), type_of_words(words, error));
    for (const std::string& miss : near_misses(type_words[i])) {
      if (!is_one_of(type_words, miss)) {
        EXPECT_EQ(type_word_number(miss), -1) << miss;
      }
    }
  }
  for (const std::string& name : table_names) {
    SCOPED_TRACE(name);
    const TypeRef t = table_type(name);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->c_name, name);
    for (const std::string& miss : near_misses(name)) {
      if (!is_one_of(table_names, miss)) {
        EXPECT_FALSE(table_type(miss)) << miss;
      }
    }
  }
}

// A size or offset that has stopped at the largest long stays there when
// a word-aligned record rounds it up to even or aligns a member to it.
TEST(TypeModel, HugeSizesSaturateWhenWordAligned) {
  const TypeRef d = words({"double"});
  const TypeRef c = words({"char"});
  const TypeRef huge = array_type(d, 4611686018427387904L, 0);
  for (const bool is_union : {false, true}) {
    long size;
    lay_out({{"a", huge}, {"b", c}}, 2, is_union, &size);
    EXPECT_EQ(size, LONG_MAX) << is_union;
  }
  long size;
  lay_out({{"a", huge}, {"b", c}, {"i", words({"int"})}}, 2, false, &size);
  EXPECT_EQ(size, LONG_MAX);
}

// A reference assigned from itself, or from a reference that the type it
// holds holds, keeps what it is given; one moved from holds nothing.
TEST(TypeRef, AssignmentFromItselfAndFromWhatItHolds) {
  const auto chain = [] {
    return array_type(array_type(words({"long"}), 3, 0), 5, 0);
  };
  TypeRef a = chain();
  TypeRef& same = a;
  a = same;
  ASSERT_TRUE(a);
  EXPECT_EQ(a->count, 5);
  EXPECT_EQ(a.use_count(), 1u);
  a = std::move(same);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->count, 5);
  EXPECT_EQ(a.use_count(), 1u);

  TypeRef b = chain();
  b = b->element;
  ASSERT_TRUE(b);
  EXPECT_EQ(b->count, 3);
  EXPECT_EQ(b->size, 12);
  EXPECT_EQ(b.use_count(), 1u);
  TypeRef c = chain();
  c = std::move(const_cast<TypeRef&>(c->element));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->count, 3);
  EXPECT_EQ(c.use_count(), 1u);

  TypeRef d = chain();
  TypeRef e = std::move(d);
  EXPECT_FALSE(d);
  EXPECT_EQ(d.use_count(), 0u);
  EXPECT_EQ(e.use_count(), 1u);
  d = e;
  EXPECT_EQ(e.use_count(), 2u);
  e = std::move(d);
  EXPECT_FALSE(d);
  EXPECT_EQ(e.use_count(), 1u);
}

}  // namespace
