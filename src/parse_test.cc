// Copyright 2026 The tovimar Authors.
// The declaration reader over headers held in memory: what it yields for
// struct _cfg, item by item, and what it warns of.

#include "parse.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "test_text.h"
#include "write_pascal.h"

namespace {

// A C type as a short text: "int", "char[36]", "far pointer",
// "struct in{a int @0, b char @2}"; "?" before a type of unknown size.
std::string c_type(const Type& t);

// One laid-out entry: "NAME TYPE size SIZE @OFFSET". A field is named as C
// names it, or as the layout names one C leaves unnamed; a bit-field unit
// shows its bit-fields in braces.
std::string item_text(const RecordItem& item) {
  const std::string name = item.name.empty() ? filler_name(item) : item.name;
  switch (item.kind) {
    case RecordItem::kPad:
      return name + " pad " + std::to_string(item.bytes) + " @" +
             std::to_string(item.offset);
    case RecordItem::kBits:
      return name + " bits " + std::to_string(item.bytes) + " @" +
             std::to_string(item.offset) + " {" + item.comment + "}";
    case RecordItem::kField:
      break;
  }
  return name + " " +
         c_type(*item.type) + " size " + std::to_string(item.type->size) +
         " @" + std::to_string(item.offset);
}

std::string c_type(const Type& t) {
  switch (t.kind) {
    case TypeKind::kArray: {
      // The dimensions in the order C writes them, outermost first.
      std::string dimensions;
      const Type* e = &t;
      for (; e->kind == TypeKind::kArray; e = e->element.get())
        dimensions += "[" + std::to_string(e->count) + "]";
      return c_type(*e) + dimensions;
    }
    case TypeKind::kRecord: {
      std::string s = t.c_name + "{";
      for (const RecordItem& item : t.items) {
        if (s.back() != '{') s += ", ";
        // Nested items without their sizes: the record's own size says it.
        std::string text = item_text(item);
        const size_t size = text.find(" size ");
        if (size != std::string::npos && item.kind == RecordItem::kField)
          text.erase(size, text.rfind(" @") - size);
        s += text;
      }
      return s + "}";
    }
    case TypeKind::kUnknown:
      return "?" + t.c_name;
    default:
      return t.c_name;
  }
}

// What the reader made of a header: the entries of struct _cfg, its size,
// and the warnings as "LINE: text" ("FILE:LINE: text" for an include).
struct Parsed {
  bool head_found = false;
  bool closed = false;
  std::vector<std::string> items;
  long size = -1;  // -1 when the offsets are not known
  std::vector<std::string> warnings;
};

// Without `with_pascal` the parser reads alone, told to no listener.
Parsed parse(const std::string& header,
             const std::map<std::string, std::string>& includes = {},
             bool with_pascal = true) {
  Parsed parsed;
  std::istringstream in(header);
  const IncludeOpener open = includes_from_memory(includes);
  Preprocessor pp(*in.rdbuf(), open, [&parsed](const Warning& w) {
    parsed.warnings.push_back(warning_line(w));
  });
  DeclParser parser(pp);
  // The Pascal side, told of names and counts, warns as the parser does.
  PascalNames pascal(pp, &parser.sizeof_type(),
                     [&pp](uint32_t file, long line, std::string_view text,
                           WarningKind kind, bool always) {
                       pp.diagnostics().add(file, line, text, kind,
                                            always ? Concern::kUnit
                                                   : Concern::kCode);
                     });
  if (with_pascal) parser.listener = &pascal;
  parsed.head_found = parser.find_head();
  if (!parsed.head_found) return parsed;
  RecordLayout layout;
  const auto keep = [&parsed](const RecordItemView& item) {
    parsed.items.push_back(item_text(RecordItem(item)));
  };
  parsed.closed = parser.parse_head_body(layout, keep);
  if (layout.offsets_known) parsed.size = layout.size;
  return parsed;
}

// A case of a table: a header, the entries the reader yields, and the
// warnings, each given by its line and a part of its text.
struct Case {
  std::string header;
  std::vector<std::string> items;
  std::vector<std::string> warnings = {};  // "LINE: part of the text"
};

// Checks one case: the entries exactly, each warning by line and part.
void expect_case(const Case& c) {
  SCOPED_TRACE(c.header);
  const Parsed p = parse(c.header);
  ASSERT_TRUE(p.head_found);
  EXPECT_EQ(p.items, c.items);
  ASSERT_EQ(p.warnings.size(), c.warnings.size())
      << ::testing::PrintToString(p.warnings);
  for (size_t i = 0; i < c.warnings.size(); ++i) {
    const std::string& want = c.warnings[i];
    const std::string line = want.substr(0, want.find(": ") + 2);
    const std::string part = want.substr(line.size());
    EXPECT_EQ(p.warnings[i].compare(0, line.size(), line), 0)
        << p.warnings[i];
    EXPECT_NE(p.warnings[i].find(part), std::string::npos) << p.warnings[i];
  }
}

TEST(ParseDeclarators, FormsOfTheDeclarator) {
  const Case cases[] = {
      {cfg_struct("int port;"), {"port int size 2 @0"}},
      {cfg_struct("char name[36];"), {"name char[36] size 36 @0"}},
      {cfg_struct("int grid[2][3];"), {"grid int[2][3] size 12 @0"}},
      {cfg_struct("char *p;"), {"p pointer size 2 @0"},
       {"2: member 'p' is a pointer: written as word"}},
      {cfg_struct("char far *p;"), {"p far pointer size 4 @0"},
       {"2: member 'p' is a far pointer"}},
      {cfg_struct("char far * near *pp;"), {"pp pointer size 2 @0"},
       {"2: member 'pp' is a pointer"}},
      {cfg_struct("int *a[4];"), {"a pointer[4] size 8 @0"},
       {"2: member 'a' is a pointer"}},
      {cfg_struct("int (*a)[4];"), {"a pointer size 2 @0"},
       {"2: member 'a' is a pointer"}},
      {cfg_struct("int (*handler)(int code, char far *text);"),
       {"handler pointer size 2 @0"},
       {"2: member 'handler' is a pointer"}},
      {cfg_struct("long (far *table[3])(void);"),
       {"table far pointer[3] size 12 @0"},
       {"2: member 'table' is a far pointer"}},
      {cfg_struct("int (count);\nchar ((x))[2];"),
       {"count int size 2 @0", "x char[2] size 2 @2"}},
      {cfg_struct("int a, b[2], c;"),
       {"a int size 2 @0", "b int[2] size 4 @2", "c int size 2 @6"}},
      {cfg_struct("int f(void);\nint g;"),
       {"g int size 2 @0"},
       {"2: member 'f' is a function, which a structure cannot hold"}},
  };
  for (const Case& c : cases) expect_case(c);
}

// A name is copied by loads of fixed sizes that overlap: every length,
// each byte of it distinct, read from a buffer that ends where the name
// does (the sanitizer build sees a load past it), and lengths that move
// the copy from its own room to the heap and back.
TEST(ParseDeclarators, NamesOfEveryLengthAreCopiedWhole) {
  NameCopy copy;
  for (size_t n = 0; n <= 2 * NameCopy::kRoom + 3; ++n) {
    std::unique_ptr<char[]> text(new char[n ? n : 1]);
    for (size_t i = 0; i < n; ++i) text[i] = char('!' + i);
    const std::string want(text.get(), n);
    copy.assign(std::string_view(text.get(), n));
    EXPECT_EQ(copy.view(), want) << n;
    copy.assign("x");
    EXPECT_EQ(copy.view(), "x");
  }
  // As the reader takes them: members and their names in a list, long
  // and short in turn.
  std::string members, longest(NameCopy::kRoom + 9, 'q');
  std::vector<std::string> items;
  long offset = 0;
  for (size_t n = 1; n <= NameCopy::kRoom + 9; ++n) {
    const std::string name = longest.substr(0, n - 1) + "z";
    members += "char " + name + ", b" + std::to_string(n) + ";\n";
    items.push_back(name + " char size 1 @" + std::to_string(offset++));
    items.push_back("b" + std::to_string(n) + " char size 1 @" +
                    std::to_string(offset++));
  }
  expect_case({cfg_struct(members), items});
}

// The array types are cached by element, count and spelling: more types
// than the cache holds, met again in another order after they were pushed
// out, each with its own count and element.
TEST(ParseDeclarators, ArrayTypesMetAgainKeepTheirCounts) {
  std::string members;
  std::vector<std::string> items;
  long offset = 0;
  const auto add = [&](int i, int count) {
    const bool wide = i % 2 != 0;
    const std::string name = "m" + std::to_string(i);
    members += std::string(wide ? "int " : "char ") + name + "[" +
               std::to_string(count) + "];\n";
    const long size = count * (wide ? 2 : 1);
    items.push_back(name + (wide ? " int[" : " char[") +
                    std::to_string(count) + "] size " + std::to_string(size) +
                    " @" + std::to_string(offset));
    offset += size;
  };
  const int kTypes = 6000;  // more than the cache's entries
  for (int i = 0; i < kTypes; ++i) add(i, 1 + i / 2);
  for (int i = 0; i < kTypes; ++i) add(kTypes + i, 1 + (kTypes - 1 - i) / 2);
  const Parsed p = parse(cfg_struct(members));
  ASSERT_TRUE(p.head_found);
  EXPECT_EQ(p.items, items);
}

TEST(ParseDeclarators, ArrayCountsAreConstantExpressions) {
  const Case cases[] = {
      {cfg_struct("char s[2*3+1];"), {"s char[7] size 7 @0"}},
      {"#define N 10\n" + cfg_struct("char s[N+1];"),
       {"s char[11] size 11 @0"}},
      {cfg_struct("int s[sizeof(long) * 2];"), {"s int[8] size 16 @0"}},
      {"typedef struct { char a[3]; } trio;\n" +
           cfg_struct("char s[sizeof(trio)];"),
       {"s char[3] size 3 @0"}},
      {cfg_struct("char s[0x10];"), {"s char[16] size 16 @0"}},
      {cfg_struct("char s[0];\nint n;"), {"n int size 2 @0"},
       {"2: member 's' has a zero array count; nothing written"}},
      {cfg_struct("char s[];\nint n;"), {"n int size 2 @0"},
       {"2: member 's' has an empty array count; nothing written"}},
      {cfg_struct("char s[1-2];"), {},
       {"2: member 's' has a negative array count"}},
      {cfg_struct("char s[2 +];"), {},
       {"2: member 's': array count '2 +' is not a C constant expression"}},
      {cfg_struct("char s[40000];"), {"s char[40000] size 40000 @0"}},
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(ParseSpecifiers, TypeWordsTypedefsAndTags) {
  const Case cases[] = {
      {cfg_struct("unsigned long total;\nshort int s;\nsigned char c;"),
       {"total unsigned long size 4 @0", "s short size 2 @4",
        "c signed char size 1 @6"}},
      {cfg_struct("long double x;\ndouble y;\nfloat z;"),
       {"x long double size 10 @0", "y double size 8 @10",
        "z float size 4 @18"}},
      {cfg_struct("word zone;\nbyte b;\nulong u;\nznnp aka;"),
       {"zone word size 2 @0", "b byte size 1 @2", "u ulong size 4 @3",
        "aka znnp size 8 @7"}},
      {"typedef unsigned short u16;\ntypedef u16 port_t[2];\n" +
           cfg_struct("port_t ports;"),
       {"ports unsigned short[2] size 4 @0"}},
      {"enum mode { off, on };\n" + cfg_struct("enum mode m;\nenum { a } n;"),
       {"m enum size 2 @0", "n enum size 2 @2"}},
      {cfg_struct("const volatile int x;\nstatic char c;"),
       {"x int size 2 @0", "c char size 1 @2"}},
      {cfg_struct("short char x;\nint y;"), {"y int size 2 @0"},
       {"2: member declaration: char with other type words; nothing written"}},
      {cfg_struct("int long long_x;\nlong int y;"),
       {"long_x long size 4 @0", "y long size 4 @4"}},
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(ParseSpecifiers, TagsCompletedOnceDefined) {
  const Case cases[] = {
      // A typedef of a tag not yet defined takes the definition that
      // follows it, arrays of it too.
      {"typedef struct node node_t;\ntypedef node_t pair[2];\n"
       "struct node { int a; char b; };\n" +
           cfg_struct("node_t n;\npair p;"),
       {"n struct node{a int @0, b char @2} size 3 @0",
        "p struct node{a int @0, b char @2}[2] size 6 @3"}},
      // A pointer to it needs no definition.
      {"struct later;\n" + cfg_struct("struct later *p;"),
       {"p pointer size 2 @0"},
       {"3: member 'p' is a pointer"}},
      // Never defined: its size is not known, and the layout stops.
      {cfg_struct("struct missing m;\nint after;"),
       {"after int size 2 @-1"},
       {"2: member 'm': 'struct missing' is not defined before it"}},
  };
  for (const Case& c : cases) expect_case(c);
  const Parsed lost = parse(cfg_struct("struct missing m;\nint after;"));
  EXPECT_EQ(lost.size, -1);
}

TEST(ParseRecords, NestedAndAnonymousRecords) {
  const Case cases[] = {
      {cfg_struct("struct in { int a; char b; } inner;\nchar c;"),
       {"inner struct in{a int @0, b char @2} size 3 @0",
        "c char size 1 @3"}},
      {cfg_struct("union { int i; char c[3]; } u;"),
       {"u union{i int @0, c char[3] @0} size 3 @0"}},
      {cfg_struct("union { int i; long l; };\nchar c;"),
       {"_union1 union{i int @0, l long @0} size 4 @0", "c char size 1 @4"},
       {"2: anonymous union written as field '_union1'"}},
      {cfg_struct("struct { struct { char deep; } mid; } outer;"),
       {"outer struct{mid struct{deep char @0} @0} size 1 @0"}},
      {cfg_struct("struct tagged { int x; };\nint y;"),
       {"y int size 2 @0"},
       {"2: 'struct tagged' defined inside the structure declares no member"}},
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(ParseRecords, WordAlignmentPadsFieldsAndRecord) {
  const Parsed p =
      parse("#pragma pack(2)\n" + cfg_struct("char c;\nint i;\nchar tail;"));
  EXPECT_EQ(p.items,
            (std::vector<std::string>{"c char size 1 @0", "_pad1 pad 1 @1",
                                      "i int size 2 @2", "tail char size 1 @4",
                                      "_pad2 pad 1 @5"}));
  EXPECT_EQ(p.size, 6);
  EXPECT_TRUE(p.warnings.empty()) << ::testing::PrintToString(p.warnings);
}

TEST(ParseBitFields, UnitsOfTheirTypeFromTheLowBit) {
  const Case cases[] = {
      // The zero width word-aligns the record too, under pack 1 as well.
      {cfg_struct("int a:1, b:3;\nint :0;\nchar c;"),
       {"_bits1 bits 2 @0 {a: bit 0, b: bits 1..3}", "c char size 1 @2",
        "_pad1 pad 1 @3"}},
      // After a unit off its own size, or of a long, compilers differ.
      {cfg_struct("char x;\nint a:1;\nint :0;\nchar c;"),
       {"x char size 1 @0", "_bits1 bits 2 @-1 {a: bit 0}", "c char size 1 @-1"},
       {"4: zero-width bit-field of type 'int' after a bit-field: C "
        "compilers differ"}},
      {cfg_struct("char a:1;\nlong :0;\nchar c;"),
       {"_bits1 bits 1 @-1 {a: bit 0}", "c char size 1 @-1"},
       {"3: zero-width bit-field of type 'long' after a bit-field"}},
      {cfg_struct("unsigned a:12;\nunsigned b:8;"),
       {"_bits1 bits 2 @0 {a: bits 0..11}", "_bits2 bits 2 @2 {b: bits 0..7}"}},
      {cfg_struct("char lo:4;\nint hi:4;"),
       {"_bits1 bits 1 @0 {lo: bits 0..3}", "_bits2 bits 2 @1 {hi: bits 0..3}"}},
      {"#define W 3\n" + cfg_struct("long a:W*2;"),
       {"_bits1 bits 4 @0 {a: bits 0..5}"}},
      {cfg_struct("int wide:17;"), {},
       {"2: bit-field 'wide' of type 'int' is wider than its 16 bits"}},
      {cfg_struct("float f:2;"), {},
       {"2: bit-field 'f' of type 'float' is not translated"}},
      {cfg_struct("int w:n;"), {},
       {"2: bit-field 'w': width 'n' is not known"}},
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(ParseErrors, MalformedDeclarationsAreSkippedAndReadingGoesOn) {
  const Case cases[] = {
      {cfg_struct("int ;\nint a;"), {"a int size 2 @0"},
       {"2: declaration of one word is not translated; nothing written"}},
      {cfg_struct("int *;\nint a;"), {"a int size 2 @0"},
       {"2: expected a member name; nothing written"}},
      {cfg_struct("lonely;\nint a;"), {"a int size 2 @0"},
       {"2: declaration of one word is not translated"}},
      {cfg_struct("int a[3;\nint b;"), {"b int size 2 @0"},
       {"2: unclosed '[' in member declaration"}},
      {cfg_struct("int (*p;\nint b;"), {"b int size 2 @0"},
       {"2: missing ')' in declarator"}},
      {cfg_struct("@ $\nint b;"), {"b int size 2 @0"},
       {"2: unexpected '@' in member declaration"}},
      {cfg_struct("int a b;\nint c;"), {"a int size 2 @0", "c int size 2 @2"},
       {"2: unexpected 'b' after member 'a'"}},
      {cfg_struct("int a, , b;\nint c;"),
       {"a int size 2 @0", "b int size 2 @2", "c int size 2 @4"},
       {"2: expected a member name after ','"}},
      {cfg_struct("typedef int t;\nint c;"), {"c int size 2 @0"},
       {"2: typedef inside the structure is not C"}},
      {cfg_struct("int a"), {"a int size 2 @0"},
       {"2: missing ';' after member declaration"}},
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(ParseHead, FileScopeDeclarationsBeforeTheHead) {
  // Functions, initialized variables and other records are read past;
  // only the typedefs and tags are kept.
  const Parsed p = parse(
      "int f(int a) { return a; }\n"
      "static int table[] = { 1, 2, 3 }, other;\n"
      "struct _cfgx { int not_it; };\n"
      "typedef char name_t[8];\n"
      "struct _cfg stray {\n"
      "name_t name;\n"
      "};\n"
      "struct _cfg { int too_late; };\n");
  ASSERT_TRUE(p.head_found);
  EXPECT_TRUE(p.closed);
  EXPECT_EQ(p.items, (std::vector<std::string>{"name char[8] size 8 @0"}));
  EXPECT_EQ(p.warnings,
            (std::vector<std::string>{
                "5: unexpected 'stray' between 'struct _cfg' and '{'; "
                "ignored"}));

  EXPECT_FALSE(parse("struct other { int a; };\n").head_found);
  const Parsed open = parse("struct _cfg {\nint a;\n");
  EXPECT_FALSE(open.closed);
  EXPECT_EQ(open.items, (std::vector<std::string>{"a int size 2 @0"}));
  ASSERT_EQ(open.warnings.size(), 1u);
  EXPECT_EQ(open.warnings[0],
            "2: end of input before the closing '}' of struct _cfg; unit "
            "completed");
}

TEST(ParseHead, DeclarationsFromIncludes) {
  const Parsed p = parse(
      "#include \"types.h\"\n" + cfg_struct("u32 serial;\nstruct pair two;"),
      {{"types.h",
        "typedef unsigned long u32;\n"
        "struct pair { int a, b; };\n"}});
  EXPECT_EQ(p.items, (std::vector<std::string>{
                         "serial unsigned long size 4 @0",
                         "two struct pair{a int @0, b int @2} size 4 @4"}));
  EXPECT_TRUE(p.warnings.empty()) << ::testing::PrintToString(p.warnings);

  // A record defined in an include and used by struct _cfg: what is wrong
  // with its members is said where it is used, naming its place.
  const Parsed held =
      parse("#include \"bad.h\"\n" + cfg_struct("struct bad b;"),
            {{"bad.h", "struct bad {\n  int ok;\n  int *p;\n};\n"}});
  ASSERT_EQ(held.warnings.size(), 1u);
  EXPECT_EQ(held.warnings[0].rfind("3: member 'b': in 'struct bad' of bad.h:3, ",
                                   0),
            0u)
      << held.warnings[0];
}

TEST(ParseRecords, RecordOverSixtyFourKiBIsWarnedAbout) {
  const Parsed p = parse(cfg_struct("char a[40000];\nchar b[40000];"));
  EXPECT_EQ(p.size, 80000);
  ASSERT_EQ(p.warnings.size(), 1u);
  EXPECT_EQ(p.warnings[0].rfind("4: 'struct _cfg' has 80000 bytes, more than "
                                "the 65535",
                                0),
            0u)
      << p.warnings[0];
}

}  // namespace

// The layout is the parser's own: with no Pascal side to tell, it lays out
// the same entries, and gives only the warnings about C.
TEST(ParseListener, LayoutDoesNotDependOnThePascalSide) {
  const std::string header =
      "#define N 3\n"
      "typedef unsigned word;\n" +
      cfg_struct("  char far *p;\n"
                 "  int end[N*2];\n"
                 "  struct { char c; } ;\n"
                 "  foo f;");
  const Parsed told = parse(header);
  const Parsed alone = parse(header, {}, false);
  EXPECT_EQ(alone.items, told.items);
  EXPECT_EQ(alone.size, told.size);
  // Told: the pointer, the reserved word, the anonymous structure and the
  // unknown type, each at its line; alone, none of them.
  ASSERT_EQ(told.warnings.size(), 4u) << ::testing::PrintToString(told.warnings);
  const char* said[] = {"4: member 'p' is a far pointer",
                        "5: field 'end' is a Pascal reserved word",
                        "6: anonymous struct written as field '_struct1'",
                        "7: member 'f': type 'foo' is not known here"};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(told.warnings[i].rfind(said[i], 0), 0u) << told.warnings[i];
  EXPECT_EQ(alone.warnings, std::vector<std::string>{})
      << ::testing::PrintToString(alone.warnings);
}
