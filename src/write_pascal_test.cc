// Copyright 2026 The tovimar Authors.

#include "write_pascal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lex_for_tests.h"
#include "preprocess.h"

namespace {

std::string pascal_of(const std::string& text) {
  const std::vector<Token> tokens = tokens_of(text);
  Expr expr;
  std::string error;
  if (!parse_expression(tokens, expr, error)) return "error: " + error;
  std::string out;
  PascalShape shape;
  if (!write_pascal_expression(expr, tokens, [](const Macro&) { return ""; },
                               out, shape))
    return "unknown";
  return out + (shape == PascalShape::kNumber ? " #" :
                shape == PascalShape::kName ? " @" : "");
}

TEST(WritePascal, CountExpressions) {
  struct {
    const char* c;
    const char* pascal;
  } cases[] = {
      {"36", "36 #"},
      {"0x20", "32 #"},
      {"N", "N @"},
      {"N+1", "N+1"},
      {"N + 1", "N + 1"},
      {"A/B%C", "A div B mod C"},
      {"A<<B>>C", "A shl B shr C"},
      {"A&B|C^D", "A and B or (C xor D)"},
      {"A|B&C", "A or B and C"},
      {"A&(B|C)", "A and (B or C)"},
      {"A<<B+C", "A shl (B+C)"},
      {"A+B<<C", "(A+B) shl C"},
      {"A|B^C", "A or (B xor C)"},
      {"A-(B-C)", "A-(B-C)"},
      {"A*-B", "A*(-B)"},
      {"~A+1", "not A+1"},
      {"- -A", "- (-A)"},
      {"N < 3 ? 1 : 2", "unknown"},
      {"2 < 3 ? 1 : 2", "1 #"},
      {"N + (2 > 1)", "N + (1)"},
      // Pascal computes whole numbers: where C wraps, C's value is written.
      {"N + (~0u >> 10)", "N + (65535 shr 10)"},
      {"N + ~0u", "N + 65535"},
      {"N + ~5", "N + not 5"},
      {"N + (0u - 1)", "N + (65535)"},
      {"N + (-16 >> 2)", "N + (-4)"},
      {"N + (16 >> 2)", "N + (16 shr 2)"},
      {"N + -1 / 2u", "N + 32767"},
      {"N * (200 * 200)", "N * (-25536)"},
  };
  for (const auto& c : cases) EXPECT_EQ(pascal_of(c.c), c.pascal) << c.c;
}

// The type of `words`, such as {"unsigned", "char"}.
TypeRef type_of(std::initializer_list<const char*> words) {
  TypeWords counted;
  for (const char* w : words) add_type_word(counted, w);
  std::string error;
  return type_of_words(counted, error);
}

// The field line of `item`, written both into a string and straight into
// a unit's text, which must agree.
std::string field_line(const PascalNames& pascal, const RecordItem& item,
                       int depth, int variant) {
  std::string through_string;
  pascal.write_item(item, depth, variant, through_string);
  PascalText text;
  text += "x";  // not at the start of its storage
  pascal.write_item(item, depth, variant, text);
  EXPECT_EQ(text.view(), "x" + through_string);
  return through_string;
}

// The C types' Pascal names and sizes are judged by clang and Free Pascal
// (tests/type_sizes_test.cc); here, what has no name of the table.
TEST(WritePascal, NamesOutsideTheTypeTable) {
  EXPECT_EQ(pascal_type_name(*unknown_type("FOO")), "FOO");
  EXPECT_EQ(pascal_type_name(*function_type()), "");
  EXPECT_FALSE(is_pascal_type_name("foo"));
  EXPECT_FALSE(is_pascal_type_name(""));
  for (const char* name : {"integer", "word", "longint", "znnp"})
    EXPECT_TRUE(is_pascal_type_name(name)) << name;
}

TEST(WritePascal, ReservedWordsIgnoreCase) {
  for (const char* word : {"and", "asm", "array", "begin", "implementation",
                           "Type", "END", "xor", "shl", "string"})
    EXPECT_TRUE(is_pascal_reserved_word(word)) << word;
  for (const char* word : {"port", "types", "integer", "word", "a", "",
                           "implementations", "_type", "ends"})
    EXPECT_FALSE(is_pascal_reserved_word(word)) << word;
}

// The name that the field line of a member `name` of C starts with.
std::string written_name(const PascalNames& pascal, const std::string& name) {
  RecordItem item;
  item.type = type_of({"int"});
  item.name = name;
  item.named_in_c = true;
  const std::string out = field_line(pascal, item, 1, -1);
  return out.substr(1, out.find(' ') - 1);
}

// Whether a member is renamed is decided when it is declared, with its
// note; its field line and every later one of the same name follow that
// decision, in the dialect it is written for, and a name that merely
// looks like a renamed one, of its length and first letter, is not
// renamed.
TEST(WritePascal, MembersRenamedAsDeclared) {
  const struct {
    const char* name;
    bool turbo, portable;  // renamed in each dialect
  } cases[] = {
      {"type", true, true},     {"Type", true, true},
      {"tape", false, false},   {"typed", false, false},
      {"END", true, true},      {"emd", false, false},
      {"class", false, true},   {"Class", false, true},
      {"clash", false, false},  {"implementation", true, true},
      {"_pad1", true, true},    {"__Bits12", true, true},
      {"_pad", false, false},   {"_pads", false, false},
      {"x", false, false},      {"port_1", false, false},
  };
  for (PascalDialect dialect : {PascalDialect::kTurbo, PascalDialect::kPortable}) {
    const bool portable = dialect == PascalDialect::kPortable;
    std::istringstream header("");
    Preprocessor pp(*header.rdbuf(), nullptr, nullptr);
    std::vector<std::string> notes;
    PascalNames pascal(pp, nullptr,
                       [&notes](uint32_t, long, std::string_view text, WarningKind,
                                bool) { notes.emplace_back(text); });
    pascal.dialect = dialect;
    size_t renamed = 0;
    for (const auto& c : cases) {
      pascal.member_declared(Token{}, c.name);
      renamed += portable ? c.portable : c.turbo;
    }
    EXPECT_EQ(notes.size(), renamed);
    for (const auto& c : cases) {
      const bool want = portable ? c.portable : c.turbo;
      EXPECT_EQ(written_name(pascal, c.name),
                (want ? "_" : "") + std::string(c.name))
          << c.name << (portable ? " portable" : " turbo");
    }
    // A word of a portable unit only, declared for a Turbo Pascal unit, is
    // still renamed when the unit is written portable.
    if (!portable) {
      pascal.dialect = PascalDialect::kPortable;
      EXPECT_EQ(written_name(pascal, "class"), "_class");
    }
  }
}

TEST(WritePascal, OnlyMembersNamedInCAreRenamed) {
  std::istringstream header("");
  Preprocessor pp(*header.rdbuf(), nullptr, nullptr);
  PascalNames pascal(pp, nullptr, [](uint32_t, long, std::string_view, WarningKind, bool) {});
  pascal.member_declared(Token{}, "_union1");
  RecordItem anonymous;
  anonymous.name = "_union1";
  anonymous.type = type_of({"int"});
  EXPECT_EQ(field_line(pascal, anonymous, 1, -1),
            "\t_union1              : integer;\r\n");
}

TEST(PascalNames, FillerNames) {
  for (const char* name : {"_pad1", "_bits2", "__PAD10", "_Bits7", "_union1",
                           "__struct12"})
    EXPECT_TRUE(is_filler_name(name)) << name;
  for (const char* name : {"pad1", "_pad", "_padx", "_bits", "_pads1", "x_pad1",
                           "_union", "union1"})
    EXPECT_FALSE(is_filler_name(name)) << name;
  // The names the unit gives the entries C leaves unnamed are of that form.
  RecordItem pad, bits, unnamed;
  pad.kind = RecordItem::kPad;
  pad.ordinal = 3;
  bits.kind = RecordItem::kBits;
  bits.ordinal = 12;
  RecordLayout layout;
  layout.is_union = true;
  unnamed.type = record_type(layout, {}, "union");
  unnamed.ordinal = 1;
  EXPECT_EQ(filler_name(pad), "_pad3");
  EXPECT_EQ(filler_name(bits), "_bits12");
  EXPECT_EQ(filler_name(unnamed), "_union1");
  for (const RecordItem* item : {&pad, &bits, &unnamed})
    EXPECT_TRUE(is_filler_name(filler_name(*item))) << filler_name(*item);
  RecordItem named;
  named.name = "x";
  named.named_in_c = true;
  EXPECT_EQ(filler_name(named), "");
}

}  // namespace

// A field line is put together from many pieces: dimensions enough to
// take more pieces and more numbers than are gathered at once, each
// bound still its own.
TEST(WritePascal, FieldLineOfManyDimensions) {
  std::istringstream header("");
  Preprocessor pp(*header.rdbuf(), nullptr, nullptr);
  PascalNames pascal(pp, nullptr, [](uint32_t, long, std::string_view, WarningKind, bool) {});
  TypeRef type = type_of({"char"});
  std::string want = "char";
  for (long count = 1; count <= 200; ++count) {
    type = array_type(type, count, 0);
    want = "array [0.." + std::to_string(count - 1) + "] of " + want;
  }
  // Written with and without a '_' before the name and as a variant, so
  // that the pieces fall differently against the gathering.
  RecordItem item;
  item.type = type;
  item.name = "grid";
  item.named_in_c = true;
  std::string out = "before ";
  pascal.write_item(item, 2, -1, out);
  EXPECT_EQ(out, "before \t\tgrid                 : " + want + ";\r\n");
  item.name = "type";  // a reserved word
  pascal.member_declared(Token{}, item.name);
  EXPECT_EQ(field_line(pascal, item, 2, -1),
            "\t\t_type                : " + want + ";\r\n");
  EXPECT_EQ(field_line(pascal, item, 1, 3),
            "\t3: (_type                : " + want + ");\r\n");
}

// Nested deeper than the tabs copied at once, and a name longer than the
// room a line's head is put together in: each written whole.
TEST(WritePascal, FieldLineOfDeepNestingAndLongName) {
  std::istringstream header("");
  Preprocessor pp(*header.rdbuf(), nullptr, nullptr);
  PascalNames pascal(pp, nullptr, [](uint32_t, long, std::string_view, WarningKind, bool) {});
  RecordItem item;
  item.type = type_of({"unsigned", "char"});
  item.named_in_c = true;
  for (const size_t length : {size_t(1), size_t(19), size_t(20), size_t(1000),
                              size_t(5000)}) {
    for (const int depth : {1, 16, 17, 40}) {
      item.name = std::string(length, 'n');
      const std::string padding(length < 20 ? 20 - length : 0, ' ');
      EXPECT_EQ(field_line(pascal, item, depth, 7),
                std::string(size_t(depth), '\t') + "7: (" + item.name +
                    padding + " : byte);\r\n")
          << length << " " << depth;
    }
  }
}

// A field line of arrays is put in one room when it fits: around the
// most that does, with the dimensions, a variant's number and a type
// whose name is no scalar's, each line is whole and the same either way.
TEST(WritePascal, FieldLinesAroundTheRoomOfOneLine) {
  std::istringstream header("");
  Preprocessor pp(*header.rdbuf(), nullptr, nullptr);
  PascalNames pascal(pp, nullptr, [](uint32_t, long, std::string_view, WarningKind, bool) {});
  RecordItem item;
  item.named_in_c = true;
  for (const char* element : {"char", "long long"}) {
    TypeRef type = std::string(element) == "char" ? type_of({"char"})
                                                  : type_of({"long", "long"});
    std::string want = element == std::string("char") ? "char"
                                                      : "array [0..7] of byte";
    for (long count : {1L, 30000L, 9L}) {
      type = array_type(type, count, 0);
      want = "array [0.." + std::to_string(count - 1) + "] of " + want;
      for (size_t length = 850; length <= 1010; length += 8) {
        item.type = type;
        item.name = std::string(length, 'n');
        for (const int depth : {1, 16}) {
          const std::string tabs(size_t(depth), '\t');
          EXPECT_EQ(field_line(pascal, item, depth, -1),
                    tabs + item.name + " : " + want + ";\r\n")
              << length;
          EXPECT_EQ(field_line(pascal, item, depth, 12),
                    tabs + "12: (" + item.name + " : " + want + ");\r\n")
              << length;
        }
      }
    }
  }
}

// The commonest lines, a scalar, a pointer or an array of one of up to
// 100 elements under a name of up to 32 bytes, are put another way than
// the rest: each written alike on either side of those limits.
TEST(WritePascal, CommonFieldLinesAtTheirLimits) {
  std::istringstream header("");
  Preprocessor pp(*header.rdbuf(), nullptr, nullptr);
  PascalNames pascal(pp, nullptr, [](uint32_t, long, std::string_view, WarningKind, bool) {});
  const struct {
    TypeRef element;
    const char* written;
  } kElements[] = {
      {type_of({"unsigned"}), "word"},
      {pointer_type(Distance::kFar, false, MemoryModel::kSmall), "longint"},
  };
  RecordItem item;
  item.named_in_c = true;
  for (const auto& element : kElements)
    for (const long count : {0L, 1L, 10L, 11L, 99L, 100L, 101L, 1000L})
      for (const size_t length : {1, 19, 20, 21, 32, 33}) {
        item.type = count == 0 ? element.element
                               : array_type(element.element, count, 0);
        item.name.clear();
        for (size_t i = 0; i < length; ++i) item.name += char('a' + i % 26);
        const std::string type =
            count == 0 ? element.written
                       : "array [0.." + std::to_string(count - 1) + "] of " +
                             element.written;
        const std::string padded =
            item.name + std::string(length < 20 ? 20 - length : 0, ' ');
        for (const int depth : {1, 16, 17})
          EXPECT_EQ(field_line(pascal, item, depth, -1),
                    std::string(size_t(depth), '\t') + padded + " : " + type +
                        ";\r\n")
              << count << " " << length << " " << depth;
      }
  // The members of a union, variants numbered past 9 and past 99, in a
  // record at the depths around the tabs copied at once.
  auto variants = std::make_unique<Type>();
  variants->kind = TypeKind::kRecord;
  variants->is_union = true;
  std::string lines;
  for (int i = 0; i < 102; ++i) {
    RecordItem member;
    member.name = "m" + std::to_string(i);
    member.named_in_c = true;
    member.type = array_type(type_of({"char"}), i % 3 + 1, 0);
    variants->items.push_back(member);
    lines += "\t\t" + std::to_string(i) + ": (" + member.name +
             std::string(20 - member.name.size(), ' ') + " : array [0.." +
             std::to_string(i % 3) + "] of char);\r\n";
  }
  item.name = "u";
  item.type = TypeRef(std::move(variants));
  EXPECT_EQ(field_line(pascal, item, 1, -1),
            "\tu                    : record case integer of\r\n" + lines +
                "\tend;\r\n");
  // Deeper, the lines put straight into a unit's text are checked against
  // those gathered for a string, which are put the common way.
  for (const int depth : {15, 16, 17})
    EXPECT_NE(field_line(pascal, item, depth, -1)
                  .find(std::string(size_t(depth) + 1, '\t') + "101: (m101 "),
              std::string::npos)
        << depth;
}

// A record nested in a field, holding a union, a bit-field unit and
// padding, spelled for each dialect.
TEST(WritePascal, NestedRecordsInEachDialect) {
  const auto field = [](const std::string& name, TypeRef type) {
    RecordItem item;
    item.name = name;
    item.named_in_c = true;
    item.type = std::move(type);
    return item;
  };
  auto variants = std::make_unique<Type>();
  variants->kind = TypeKind::kRecord;
  variants->is_union = true;
  variants->items = {field("w", type_of({"int"})),
                     field("b", array_type(type_of({"char"}), 2, 0))};
  RecordItem bits;
  bits.kind = RecordItem::kBits;
  bits.ordinal = 1;
  bits.bytes = 2;
  bits.comment = "flags: 3";
  RecordItem pad;
  pad.kind = RecordItem::kPad;
  pad.name = "_pad1";
  pad.bytes = 3;
  auto outer = std::make_unique<Type>();
  outer->kind = TypeKind::kRecord;
  outer->items = {field("v", std::move(variants)), bits, pad};
  const RecordItem item = field("state", std::move(outer));

  const struct {
    PascalDialect dialect;
    const char* record;
    const char* integer;
    const char* character;
  } dialects[] = {{PascalDialect::kTurbo, "record", "integer", "char"},
                  {PascalDialect::kPortable, "packed record", "smallint",
                   "ansichar"}};
  for (const auto& d : dialects) {
    std::istringstream header("");
    Preprocessor pp(*header.rdbuf(), nullptr, nullptr);
    PascalNames pascal(pp, nullptr,
                       [](uint32_t, long, std::string_view, WarningKind, bool) {});
    pascal.dialect = d.dialect;
    const std::string record = d.record;
    EXPECT_EQ(field_line(pascal, item, 1, -1),
              "\tstate                : " + record + "\r\n"
              "\t\tv                    : " + record + " case integer of\r\n"
              "\t\t\t0: (w                    : " + d.integer + ");\r\n"
              "\t\t\t1: (b                    : array [0..1] of " +
                  d.character + ");\r\n"
              "\t\tend;\r\n"
              "\t\t_bits1               : word; { flags: 3 }\r\n"
              "\t\t_pad1                : array [0..2] of byte;\r\n"
              "\tend;\r\n")
        << record;
  }
}

// The comment of a bit-field unit, short or longer than the room a line
// is put together in, as a variant too.
TEST(WritePascal, BitFieldUnitComments) {
  std::istringstream header("");
  Preprocessor pp(*header.rdbuf(), nullptr, nullptr);
  PascalNames pascal(pp, nullptr,
                     [](uint32_t, long, std::string_view, WarningKind, bool) {});
  RecordItem bits;
  bits.kind = RecordItem::kBits;
  bits.ordinal = 3;
  bits.bytes = 4;
  for (const size_t length : {size_t(0), size_t(12), size_t(3000)}) {
    bits.comment = std::string(length, 'c');
    const std::string comment = length ? "; { " + bits.comment + " }" : ";";
    EXPECT_EQ(field_line(pascal, bits, 1, -1),
              "\t_bits3               : longint" + comment + "\r\n");
    EXPECT_EQ(field_line(pascal, bits, 2, 1),
              "\t\t1: (_bits3               : longint)" + comment + "\r\n");
  }
}

namespace {

// Expands every macro to the number 3.
class ExpandsToThree : public MacroSource {
 public:
  void expand_body(const Macro&, std::vector<Token>& out) override {
    out = tokens_of(text_);
  }

 private:
  const std::string text_ = "3";
};

// Whether a count that is the whole expansion of the macro `name` (of
// value 3) is written as the macro's constant, not as its value.
bool count_names_constant(PascalNames& pascal, std::deque<Macro>& macros,
                          const std::string& name) {
  Macro& m = macros.emplace_back();
  m.name = name;
  const std::string text = "3";
  std::vector<Token> tokens = tokens_of(text);
  tokens[0].macro = &m;
  tokens[0].instance = 1;
  Expr expr;
  std::string error;
  EXPECT_TRUE(parse_expression(tokens, expr, error)) << error;
  uint32_t spelling = 0;
  EXPECT_TRUE(pascal.array_count(expr, tokens, Token{}, "other", 3, spelling));
  return spelling != 0;
}

}  // namespace

// A member's name is read in whole words where it can be, with the bytes
// past the last word read by loads that end at its last byte: each name
// here ends where its storage ends, so that the sanitizer sees any read
// past it. Its field line must hold it whole, and a macro named like it,
// in any case, must be written out where a count names it.
TEST(WritePascal, NamesOfEveryLengthEndingTheirStorage) {
  constexpr char kLetters[] = "qWzXkJv0_";
  const TypeRef type = type_of({"char"});
  for (size_t n = 1; n <= 40; ++n) {
    std::string spelled;
    for (size_t i = 0; i < n; ++i) spelled += kLetters[i % (sizeof kLetters - 1)];
    const std::unique_ptr<char[]> storage(new char[n]);
    std::memcpy(storage.get(), spelled.data(), n);
    const std::string_view name(storage.get(), n);

    ExpandsToThree expansions;
    std::deque<Macro> macros;
    PascalNames pascal(expansions, nullptr,
                       [](uint32_t, long, std::string_view, WarningKind, bool) {});
    pascal.member_declared(Token{}, name);

    RecordItemView item;
    item.name = name;
    item.named_in_c = true;
    item.type = type.get();
    const std::string want =
        "\t" + spelled + std::string(n < 20 ? 20 - n : 0, ' ') + " : char;\r\n";
    PascalText text;
    pascal.write_item(item, 1, -1, text);
    EXPECT_EQ(text.view(), want) << n;
    std::string through_string;
    pascal.write_item(item, 1, -1, through_string);
    EXPECT_EQ(through_string, want) << n;

    std::string other_case = spelled;
    for (char& c : other_case)
      if (std::isalpha(static_cast<unsigned char>(c))) c ^= 0x20;
    EXPECT_FALSE(count_names_constant(pascal, macros, other_case)) << n;
    EXPECT_FALSE(count_names_constant(pascal, macros, spelled)) << n;
    // A macro named like no field keeps its constant.
    EXPECT_TRUE(count_names_constant(pascal, macros, "Unrelated")) << n;
  }
}

// Pointers, padding and bit-field units, each as a field of a record and
// as a variant, numbered past one digit, in both dialects: a pointer is
// written as its bytes' integer, padding as bytes, a unit as the type of
// its size.
TEST(WritePascal, PointerPaddingAndUnitLines) {
  RecordItem near_pointer;
  near_pointer.name = "next";
  near_pointer.named_in_c = true;
  near_pointer.type = pointer_type(Distance::kNear, false, MemoryModel::kLarge);
  RecordItem far_pointers = near_pointer;
  far_pointers.name = "handlers";
  far_pointers.type = array_type(
      pointer_type(Distance::kDefault, true, MemoryModel::kMedium), 4, 0);
  RecordItem pad;
  pad.kind = RecordItem::kPad;
  pad.ordinal = 12;
  pad.bytes = 1;
  RecordItem pads = pad;
  pads.ordinal = 7;
  pads.bytes = 300;
  RecordItem unit;
  unit.kind = RecordItem::kBits;
  unit.ordinal = 10;
  unit.bytes = 1;
  unit.comment = "ready: 1, mode: 3";
  const struct {
    const RecordItem& item;
    const char* line;  // its line at depth 1, name and type
  } cases[] = {
      {near_pointer, "next                 : word"},
      {far_pointers, "handlers             : array [0..3] of longint"},
      {pad, "_pad12               : byte"},
      {pads, "_pad7                : array [0..299] of byte"},
      {unit, "_bits10              : byte"},
  };
  for (const PascalDialect dialect :
       {PascalDialect::kTurbo, PascalDialect::kPortable}) {
    std::istringstream header("");
    Preprocessor pp(*header.rdbuf(), nullptr, nullptr);
    PascalNames pascal(pp, nullptr,
                       [](uint32_t, long, std::string_view, WarningKind, bool) {});
    pascal.dialect = dialect;
    for (const auto& c : cases) {
      const std::string end =
          c.item.comment.empty() ? "" : " { " + c.item.comment + " }";
      EXPECT_EQ(field_line(pascal, c.item, 1, -1),
                "\t" + std::string(c.line) + ";" + end + "\r\n");
      EXPECT_EQ(field_line(pascal, c.item, 3, 11),
                "\t\t\t11: (" + std::string(c.line) + ");" + end + "\r\n");
    }
  }
}
