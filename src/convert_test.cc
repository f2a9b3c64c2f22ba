// Copyright 2026 The tovimar Authors.

#include "convert.h"
#include "type.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "test_text.h"
#include "unit_check.h"

namespace {

// The unit for the given field lines, each written as "name : type".
std::string unit_of(const std::vector<std::pair<std::string, std::string>>&
                        fields) {
  std::string unit(kUnitHead);
  for (const auto& f : fields) {
    std::string name = f.first;
    if (name.size() < 20) name.resize(20, ' ');
    unit += "\t" + name + " : " + f.second + ";\r\n";
  }
  unit += kUnitTail;
  return unit;
}

// A conversion, read back for tests: the record's lines with the name
// padding squeezed ("name : type;"), each nested level shown as two blanks,
// and the warnings as "LINE: text".
struct Converted {
  std::string unit;
  std::string constants;
  std::vector<std::string> lines;
  std::vector<std::string> warnings;
};

Converted convert(const std::string& header,
                  const std::map<std::string, std::string>& includes = {},
                  const CompilerSettings& compiler = {}) {
  Converted c;
  std::vector<Warning> warnings;
  ConvertResult result;
  c.unit = convert_string(header, &warnings, &result, includes, UnitNames(),
                          compiler);
  for (const Warning& w : warnings) c.warnings.push_back(warning_line(w));
  c.constants = result.late_head;
  const size_t start = c.unit.find("type _cfg = record\r\n");
  if (start == std::string::npos) return c;
  std::string body = c.unit.substr(start + 20);
  body = body.substr(0, body.rfind(std::string(kUnitTail)));
  static const std::regex padding(" +: ");
  for (size_t at = 0; at < body.size();) {
    const size_t end = body.find("\r\n", at);
    std::string line = body.substr(at, end - at);
    size_t tabs = 0;
    while (tabs < line.size() && line[tabs] == '\t') ++tabs;
    line = std::string(2 * (tabs - 1), ' ') +
           std::regex_replace(line.substr(tabs), padding, " : ");
    c.lines.push_back(line);
    at = end + 2;
  }
  return c;
}

// The record's lines for a structure body.
Converted body(const std::string& members, const std::string& before = "") {
  return convert(before + cfg_struct(members, Brace::kOwnLine));
}

using Lines = std::vector<std::string>;

const char kHeader[] =
    "/* Configuration shared with the C side. */\n"
    "#define MAXLEN 36\n"
    "\n"
    "struct other\n"
    "{\n"
    "  int not_this;\n"
    "};\n"
    "\n"
    "struct _cfg\n"
    "{\n"
    "  int port;\n"
    "\n"
    "  char name[36];   /* the system name */\n"
    "  // spare fields\n"
    "  word grid[2][3];\n"
    "  znnp aka[10];\n"
    "  ulong serial;\n"
    "};\n"
    "struct _cfg2\n"
    "{\n"
    "  int after;\n"
    "};\n";

const auto kHeaderFields = std::vector<std::pair<std::string, std::string>>{
    {"port", "integer"},
    {"name", "array [0..35] of char"},
    {"grid", "array [0..1] of array [0..2] of word"},
    {"aka", "array [0..9] of znnp"},
    {"serial", "longint"}};

TEST(ConvertHeader, WholeHeaderByteForByte) {
  std::vector<Warning> warnings;
  ConvertResult result;
  EXPECT_EQ(convert_string(kHeader, &warnings, &result), unit_of(kHeaderFields));
  EXPECT_TRUE(result.head_found);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(result.late_head, "");
  // Nothing after the closing line is read.
  EXPECT_EQ(result.lines_read, 18);
  // CR LF line ends read the same.
  EXPECT_EQ(convert_string(with_crlf(kHeader)), unit_of(kHeaderFields));
}

TEST(ConvertHeader, UnitHeadAndTailAreExact) {
  EXPECT_EQ(convert_string("struct _cfg\n{\n};\n"),
            "unit cfgdef;\r\n\r\ninterface\r\n\r\ntype znnp = record\r\n"
            "zone, net : word;\r\nnode, point : word;\r\nend;\r\n\r\n"
            "type _cfg = record\r\nend;\r\n\r\nimplementation\r\n\r\nend.\r\n");
  // The fixed head starts as any unit does; the constants go after that.
  EXPECT_EQ(kUnitHead.substr(0, kConstOffset), unit_start("cfgdef"));
}

// Member lines of the type-name table, and the ones read as C reads them.
TEST(ConvertHeader, MemberLines) {
  struct {
    const char* member;
    const char* field;
  } cases[] = {
      {"int port;", "port : integer;"},
      {"word zone;", "zone : word;"},
      {"byte b;", "b : byte;"},
      {"char c;", "c : char;"},
      {"ulong serial;", "serial : longint;"},
      {"long offset;", "offset : longint;"},
      {"znnp aka;", "aka : znnp;"},
      {"char name[36];", "name : array [0..35] of char;"},
      {"znnp aka[10];", "aka : array [0..9] of znnp;"},
      {"char big[32768];", "big : array [0..32767] of char;"},
      {"char big[40000];", "big : array [0..39999] of char;"},
      {"int x ;", "x : integer;"},
      {"char s[ 10 ];", "s : array [0..9] of char;"},
      {"int x; /* note */", "x : integer;"},
      {"int /* old */ x;", "x : integer;"},
      {"word grid[2][3];", "grid : array [0..1] of array [0..2] of word;"},
      {"char h[0x20];", "h : array [0..31] of char;"},
      {"char o[010];", "o : array [0..7] of char;"},
      {"char u[12u];", "u : array [0..11] of char;"},
      {"int type;", "_type : integer;"},
      {"int End;", "_End : integer;"},
  };
  for (const auto& c : cases) {
    const Converted got = body(c.member);
    EXPECT_EQ(got.lines, Lines{c.field}) << c.member;
    // Only the reserved words are renamed, with a warning.
    const std::string field = c.field;
    const Lines expected =
        field[0] == '_'
            ? Lines{"3: field '" + field.substr(1, field.find(' ') - 1) +
                    "' is a Pascal reserved word; written as '" +
                    field.substr(0, field.find(' ')) + "'"}
            : Lines{};
    EXPECT_EQ(got.warnings, expected) << c.member;
  }
  // The field line itself: name padded to 20 columns, then " : ".
  EXPECT_EQ(convert_string("struct _cfg\n{\nint port;\n};\n"),
            unit_of({{"port", "integer"}}));
  const std::string long_name(25, 'n');
  EXPECT_NE(convert_string("struct _cfg\n{\nint " + long_name + ";\n};\n")
                .find("\t" + long_name + " : integer;\r\n"),
            std::string::npos);
}

// Every spelling of C's type names, in any order, qualifiers dropped.
TEST(ConvertHeader, CTypeNames) {
  struct {
    const char* type;
    const char* pascal;
  } cases[] = {
      {"signed char", "shortint"},      {"char signed", "shortint"},
      {"unsigned char", "byte"},        {"short", "integer"},
      {"short int", "integer"},         {"signed short", "integer"},
      {"signed", "integer"},            {"signed int", "integer"},
      {"int short", "integer"},         {"unsigned", "word"},
      {"unsigned int", "word"},         {"unsigned short", "word"},
      {"unsigned short int", "word"},   {"short unsigned", "word"},
      {"long", "longint"},              {"long int", "longint"},
      {"signed long", "longint"},       {"unsigned long", "longint"},
      {"unsigned long int", "longint"}, {"long unsigned", "longint"},
      {"float", "single"},              {"double", "double"},
      {"long double", "extended"},      {"enum mode", "integer"},
      {"enum { A, B = 4 }", "integer"}, {"const int", "integer"},
      {"volatile unsigned", "word"},    {"register char", "char"},
      {"unsigned const char", "byte"},
  };
  for (const auto& c : cases) {
    const Converted got = body(std::string(c.type) + " v;");
    EXPECT_EQ(got.lines, Lines{std::string("v : ") + c.pascal + ";"}) << c.type;
    EXPECT_EQ(got.warnings, Lines{}) << c.type;
  }
}

TEST(ConvertHeader, Typedefs) {
  const std::string types =
      "typedef int boolean;\n"
      "typedef char string[80];\n"
      "typedef char path_t[66];\n"
      "typedef path_t paths[2];\n"
      "typedef unsigned char uchar;\n"
      "typedef uchar flags_t;\n"
      "typedef struct { word zone, net; } addr;\n"
      "typedef union number { long l; int i; } number_t;\n"
      "typedef enum { OFF, ON } toggle;\n"
      "typedef unsigned int word;\n"
      "typedef unsigned char byte;\n";
  const Converted got = body(
      "boolean on; string s; path_t menus; paths both; flags_t f; addr a;\n"
      "number_t n; union number m; toggle t; word w; byte b;",
      types);
  EXPECT_EQ(got.lines,
            (Lines{"on : integer;", "s : array [0..79] of char;",
                   "menus : array [0..65] of char;",
                   "both : array [0..1] of array [0..65] of char;",
                   "f : byte;", "a : record", "  zone : word;",
                   "  net : word;", "end;", "n : record case integer of",
                   "  0: (l : longint);", "  1: (i : integer);", "end;",
                   "m : record case integer of", "  0: (l : longint);",
                   "  1: (i : integer);", "end;", "t : integer;",
                   "w : word;", "b : byte;"}));
  EXPECT_EQ(got.warnings, Lines{});
  // A typedef of a table name keeps the table's type, and says so when
  // the sizes differ.
  const Converted wrong = body("word w;", "typedef unsigned long word;\n");
  EXPECT_EQ(wrong.lines, Lines{"w : word;"});
  EXPECT_EQ(wrong.warnings,
            Lines{"1: typedef 'word' has 4 bytes in C, but the unit writes "
                  "Pascal's word of 2 for it; the record does not match"});
}

TEST(ConvertHeader, NestedRecordsAndUnions) {
  const Converted got = body(
      "struct link { word zone; byte b; } first;\n"
      "struct link links[3];\n"
      "struct { int a; union { char c; long l; } u; } inl;\n"
      "union { int i; struct { char lo, hi; } bytes; } w;",
      "");
  EXPECT_EQ(got.lines,
            (Lines{"first : record", "  zone : word;", "  b : byte;", "end;",
                   "links : array [0..2] of record", "  zone : word;",
                   "  b : byte;", "end;", "inl : record", "  a : integer;",
                   "  u : record case integer of", "    0: (c : char);",
                   "    1: (l : longint);", "  end;", "end;",
                   "w : record case integer of", "  0: (i : integer);",
                   "  1: (bytes : record", "    lo : char;", "    hi : char;",
                   "  end);", "end;"}));
  EXPECT_EQ(got.warnings, Lines{});
}

TEST(ConvertHeader, RecordsThatCannotBeWrittenSaySo) {
  const std::string mismatch =
      "; nothing written, and the record no longer matches the C layout "
      "from here on";
  EXPECT_EQ(body("int a;\nstruct missing m;\nint b;").warnings,
            Lines{"4: member 'm': 'struct missing' is not defined before it, "
                  "so its size is not known" + mismatch});
  EXPECT_EQ(body("int a;\nNETADDR n;", "typedef struct _netaddr NETADDR;\n")
                .warnings,
            Lines{"5: member 'n': 'struct _netaddr' is not defined before it, "
                  "so its size is not known" + mismatch});
  EXPECT_EQ(body("struct inner { int x; };\nint a;").lines, Lines{"a : integer;"});
  // A pointer to a structure never defined is fine.
  EXPECT_EQ(body("struct node *next;").lines, Lines{"next : word;"});
}

// A typedef names the tag; the tag is complete once its definition has
// been read, wherever the typedef stood.
TEST(ConvertHeader, TagsCompletedAfterTheirTypedef) {
  const std::string before =
      "typedef struct _netaddr NETADDR;\n"
      "struct _msgaddr;\n"
      "typedef struct _msgaddr MSGADDR, *PMSGADDR, ADDRS[2];\n"
      "typedef NETADDR NETPAIR[2];\n"
      "struct _netaddr { word zone, net, node, point; };\n"
      "struct _msgaddr { char user[4]; NETADDR at; };\n";
  const Converted got = body(
      "NETADDR orig;\nNETPAIR pair;\nADDRS dest;\nPMSGADDR next;\n"
      "char id[sizeof(MSGADDR)];",
      before);
  const Lines netaddr = {"  zone : word;", "  net : word;", "  node : word;",
                         "  point : word;", "end;"};
  Lines expected = {"orig : record"};
  expected.insert(expected.end(), netaddr.begin(), netaddr.end());
  expected.push_back("pair : array [0..1] of record");
  expected.insert(expected.end(), netaddr.begin(), netaddr.end());
  expected.insert(expected.end(),
                  {"dest : array [0..1] of record", "  user : array [0..3] of char;",
                   "  at : record", "    zone : word;", "    net : word;",
                   "    node : word;", "    point : word;", "  end;", "end;",
                   "next : word;", "id : array [0..11] of char;"});
  EXPECT_EQ(got.lines, expected);
  EXPECT_EQ(got.warnings,
            Lines{"12: member 'next' is a pointer: written as word, the 2 bytes "
                  "of a near pointer (small memory model)"});
}

// An anonymous union or structure has room in C: it becomes a field of
// its own name, and one warning names the Pascal paths of its members.
TEST(ConvertHeader, AnonymousUnionsAndStructures) {
  const Converted got = body(
      "int a;\n"
      "union { word EOJ; ulong Reserved; };\n"
      "struct { char lo, hi; };\n"
      "union { struct { int x, y; }; long xy; };\n"
      "int _union1;");
  EXPECT_EQ(got.lines,
            (Lines{"a : integer;", "_union1 : record case integer of",
                   "  0: (EOJ : word);", "  1: (Reserved : longint);", "end;",
                   "_struct1 : record", "  lo : char;", "  hi : char;", "end;",
                   "_union2 : record case integer of", "  0: (_struct1 : record",
                   "    x : integer;", "    y : integer;", "  end);",
                   "  1: (xy : longint);", "end;", "__union1 : integer;"}));
  const std::string why = ", since Pascal has no anonymous fields: ";
  EXPECT_EQ(got.warnings,
            (Lines{"4: anonymous union written as field '_union1'" + why +
                       "its members are _union1.EOJ, _union1.Reserved",
                   "5: anonymous struct written as field '_struct1'" + why +
                       "its members are _struct1.lo, _struct1.hi",
                   "6: anonymous struct written as field '_struct1'" + why +
                       "its members are _struct1.x, _struct1.y",
                   "6: anonymous union written as field '_union2'" + why +
                       "its members are _union2._struct1, _union2.xy",
                   "7: field '_union1' is written as '__union1': names of that "
                   "form are kept for the unit's padding, bit-field units and "
                   "anonymous members"}));
  // The model gives the members' offsets under the Pascal path.
  const UnitLayout layout =
      layout_of("struct _cfg { char c; union { int i; long l; }; char d; };");
  std::map<std::string, long> offsets;
  std::map<std::string, std::string> c_paths;
  for (const FieldOffset& f : layout.fields) {
    offsets[f.path] = f.offset;
    c_paths[f.path] = f.c_path;
  }
  EXPECT_EQ(offsets["_union1.l"], 1);
  EXPECT_EQ(offsets["d"], 5);
  EXPECT_EQ(layout.size, 6);
  // C reaches the members of the anonymous union as the record's own, and
  // the union itself has no name there.
  EXPECT_EQ(c_paths["_union1.l"], "l");
  EXPECT_EQ(c_paths["_union1"], "");
}

// A record defined at file scope is read quietly, but what is wrong with
// its members is said once struct _cfg uses it: at the member that holds
// it, so that warnings keep the order of lines, naming the place; each
// record once. A record _cfg never uses, or only points to, says nothing.
TEST(ConvertHeader, FileScopeRecordsWarnWhereTheyAreUsed) {
  const std::string missing =
      "'struct missing' is not defined before it, so its size is not "
      "known; nothing written, and the record no longer matches the C "
      "layout from here on";
  const struct {
    const char* before;
    const char* members;
    std::vector<std::string> warnings;
  } cases[] = {
      {"typedef struct { int a; struct missing m; } r;\n", "r x; int b;",
       {"4: member 'x': in the struct of line 1, member 'm': " + missing}},
      {"struct tag { Foo f; };\n", "struct tag t[2]; struct tag u;",
       {"4: member 't': in 'struct tag' of line 1, member 'f': type 'Foo' is "
        "not known here, nor is its size; written as 'Foo', which is right "
        "only if Pascal's Foo has the C size"}},
      // Through a record that holds it, and an anonymous union in it.
      {"typedef struct { struct missing m; } r1;\n"
       "typedef struct { r1 in; union { int k; struct gone g; }; } r2;\n",
       "r2 x;",
       {"5: member 'x': in the struct of line 1, member 'm': " + missing,
        "5: member 'x': in the struct of line 2, field 'in' is a Pascal "
        "reserved word; written as '_in'",
        "5: member 'x': in the struct of line 2, member 'g': 'struct gone' "
        "is not defined before it, so its size is not known; nothing "
        "written, and the record no longer matches the C layout from here "
        "on",
        "5: member 'x': in the struct of line 2, anonymous union written as "
        "field '_union1', since Pascal has no anonymous fields: its members "
        "are _union1.k"}},
      {"struct unused { struct missing q; };\n"
       "typedef struct { Foo f; } r;\n",
       "int a; r *p;",
       {"5: member 'p' is a pointer: written as word, the 2 bytes of a near "
        "pointer (small memory model)"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(body(c.members, c.before).warnings, c.warnings) << c.before;
}

TEST(ConvertHeader, Pointers) {
  const std::string near =
      " is a pointer: written as word, the 2 bytes of a near pointer (small "
      "memory model)";
  const std::string far =
      " is a far pointer: written as longint, 4 bytes (small memory model)";
  struct {
    const char* member;
    const char* field;
    std::string warning;
  } cases[] = {
      {"char *p;", "p : word;", "3: member 'p'" + near},
      {"char near *p;", "p : word;", "3: member 'p'" + near},
      {"char far *p;", "p : longint;", "3: member 'p'" + far},
      {"void huge *p;", "p : longint;", "3: member 'p'" + far},
      {"int (*fn)(void);", "fn : word;", "3: member 'fn'" + near},
      {"int (far *fn)(int, char *);", "fn : longint;", "3: member 'fn'" + far},
      {"char *list[4];", "list : array [0..3] of word;", "3: member 'list'" + near},
      {"char (*rows)[4];", "rows : word;", "3: member 'rows'" + near},
      {"struct _cfg *self;", "self : word;", "3: member 'self'" + near},
  };
  for (const auto& c : cases) {
    const Converted got = body(c.member);
    EXPECT_EQ(got.lines, Lines{c.field}) << c.member;
    EXPECT_EQ(got.warnings, Lines{c.warning}) << c.member;
  }
  // far belongs to the first declarator only.
  const Converted two = body("char far *a, *b;");
  EXPECT_EQ(two.lines, (Lines{"a : longint;", "b : word;"}));
  EXPECT_EQ(two.warnings,
            (Lines{"3: member 'a'" + far, "3: member 'b'" + near}));
}

// The memory model sizes what a declarator leaves to it: function
// pointers are far in medium, large and huge, data pointers in compact,
// large and huge; near and far as written still win. Each warning names
// the model, and where the two kinds differ, which kind it is.
TEST(ConvertHeader, PointersOfEachMemoryModel) {
  const std::string members =
      "char *data;\nint (*code)(void);\nchar near *n;\nchar far *f;";
  const struct {
    MemoryModel model;
    Lines fields;
    Lines warnings;
  } cases[] = {
      {MemoryModel::kTiny,
       {"data : word;", "code : word;", "n : word;", "f : longint;"},
       {"3: member 'data' is a pointer: written as word, the 2 bytes of a near "
        "pointer (tiny memory model)",
        "4: member 'code' is a pointer: written as word, the 2 bytes of a near "
        "pointer (tiny memory model)",
        "5: member 'n' is a pointer: written as word, the 2 bytes of a near "
        "pointer (tiny memory model)",
        "6: member 'f' is a far pointer: written as longint, 4 bytes (tiny "
        "memory model)"}},
      {MemoryModel::kMedium,
       {"data : word;", "code : longint;", "n : word;", "f : longint;"},
       {"3: member 'data' is a data pointer: written as word, the 2 bytes of a "
        "near pointer (medium memory model)",
        "4: member 'code' is a function pointer: written as longint, the 4 "
        "bytes of a far pointer (medium memory model)",
        "5: member 'n' is a data pointer: written as word, the 2 bytes of a "
        "near pointer (medium memory model)",
        "6: member 'f' is a far pointer: written as longint, 4 bytes (medium "
        "memory model)"}},
      {MemoryModel::kCompact,
       {"data : longint;", "code : word;", "n : word;", "f : longint;"},
       {"3: member 'data' is a data pointer: written as longint, the 4 bytes "
        "of a far pointer (compact memory model)",
        "4: member 'code' is a function pointer: written as word, the 2 bytes "
        "of a near pointer (compact memory model)",
        "5: member 'n' is a near pointer: written as word, 2 bytes (compact "
        "memory model)",
        "6: member 'f' is a data pointer: written as longint, the 4 bytes of a "
        "far pointer (compact memory model)"}},
      {MemoryModel::kLarge,
       {"data : longint;", "code : longint;", "n : word;", "f : longint;"},
       {"3: member 'data' is a pointer: written as longint, the 4 bytes of a "
        "far pointer (large memory model)",
        "4: member 'code' is a pointer: written as longint, the 4 bytes of a "
        "far pointer (large memory model)",
        "5: member 'n' is a near pointer: written as word, 2 bytes (large "
        "memory model)",
        "6: member 'f' is a pointer: written as longint, the 4 bytes of a far "
        "pointer (large memory model)"}},
  };
  for (const auto& c : cases) {
    CompilerSettings compiler;
    compiler.model = c.model;
    const Converted got =
        convert(cfg_struct(members, Brace::kOwnLine), {}, compiler);
    EXPECT_EQ(got.lines, c.fields) << model_name(c.model);
    EXPECT_EQ(got.warnings, c.warnings) << model_name(c.model);
  }
  // A typedef of a pointer and a sizeof in a count are sized by the model.
  CompilerSettings huge;
  huge.model = MemoryModel::kHuge;
  const Converted typed = convert(
      "typedef char *PSTR;\nstruct _cfg\n{\nPSTR name;\n"
      "char size[sizeof(char *)];\n};\n",
      {}, huge);
  EXPECT_EQ(typed.lines, (Lines{"name : longint;", "size : array [0..3] of char;"}));
}

TEST(ConvertHeader, BitFields) {
  const Converted got = body(
      "int ready : 1, mode : 3;\n"
      "unsigned level : 12;\n"
      "word : 0;\n"
      "word spare : 2, : 3, last : 1;\n"
      "int after;");
  EXPECT_EQ(got.lines,
            (Lines{"_bits1 : word; { ready: bit 0, mode: bits 1..3, level: "
                   "bits 4..15 }",
                   "_bits2 : word; { spare: bits 0..1, last: bit 5 }",
                   "after : integer;"}));
  EXPECT_EQ(got.warnings, Lines{});
  // A field that does not fit starts a new unit; a zero width closes one.
  EXPECT_EQ(body("int a : 10, b : 10; int c : 1; int : 0; int d : 1;").lines,
            (Lines{"_bits1 : word; { a: bits 0..9 }",
                   "_bits2 : word; { b: bits 0..9, c: bit 10 }",
                   "_bits3 : word; { d: bit 0 }"}));
  // char and long bit-fields fill units of their own size, never shared
  // with bit-fields of another size.
  EXPECT_EQ(body("unsigned char flag : 1, two : 2; byte b : 3;\n"
                 "long big : 20; ulong more : 12; int i : 1; char c : 1;\n"
                 "unsigned wide : 16;").lines,
            (Lines{"_bits1 : byte; { flag: bit 0, two: bits 1..2, b: bits 3..5 }",
                   "_bits2 : longint; { big: bits 0..19, more: bits 20..31 }",
                   "_bits3 : word; { i: bit 0 }", "_bits4 : byte; { c: bit 0 }",
                   "_bits5 : word; { wide: bits 0..15 }"}));
  const Converted bad = body("char c : 9;\nlong l : 33;\nfloat f : 2;");
  EXPECT_EQ(bad.lines, Lines{});
  const std::string mismatch =
      "; nothing written, and the record no longer matches the C layout "
      "from here on";
  EXPECT_EQ(bad.warnings,
            (Lines{"3: bit-field 'c' of type 'char' is wider than its 8 bits" +
                       mismatch,
                   "4: bit-field 'l' of type 'long' is wider than its 32 bits" +
                       mismatch,
                   "5: bit-field 'f' of type 'float' is not translated, only "
                   "char, int and long bit-fields are" + mismatch}));
  // A member may not take the name of a unit or padding.
  const Converted clash = body("int _bits1; int _PAD2; int __pad3; int pad4;");
  EXPECT_EQ(clash.lines, (Lines{"__bits1 : integer;", "__PAD2 : integer;",
                                "___pad3 : integer;", "pad4 : integer;"}));
}

// A width of digits alone is read as any constant is: one past the 32
// bits of unsigned long is no constant, one within them too wide.
TEST(ConvertHeader, BitFieldWidthsAtTheEdgeOfUnsignedLong) {
  const Converted got = body(
      "unsigned b : 4294967296;\nunsigned c : 4294967295;\ndouble d : 99999999999;");
  EXPECT_EQ(got.lines, Lines{});
  EXPECT_EQ(got.warnings,
            (Lines{"3: bit-field 'b': width '4294967296' is not a constant "
                   "('4294967296' does not fit in the 32 bits of unsigned long); "
                   "nothing written, and the record no longer matches the C "
                   "layout from here on",
                   "4: bit-field 'c' of type 'unsigned' is wider than its 16 "
                   "bits; nothing written, and the record no longer matches the "
                   "C layout from here on",
                   "5: bit-field 'd': width '99999999999' is not a constant "
                   "('99999999999' does not fit in the 32 bits of unsigned long); "
                   "nothing written, and the record no longer matches the C "
                   "layout from here on"}));
}

TEST(ConvertHeader, WordAlignment) {
  // Under pack(2) members of two bytes and more start at even offsets and
  // a record's size is even; the padding is written out.
  const Converted got = body(
      "char c; int i; char d; char e; long l; char f;\n"
      "struct { char x; int y; } s;\n"
      "char g; char arr[3]; int after; char last;",
      "#pragma pack(2)\n");
  EXPECT_EQ(got.lines,
            (Lines{"c : char;", "_pad1 : byte;", "i : integer;", "d : char;",
                   "e : char;", "l : longint;", "f : char;", "_pad2 : byte;",
                   "s : record", "  x : char;", "  _pad1 : byte;",
                   "  y : integer;", "end;", "g : char;",
                   "arr : array [0..2] of char;", "after : integer;",
                   "last : char;", "_pad3 : byte;"}));
  EXPECT_EQ(got.warnings, Lines{});
  // A union's size is rounded up by one more variant.
  EXPECT_EQ(body("union { char c[3]; int i; } u;", "#pragma pack(2)\n").lines,
            (Lines{"u : record case integer of", "  0: (c : array [0..2] of char);",
                   "  1: (i : integer);", "  2: (_pad1 : array [0..3] of byte);",
                   "end;"}));
  // push and pop; pack(1) and pack() are byte alignment.
  EXPECT_EQ(body("char c; int i;",
                 "#pragma pack(push, 2)\n#pragma pack(pop)\n").lines,
            (Lines{"c : char;", "i : integer;"}));
  EXPECT_EQ(body("char c; int i;", "#pragma pack(2)\n#pragma pack()\n").lines,
            (Lines{"c : char;", "i : integer;"}));
  EXPECT_EQ(body("char c; int i;", "#pragma pack(push)\n#pragma pack(2)\n").lines,
            (Lines{"c : char;", "_pad1 : byte;", "i : integer;"}));
  const Converted four = body("char c; int i;", "#pragma pack(4)\n");
  EXPECT_EQ(four.lines, (Lines{"c : char;", "_pad1 : byte;", "i : integer;"}));
  EXPECT_EQ(four.warnings,
            Lines{"1: '#pragma pack(4)': no type of the 16-bit model aligns "
                  "beyond 2 bytes; taken as pack(2)"});
  // A structure keeps the packing of its own definition.
  EXPECT_EQ(body("struct bytes b;",
                 "struct bytes { char c; int i; };\n#pragma pack(2)\n").lines,
            (Lines{"b : record", "  c : char;", "  i : integer;", "end;"}));
}

// A 16-bit compiler refuses a record, array or member larger than 65535
// bytes, and so does Turbo Pascal; sizes never overflow on the way.
TEST(ConvertHeader, SixtyFourKiBLimit) {
  const std::string limit =
      ", more than the 65535 a 16-bit compiler and Turbo Pascal allow; the "
      "record no longer matches the C layout from here on";
  struct {
    const char* members;
    Lines warnings;
  } cases[] = {
      {"char a[65535];", {}},
      {"char a[65535]; char b;", {"4: 'struct _cfg' has 65536 bytes" + limit}},
      {"char a[65536];",
       {"3: member 'a' has 65536 bytes" + limit,
        "4: 'struct _cfg' has 65536 bytes" + limit}},
      {"struct { long l[16384]; char c; } s;",
       {"3: member 'l' has 65536 bytes" + limit,
        "3: member 's' has 65537 bytes" + limit,
        "4: 'struct _cfg' has 65537 bytes" + limit}},
      {"union { char c[40000]; int i; };",
       {"3: anonymous union written as field '_union1', since Pascal has no "
        "anonymous fields: its members are _union1.c, _union1.i"}},
      {"double a[4611686018427387904];",
       {"3: member 'a' has more than 9223372036854775807 bytes" + limit,
        "4: 'struct _cfg' has more than 9223372036854775807 bytes" + limit}},
      {"char a[3037000500][3037000500];",
       {"3: member 'a' has more than 9223372036854775807 bytes" + limit,
        "4: 'struct _cfg' has more than 9223372036854775807 bytes" + limit}},
      {"char a[40000];\nchar b[40000];",
       {"5: 'struct _cfg' has 80000 bytes" + limit}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(body(c.members).warnings, c.warnings) << c.members;
  EXPECT_EQ(
      layout_of("struct _cfg { char a[3037000500][3037000500]; double b[1]; };")
          .size,
      LONG_MAX);
}

// Borland's #pragma option -a sets the alignment as pack does; each
// record keeps the alignment in effect at its '{'.
TEST(ConvertHeader, AlignmentPragmas) {
  const Lines packed = {"c : char;", "i : integer;"};
  const Lines aligned = {"c : char;", "_pad1 : byte;", "i : integer;"};
  struct {
    const char* before;
    Lines lines;
  } cases[] = {
      {"#pragma option -a\n", aligned},
      {"#pragma option -a2\n", aligned},
      {"#pragma option -a-\n", packed},
      {"#pragma option -a1\n", packed},
      {"#pragma option -a\n#pragma option -a.\n", packed},
      {"#pragma option -a\n#pragma option -a-\n#pragma option -a.\n", aligned},
      {"#pragma option -a.\n", packed},
      {"#pragma option -w- -a\n", aligned},
      {"#pragma option push -a2\n#pragma option pop\n", packed},
      {"#pragma pack(push, 1)\n#pragma pack(push, 2)\n", aligned},
      {"#pragma pack(2)\n#pragma option -a-\n", packed},
  };
  for (const auto& c : cases) {
    const Converted got = body("char c; int i;", c.before);
    EXPECT_EQ(got.lines, c.lines) << c.before;
    EXPECT_EQ(got.warnings, Lines{}) << c.before;
  }
  EXPECT_EQ(body("char c; int i;", "#pragma option -a4\n").warnings,
            Lines{"1: '#pragma option -a4': no type of the 16-bit model aligns "
                  "beyond 2 bytes; taken as -a2"});

  // A directive inside a body leaves that record's alignment as it was at
  // its '{', with a warning; a nested record takes the one at its own '{'.
  const Converted inside = body(
      "char a; int b;\n#pragma pack(1)\nchar c; int d;\n"
      "struct { char e; int f;\n#pragma option -a\n char g; int h; } s;\n"
      "char i; int j;",
      "#pragma pack(2)\n");
  EXPECT_EQ(inside.lines,
            (Lines{"a : char;", "_pad1 : byte;", "b : integer;", "c : char;",
                   "_pad2 : byte;", "d : integer;", "s : record", "  e : char;",
                   "  f : integer;", "  g : char;", "  h : integer;", "end;",
                   "i : char;", "_pad3 : byte;", "j : integer;"}));
  EXPECT_EQ(inside.warnings,
            (Lines{"6: '#pragma pack(1)' inside 'struct _cfg' would change its "
                   "alignment for the members after it, where C compilers "
                   "differ (clang keeps the alignment at the '{', gcc takes "
                   "the one at the '}'); the unit keeps pack(2) of the '{'",
                   "9: '#pragma option -a' inside 'struct' would change its "
                   "alignment for the members after it, where C compilers "
                   "differ (clang keeps the alignment at the '{', gcc takes "
                   "the one at the '}'); the unit keeps pack(1) of the '{'"}));
  // Set back before the next member: nothing to warn about.
  EXPECT_EQ(body("char a;\n#pragma pack(push, 2)\n#pragma pack(pop)\nint b;")
                .warnings,
            Lines{});
}

TEST(ConvertHeader, CountsAsCWritesThem) {
  // With a macro, the count is written as Pascal: C's operators as
  // Pascal's, parentheses where Pascal's precedence differs.
  struct {
    const char* member;
    const char* field;
  } cases[] = {
      {"char a[N + 1];", "a : array [0..(N + 1)-1] of char;"},
      {"char a[N * 2];", "a : array [0..(N * 2)-1] of char;"},
      {"char a[N / 4];", "a : array [0..(N div 4)-1] of char;"},
      {"char a[N % 5];", "a : array [0..(N mod 5)-1] of char;"},
      {"char a[N << 1];", "a : array [0..(N shl 1)-1] of char;"},
      {"char a[N >> 2];", "a : array [0..(N shr 2)-1] of char;"},
      {"char a[N & 7];", "a : array [0..(N and 7)-1] of char;"},
      {"char a[N | 1];", "a : array [0..(N or 1)-1] of char;"},
      {"char a[N ^ 3];", "a : array [0..(N xor 3)-1] of char;"},
      {"char a[~-N];", "a : array [0..(not (-N))-1] of char;"},
      {"char a[-(-N)];", "a : array [0..(-(-N))-1] of char;"},
      {"char a[N << 2 + 1];", "a : array [0..(N shl (2 + 1))-1] of char;"},
      {"char a[2 + N & 6];", "a : array [0..((2 + N) and 6)-1] of char;"},
      {"char a[N | 4 ^ 1];", "a : array [0..(N or (4 xor 1))-1] of char;"},
      {"char a[N - 4 - 2];", "a : array [0..(N - 4 - 2)-1] of char;"},
      {"char a[N - (4 - 2)];", "a : array [0..(N - (4 - 2))-1] of char;"},
      {"char a[N + (2 > 1)];", "a : array [0..(N + (1))-1] of char;"},
      {"char a[sizeof(znnp) * N];", "a : array [0..(8 * N)-1] of char;"},
      // Where Pascal would compute another value, C's is written.
      {"char a[N + (~0u >> 10)];", "a : array [0..(N + (65535 shr 10))-1] of char;"},
      {"char a[N - 13u];", "a : array [0..65534] of char;"},
      {"char a[ALL >> 10];", "a : array [0..(ALL shr 10)-1] of char;"},
      // Without a macro, the count is written as its value.
      {"char a[(36)];", "a : array [0..35] of char;"},
      {"char a[((36))];", "a : array [0..35] of char;"},
      {"char a[010 + 1];", "a : array [0..8] of char;"},
      {"char a[1 << 2 + 1];", "a : array [0..7] of char;"},
      {"char a[3 > 2 ? 5 : 6];", "a : array [0..4] of char;"},
      {"char a[sizeof(long)];", "a : array [0..3] of char;"},
      {"char a[sizeof(char *)];", "a : array [0..1] of char;"},
      {"char a[sizeof(char far *)];", "a : array [0..3] of char;"},
      {"char a[sizeof(int[4])];", "a : array [0..7] of char;"},
      {"char a[sizeof(int (*)[4])];", "a : array [0..1] of char;"},
      {"char a[sizeof(struct { char c[5]; })];", "a : array [0..4] of char;"},
      // 16-bit arithmetic, casts and the sizes of strings.
      {"char a[~0u >> 10];", "a : array [0..62] of char;"},
      {"char a[(unsigned)-1 / 4096];", "a : array [0..14] of char;"},
      {"char a[(unsigned char)-1];", "a : array [0..254] of char;"},
      {"char a[(word)-1 >> 14];", "a : array [0..2] of char;"},
      {"char a[(long)200 * 200 / 1000];", "a : array [0..39] of char;"},
      {"char a[40000 / 1000];", "a : array [0..39] of char;"},
      {"char a[-1u];", "a : array [0..65534] of char;"},
      {"char id[sizeof(\"FreeDOS v1.0\\r\\n\\x1a\")];", "id : array [0..15] of char;"},
      {"char id[sizeof(\"ab\" \"cd\")];", "id : array [0..4] of char;"},
      {"char id[sizeof(NAME)];", "id : array [0..7] of char;"},
      {"char id[sizeof NAME - 1];", "id : array [0..(8 - 1)-1] of char;"},
      {"char id[IDLEN];", "id : array [0..IDLEN-1] of char;"},
  };
  const std::string macros =
      "#define N 12\n#define ALL ~0u\n#define NAME \"TOVIMAR\"\n"
      "#define IDLEN sizeof(NAME)\n";
  for (const auto& c : cases) {
    const Converted got = body(c.member, macros);
    EXPECT_EQ(got.lines, Lines{c.field}) << c.member;
    EXPECT_EQ(got.warnings, Lines{}) << c.member;
  }
  EXPECT_EQ(body("char a[ALL >> 10];", macros).constants,
            "const\r\n\tALL = 65535;\r\n\r\n");
  EXPECT_EQ(body("char id[IDLEN];", macros).constants,
            "const\r\n\tIDLEN = 8;\r\n\r\n");
}

// A count C refuses writes nothing and says why; one that overflows the
// 16-bit int is named with the value the compiler takes.
TEST(ConvertHeader, CountsCRefusesOrWraps) {
  struct {
    const char* member;
    const char* warning;
  } bad[] = {
      {"char a[];", "3: member 'a' has an empty array count; nothing written"},
      {"char a[0];", "3: member 'a' has a zero array count; nothing written"},
      {"char a[0u];", "3: member 'a' has a zero array count; nothing written"},
      {"char a[2 - 5];",
       "3: member 'a' has a negative array count; nothing written"},
      {"char a[08];",
       "3: member 'a': array count '08' is not a valid C integer literal; "
       "nothing written"},
      {"char a[1 / 0];",
       "3: member 'a': array count '1 / 0' is not a C constant expression "
       "(division by zero); nothing written"},
      {"char a[2.5];",
       "3: member 'a': array count '2.5' is not a C constant expression "
       "('2.5' is not an integer); nothing written"},
      {"char a[sizeof p];",
       "3: member 'a': array count 'sizeof p' is not a C constant expression "
       "(only sizeof(type) and sizeof of a string are supported); nothing "
       "written"},
      {"char a[3;", "3: unclosed '[' in member declaration; nothing written"},
      {"char a[0x100000000];",
       "3: member 'a': array count '0x100000000' is not a C constant "
       "expression ('0x100000000' does not fit in the 32 bits of unsigned "
       "long); nothing written"},
  };
  for (const auto& c : bad) {
    const Converted got = body(c.member);
    EXPECT_EQ(got.lines, Lines{}) << c.member;
    EXPECT_EQ(got.warnings, Lines{c.warning}) << c.member;
  }
  const Converted negative = body("char a[200 * 200];");
  EXPECT_EQ(negative.lines, Lines{});
  EXPECT_EQ(negative.warnings,
            (Lines{"3: member 'a': array count '200 * 200' overflows the 16-bit "
                   "int; the compiler takes it as -25536",
                   "3: member 'a' has a negative array count; nothing written"}));
  const Converted wrapped = body("char a[N * 200 / 10u];", "#define N 200\n");
  EXPECT_EQ(wrapped.lines, Lines{"a : array [0..3999] of char;"});
  EXPECT_EQ(wrapped.warnings,
            Lines{"4: member 'a': array count '200 * 200 / 10u': '200 * 200' "
                  "overflows the 16-bit int; the compiler takes it as -25536"});
}

TEST(ConvertHeader, MacroCountsBecomeConstants) {
  const Converted got = body(
      "char name[NAMELEN];\n"
      "char pw[PWLEN+1];\n"
      "byte menu[MENUS];\n"
      "char again[NAMELEN];\n"
      "char both[NAMELEN * 2];\n",
      "#define UNUSED 5\n"
      "#define NAMELEN 36\n"
      "#define PWLEN 010\n"
      "#define AREAS 0x40\n"
      "#define MENUS (AREAS / 16 + 1)\n");
  EXPECT_EQ(got.lines,
            (Lines{"name : array [0..NAMELEN-1] of char;",
                   "pw : array [0..(PWLEN+1)-1] of char;",
                   "menu : array [0..MENUS-1] of byte;",
                   "again : array [0..NAMELEN-1] of char;",
                   "both : array [0..(NAMELEN * 2)-1] of char;"}));
  EXPECT_EQ(got.constants,
            "const\r\n\tNAMELEN = 36;\r\n\tPWLEN = 8;\r\n\tAREAS = 64;\r\n"
            "\tMENUS = (AREAS div 16 + 1);\r\n\r\n");
  EXPECT_EQ(got.warnings, Lines{});
  // The section stands between "interface" and "type znnp".
  EXPECT_NE(got.unit.find("interface\r\n\r\nconst\r\n\tNAMELEN = 36;\r\n"),
            std::string::npos);
  EXPECT_NE(got.unit.find("MENUS = (AREAS div 16 + 1);\r\n\r\ntype znnp"),
            std::string::npos);

  // A macro that is not one value, or is named like a field, is written
  // out where it is used.
  const Converted inline_value = body(
      "char a[N * 2];\nchar menus[MENUS];\nchar b[MENUS];",
      "#define N 2 + 3\n#define MENUS 4\n");
  EXPECT_EQ(inline_value.lines,
            (Lines{"a : array [0..(2 + 3 * 2)-1] of char;",
                   "menus : array [0..3] of char;",
                   "b : array [0..3] of char;"}));
  EXPECT_EQ(inline_value.constants, "");
  // So is one defined after the field it is named like, in any case.
  const Converted defined_later = body(
      "char n;\n#define N 3\nchar a[N];\nchar Size;\n#define SIZE 2\n"
      "char b[SIZE];\n#define M 4\nchar c[M];");
  EXPECT_EQ(defined_later.lines,
            (Lines{"n : char;", "a : array [0..2] of char;", "Size : char;",
                   "b : array [0..1] of char;", "c : array [0..M-1] of char;"}));
  EXPECT_EQ(defined_later.constants, "const\r\n\tM = 4;\r\n\r\n");
  // A constant may not hide a type of the unit: such a macro is written
  // out.
  const Converted type_name = body("char a[WORD];", "#define WORD 2\n");
  EXPECT_EQ(type_name.lines, Lines{"a : array [0..1] of char;"});
  EXPECT_EQ(type_name.constants, "");
  // A macro defined after another it uses still follows it.
  EXPECT_EQ(body("char x[A];", "#define A (B + 1)\n#define B 2\n").constants,
            "const\r\n\tB = 2;\r\n\tA = (B + 1);\r\n\r\n");
  // Redefined: the second value is written out.
  EXPECT_EQ(body("char a[N];\n#undef N\n#define N 7\nchar b[N];",
                 "#define N 3\n").lines,
            (Lines{"a : array [0..N-1] of char;", "b : array [0..6] of char;"}));
}

TEST(ConvertHeader, CountsAndWidthsOverManyLinesKeepTheirText) {
  // Far more lines than the reader keeps for its lookahead, each unlike
  // the others: the first tokens of the count and of the width, each at
  // the start of its line, must still read as written.
  std::string count = "1000", width = "W";
  for (int i = 1; i <= 200; ++i) {
    count += "\n+ " + std::to_string(i);
    width += "\n+ " + std::to_string(i);
  }
  const Converted got =
      body("char a[\n" + count + "];\nint w :\n" + width + ";");
  EXPECT_EQ(got.lines, Lines{"a : array [0..21099] of char;"});
  ASSERT_EQ(got.warnings.size(), 1u);
  EXPECT_EQ(got.warnings[0].substr(0, 40), "205: bit-field 'w': width 'W + 1 + 2 + 3");
}

TEST(ConvertHeader, ConstantsPascalCannotTakeAreWarnedAbout) {
  EXPECT_EQ(body("char a[MAXLEN];").warnings,
            Lines{"3: array count name 'MAXLEN' has no #define: the unit needs "
                  "a Pascal constant MAXLEN of the value C gives it"});
  EXPECT_EQ(body("char a[MAXLEN];").lines, Lines{"a : array [0..MAXLEN-1] of char;"});
  EXPECT_EQ(body("char a[Type];", "#define Type 4\n").warnings,
            Lines{"4: macro 'Type' is a Pascal reserved word: the unit's "
                  "constant of that name does not compile"});
  EXPECT_EQ(body("char a[Len]; char b[LEN];", "#define Len 4\n#define LEN 5\n")
                .warnings,
            Lines{"5: macros 'Len' and 'LEN' differ only in case: Pascal takes "
                  "them for one constant and the unit does not compile"});
}

TEST(ConvertHeader, HeadIsTheFirstDefinitionInActiveCode) {
  struct {
    const char* header;
    Lines lines;
  } cases[] = {
      {"struct _cfg {\nint a;\n};\n", {"a : integer;"}},
      {"struct _cfg{ int a; int b; };\n", {"a : integer;", "b : integer;"}},
      {"struct _cfg\n/* the record */\n\n{\nint a;\n};\n", {"a : integer;"}},
      {"struct _cfg // the record\n{\nint a;\n};\n", {"a : integer;"}},
      {"  struct _cfg\n  {\n    int a;\n  };\n", {"a : integer;"}},
      {"typedef struct _cfg {\nint a;\n} CFG, *PCFG;\n", {"a : integer;"}},
      {"struct _cfg;\nstruct _cfg *p;\nextern struct _cfg cfg;\n"
       "typedef struct _cfg CFG;\nstruct _cfg { int a; };\n",
       {"a : integer;"}},
      {"struct _cfgx { int x; };\nstruct _cfg { int a; };\n", {"a : integer;"}},
      {"#if 0\nstruct _cfg { int x; };\n#endif\nstruct _cfg { int a; };\n",
       {"a : integer;"}},
      {"/*\nstruct _cfg { int x; };\n*/\nstruct _cfg { int a; };\n",
       {"a : integer;"}},
      {"#define WILD \"*/*\"\nstruct _cfg\n{\nint a;\n};\n", {"a : integer;"}},
      {"int f(int x) { struct _cfg *p; return x; }\nstruct _cfg { int a; };\n",
       {"a : integer;"}},
      {"struct _cfg { int a; } cfg; struct _cfg2 { int b; };\n",
       {"a : integer;"}},
  };
  for (const auto& c : cases) {
    const Converted got = convert(c.header);
    EXPECT_EQ(got.lines, c.lines) << c.header;
    EXPECT_EQ(got.warnings, Lines{}) << c.header;
  }
  // What file scope holds that is no declaration is skipped, never past
  // the head, and warned of.
  const Converted garbage = convert("garbage without end\nstruct _cfg { int a; };\n");
  EXPECT_EQ(garbage.lines, Lines{"a : integer;"});
  EXPECT_EQ(garbage.warnings,
            Lines{"1: 'end' at file scope is not read here; skipped"});
  EXPECT_EQ(convert("struct _cfg PACKED {\nint a;\n};\n").warnings,
            Lines{"1: unexpected 'PACKED' between 'struct _cfg' and '{'; "
                  "ignored"});
}

TEST(ConvertHeader, ConstantsAfterTheRecordKnowItAndItsTypedefs) {
  // Read on after struct _cfg for the constants: its size and the names
  // its declaration gives it are known, as they are to -r _cfg.
  const std::string header =
      "typedef struct _cfg { int a; char b[5]; } CFG, *PCFG;\n"
      "struct x { CFG c; long l; };\n"
      "#define SIZE sizeof(struct _cfg)\n#define TYPED sizeof(CFG)\n"
      "#define POINTER sizeof(PCFG)\n#define HOLDER sizeof(struct x)\n";
  for (bool streamed : {true, false}) {
    UnitNames names;
    names.constants = true;
    if (!streamed) {
      names.records = {"_cfg"};
      names.record_names = {"_cfg"};
    }
    std::vector<Warning> warnings;
    ConvertResult result;
    const std::string unit =
        convert_string(header, &warnings, &result, {}, names);
    EXPECT_NE(unit.find("const\r\n\tSIZE = 7;\r\n\tTYPED = 7;\r\n"
                        "\tPOINTER = 2;\r\n\tHOLDER = 11;\r\n"),
              std::string::npos)
        << streamed << "\n" << unit;
    EXPECT_TRUE(warnings.empty()) << streamed << ": " << warnings.front().text;
  }
}

TEST(ConvertHeader, NoHeadWritesNothing) {
  // Whether struct _cfg is defined in a group left out: there, its brace
  // on the line or the next; only named there, it is not defined.
  const struct {
    const char* header;
    bool inactive;
  } cases[] = {
      {"", false},
      {"\n\n", false},
      {"struct other {\nint a;\n};\n", false},
      {"struct _cfg;\n", false},
      {"int x;", false},
      {"\x1astruct _cfg\n{\n};\n", false},
      {"struct _cfg cfg = { 1 };\n", false},
      {"#ifdef NEVER\nstruct _cfg {\nint a;\n};\n#endif\n", true},
      {"#if 0\ntypedef struct _cfg\n{ int a; } CFG;\n#endif\n", true},
      {"#if 0\nextern struct _cfg *current;\n#endif\n", false},
      {"#if 0\nstruct _cfg;\nvoid f(struct _cfg c);\n#endif\n", false},
  };
  for (const auto& c : cases) {
    ConvertResult result;
    EXPECT_EQ(convert_string(c.header, nullptr, &result), "") << c.header;
    EXPECT_FALSE(result.head_found) << c.header;
    EXPECT_EQ(result.head_inactive, c.inactive) << c.header;
  }
}

TEST(ConvertHeader, DeclarationsAreReadFromTokens) {
  // Over two lines, several on a line, one bad declarator among good ones.
  const Converted got = body(
      "word delay,\n     retries;\n"
      "int a; long b;\n"
      "char s[10], t[2 ;\n"
      "char u[3], v[0], w;");
  EXPECT_EQ(got.lines,
            (Lines{"delay : word;", "retries : word;", "a : integer;",
                   "b : longint;", "s : array [0..9] of char;",
                   "u : array [0..2] of char;", "w : char;"}));
  EXPECT_EQ(got.warnings,
            (Lines{"6: unclosed '[' in member declaration; nothing written",
                   "7: member 'v' has a zero array count; nothing written"}));
  const Converted s = body("char s[10], *t;");
  EXPECT_EQ(s.lines, (Lines{"s : array [0..9] of char;", "t : word;"}));
}

// A token looked at stays what it was while the reader looks further on,
// over lines that give no token and lines that give many.
TEST(ConvertHeader, TokensLookedAtStayWhileTheReaderLooksAhead) {
  // A line of more tokens than are lexed at once, in between.
  std::string many = "char a0";
  Lines lines = {"bar : foo;", "a0 : char;"};
  for (int i = 1; i < 50; ++i) {
    many += ", a" + std::to_string(i);
    lines.push_back("a" + std::to_string(i) + " : char;");
  }
  lines.push_back("baz : lib;");
  const Converted got = body("foo\nEMPTY\nEMPTY\nbar;\n" + many + ";\nlib\nEMPTY\n" +
                                 "EMPTY\nEMPTY\nbaz;",
                             "#define EMPTY\n");
  EXPECT_EQ(got.lines, lines);
  ASSERT_EQ(got.warnings.size(), 2u);
  EXPECT_NE(got.warnings[0].find("type 'foo' is not known"), std::string::npos)
      << got.warnings[0];
  EXPECT_NE(got.warnings[1].find("type 'lib' is not known"), std::string::npos)
      << got.warnings[1];
}

// What the reader looks at stays what it is however far it looks ahead:
// past a line of macros that expand to nothing, whose names are lexed
// and dropped, or past more lines of code than are kept, each of them such
// a macro alone. The filler lines, long and of the same bytes, put other
// text where a dropped line was.
TEST(ConvertHeader, ReadAheadPastMacrosThatExpandToNothing) {
  const auto times = [](const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
  };
  // Lines of code enough to fill more than two pieces of 64 KiB read.
  const std::string lines = times("\n EMPTY /*" + std::string(70, '7') + "*/", 1800);
  const std::string longs = times("\n EMPTY /* " + times("long ", 16) + "*/", 1800);
  // Lines whose comment stands between two such names are copied, each
  // kept as a line of code although it gives no token.
  const std::string copied =
      times("\n EMPTY /* " + times("long ", 16) + "*/ EMPTY", 1800);
  for (const auto& [members, expected] :
       std::vector<std::pair<std::string, Lines>>{
           // One line of dropped names between a count and its ']'.
           {"char a [ 2\n" + times(" EMPTY", 193) + " ] [ 7 ] [ 7 ];\nchar z;",
            {"a : array [0..1] of array [0..6] of array [0..6] of char;",
             "z : char;"}},
           // ... between an unknown type's name and the declarator.
           {"unknown_t\n" + times(" EMPTY", 300) + "\nx;",
            {"x : unknown_t;"}},
           // Many lines of them between a count and its ']',
           {"char NAME [\n2" + lines + "\n];\nchar b;",
            {"name : array [0..1] of char;", "b : char;"}},
           // between a member's name and its ';',
           {"long a;\nchar name_here" + longs + "\n;\nchar y;",
            {"a : longint;", "name_here : char;", "y : char;"}},
           // and between a type word and the declarator,
           {"long a;\nchar" + times("\nconst /* " + times("long ", 16) + "*/", 1800) +
                "\nx;\nchar y;",
            {"a : longint;", "x : char;", "y : char;"}},
           // or the type word alone on its line and copied lines of dropped
           // names after it,
           {"long a;\nchar" + copied + "\nx;\nchar y;",
            {"a : longint;", "x : char;", "y : char;"}},
           // a name of the table of types,
           {"long a;\nword" + copied + "\nx;\nchar y;",
            {"a : longint;", "x : word;", "y : char;"}},
           // a typedef's name,
           {"long a;\nshort_t" + copied + "\nx;\nchar y;",
            {"a : longint;", "x : shortint;", "y : char;"}},
           // or a type word that more words follow.
           {"long a;\nunsigned" + copied + "\nint x;\nchar y;",
            {"a : longint;", "x : word;", "y : char;"}},
           {"long a;\nlong" + copied + "\nlong x;\nchar y;",
            {"a : longint;", "x : array [0..7] of byte;", "y : char;"}}}) {
    const Converted got = body(
        members, "#define EMPTY\n#define NAME name\ntypedef signed char short_t;\n");
    EXPECT_EQ(got.lines, expected) << members.substr(0, 40);
  }
}

// A member's name is read before what follows it, and its line is kept
// only for so many lines of code. Spread over more, each declarator still
// names its member: the name's line is the last of the header's first
// piece of 64 KiB read, and its declarator goes on past the next, by when
// the first is given back (a name still read there is what the sanitizer
// build reports).
TEST(ConvertHeader, NamesOfDeclaratorsOverManyLines) {
  const std::string line_end = " /*" + std::string(290, '.') + "*/\n";
  std::string dimensions, parameters;
  for (int i = 0; i < 250; ++i) {
    dimensions += "[1]" + line_end;
    parameters += "int," + line_end;
  }
  for (const auto& [declarator, expected] :
       std::vector<std::pair<std::string, std::string>>{
           {"char spread\n" + dimensions + ";", "spread : "},
           {"int called(\n" + parameters + "int);", "'called' is a function"},
           {"char wide\n" + dimensions + ": 3;", "'wide'"}}) {
    // The comment puts the declarator's first line at the end of the
    // first 64 KiB.
    const size_t head = std::string("struct _cfg\n{\n").size();
    const std::string first_line = declarator.substr(0, declarator.find('\n') + 1);
    const std::string before =
        "/*" + std::string(65536 - 8 - head - first_line.size(), '.') + "*/\n";
    const Converted got = body(declarator, before);
    std::string all;
    for (const std::string& l : got.lines) all += l + "\n";
    for (const std::string& w : got.warnings) all += w + "\n";
    EXPECT_NE(all.find(expected), std::string::npos) << all.substr(0, 300);
  }
}

TEST(ConvertHeader, MalformedMembersWarnAndWriteNothing) {
  struct {
    const char* member;
    const char* warning;
  } cases[] = {
      {"flags;", "3: declaration of one word is not translated; nothing written"},
      {"int;", "3: declaration of one word is not translated; nothing written"},
      {"int a = 3;", "3: unexpected '=' after member 'a'; the rest of the "
                     "declaration is skipped"},
      {"int f(void);",
       "3: member 'f' is a function, which a structure cannot hold; nothing "
       "written"},
      {"void v;", "3: member 'v' has type void; nothing written"},
      {"short char x;",
       "3: member declaration: char with other type words; nothing written"},
      {"int a,;", "3: expected a member name; nothing written"},
      {"\x01;", "3: unexpected '\\x01' in member declaration; nothing written"},
      {"DECLARE(x);",
       "3: member declaration: function-like macro 'DECLARE' is not "
       "expanded; nothing written"},
  };
  for (const auto& c : cases) {
    const Converted got = body(c.member, "#define DECLARE(n) int n\n");
    // The first declarator of "int a = 3;" and "int a,;" is written.
    const std::string member = c.member;
    EXPECT_EQ(got.lines, member.rfind("int a", 0) == 0 ? Lines{"a : integer;"}
                                                       : Lines{})
        << c.member;
    // One line more for the #define before the structure.
    std::string warning = c.warning;
    warning[0] = '4';
    EXPECT_EQ(got.warnings, Lines{warning}) << c.member;
  }
  // Unknown type names pass through, with a warning.
  const Converted unknown = body("Int n;\nBOOL ok, *p;");
  EXPECT_EQ(unknown.lines, (Lines{"n : Int;", "ok : BOOL;", "p : word;"}));
  ASSERT_EQ(unknown.warnings.size(), 3u);
  EXPECT_EQ(unknown.warnings[0],
            "3: member 'n': type 'Int' is not known here, nor is its size; "
            "written as 'Int', which is right only if Pascal's Int has the C "
            "size");
  // A type of known size without a Pascal type is written as bytes.
  const Converted big = body("long long total;");
  EXPECT_EQ(big.lines, Lines{"total : array [0..7] of byte;"});
  EXPECT_EQ(big.warnings, Lines{"3: member 'total': long long (8 bytes) has no "
                                "Pascal type; written as bytes"});
}

TEST(ConvertHeader, ConditionalsInTheBody) {
  const Converted got = body(
      "int a;\n#if 0\nint gone;\n#endif\n"
      "#ifdef ISDN\nint isdn;\n#else\nint modem;\n#endif\n"
      "#ifndef ISDN\nint plain;\n#endif\n"
      "#if LEVEL > 1\nint high;\n#elif LEVEL == 1\nint one;\n#else\nint low;\n#endif\n"
      "#if defined(ISDN) || !defined LEVEL\nint never;\n#endif\n",
      "#define LEVEL 1\n");
  EXPECT_EQ(got.lines, (Lines{"a : integer;", "modem : integer;",
                              "plain : integer;", "one : integer;"}));
  EXPECT_EQ(got.warnings,
            (Lines{"8: group of '#ifdef ISDN' left out because the header never "
                   "defines ISDN; if the C side is compiled with -DISDN, give "
                   "tovimar -DISDN too, or the record does not match",
                   "23: group of '#if defined(ISDN) || !defined LEVEL' left out "
                   "because the header never defines ISDN; if the C side is "
                   "compiled with -DISDN, give tovimar -DISDN too, or the "
                   "record does not match"}));
}

TEST(ConvertHeader, GroupLeftOutInARecordTheUnitHoldsIsWarnedAtItsUse) {
  // The record's size depends on EXTRA: said where struct _cfg holds it,
  // and of a record it does not hold, nothing.
  const Converted got = convert(
      "struct a {\n  int k;\n#ifdef EXTRA\n  int extra;\n#endif\n};\n"
      "struct unused {\n#ifdef OTHER\n  int o;\n#endif\n  int u;\n};\n"
      "struct _cfg { struct a x; char after; };\n");
  EXPECT_EQ(got.lines, (Lines{"x : record", "  k : integer;", "end;",
                              "after : char;"}));
  EXPECT_EQ(got.warnings,
            Lines{"13: member 'x': in 'struct a' of line 3, group of '#ifdef "
                  "EXTRA' left out because the header never defines EXTRA; if "
                  "the C side is compiled with -DEXTRA, give tovimar -DEXTRA "
                  "too, or the record does not match"});
}

TEST(ConvertHeader, SplicedLinesAndComments) {
  // A // comment ending in '\' goes on, as in C: the next line is gone.
  const Converted got = body(
      "// paths such as C:\\MAIL\\\nint hidden;\nint kept;\n"
      "char long_\\\nname[4];");
  EXPECT_EQ(got.lines,
            (Lines{"kept : integer;", "long_name : array [0..3] of char;"}));
  EXPECT_EQ(got.warnings,
            Lines{"3: comment continues onto the next line because this line "
                  "ends with '\\'"});
  const Converted across = body("int a; /* old:\n int gone;\n */ int b;");
  EXPECT_EQ(across.lines, (Lines{"a : integer;", "b : integer;"}));
  EXPECT_EQ(across.warnings, Lines{});
}

TEST(ConvertHeader, QuotedIncludes) {
  const std::map<std::string, std::string> files = {
      {"types.h", "#pragma once\ntypedef unsigned char flag_t;\n#define N 4\n"},
      {"guarded.h", "#ifndef G\n#define G\ntypedef int count_t;\n#endif\n"},
      {"self.h", "#include \"self.h\"\n"},
  };
  const Converted got = convert(
      "#include \"types.h\"\n#include \"types.h\"\n#include \"guarded.h\"\n"
      "#include \"guarded.h\"\n#include <stdio.h>\n#include \"gone.h\"\n"
      "struct _cfg { flag_t f; count_t c; char s[N]; };\n",
      files);
  EXPECT_EQ(got.lines, (Lines{"f : byte;", "c : integer;",
                              "s : array [0..N-1] of char;"}));
  EXPECT_EQ(got.warnings,
            Lines{"6: cannot read included file 'gone.h': No such file or "
                  "directory; its macros and types are unknown"});
  EXPECT_EQ(got.constants, "const\r\n\tN = 4;\r\n\r\n");
  const Converted self = convert(
      "#include \"self.h\"\nstruct _cfg { int a; };\n", files);
  EXPECT_EQ(self.lines, Lines{"a : integer;"});
  ASSERT_EQ(self.warnings.size(), 1u);
  EXPECT_EQ(self.warnings[0],
            "self.h:1: #include nested more than 16 deep; 'self.h' not read");
}

// What the record's layout rests on in the preprocessor: the include
// depth, #pragma once, and a group that an included file cannot close.
TEST(ConvertHeader, IncludesTheLayoutRestsOn) {
  std::map<std::string, std::string> files = {
      {"once.h", "#pragma once\n#define LEN 4\n"},
      {"stray.h", "#endif\n#define N 3\n"},
  };
  // A chain of 17 files, each including the next; the last gives a type.
  for (int i = 1; i <= 17; ++i)
    files["d" + std::to_string(i) + ".h"] =
        i == 17 ? "typedef char deep_t[3];\n"
                : "#include \"d" + std::to_string(i + 1) + ".h\"\n";
  files["e16.h"] = files["d2.h"];  // 16 deep: d2.h to d17.h
  struct {
    const char* header;
    Lines lines;
    Lines warnings;
  } cases[] = {
      {"#include \"e16.h\"\nstruct _cfg { deep_t d; };\n",
       {"d : array [0..2] of char;"},
       {}},
      {"#include \"d1.h\"\nstruct _cfg { int i; };\n",
       {"i : integer;"},
       {"d16.h:1: #include nested more than 16 deep; 'd17.h' not read"}},
      {"#include \"once.h\"\n#undef LEN\n#define LEN 6\n#include \"once.h\"\n"
       "struct _cfg { char s[LEN]; };\n",
       {"s : array [0..LEN-1] of char;"},
       {}},
      {"#define A 1\n#if A\n#include \"stray.h\"\n#else\n#define N 5\n#endif\n"
       "struct _cfg { char s[N]; };\n",
       {"s : array [0..N-1] of char;"},
       {"stray.h:1: #endif without #if; ignored"}},
  };
  for (const auto& c : cases) {
    const Converted got = convert(c.header, files);
    EXPECT_EQ(got.lines, c.lines) << c.header;
    EXPECT_EQ(got.warnings, c.warnings) << c.header;
  }
  EXPECT_EQ(convert(cases[2].header, files).constants,
            "const\r\n\tLEN = 6;\r\n\r\n");
  EXPECT_EQ(convert(cases[3].header, files).constants,
            "const\r\n\tN = 3;\r\n\r\n");
}

TEST(ConvertHeader, PreprocessorWarnings) {
  struct {
    const char* header;
    const char* warning;
  } cases[] = {
      {"#else\n", "1: #else without #if; ignored"},
      {"#endif\n", "1: #endif without #if; ignored"},
      {"#if 1\n#else\n#else\n#endif\n", "3: #else after #else; group left out"},
      {"#if 1/0\n#endif\n", "1: '#if 1/0': division by zero; group left out"},
      {"#error no DOS here\n", "1: #error no DOS here"},
      {"#frobnicate\n", "1: unknown directive '#frobnicate' ignored"},
      {"#pragma pack(pop)\n", "1: '#pragma pack(pop)' without a push; ignored"},
  };
  for (const auto& c : cases) {
    const Converted got = convert(std::string(c.header) + "struct _cfg { int a; };\n");
    EXPECT_EQ(got.lines, Lines{"a : integer;"}) << c.header;
    EXPECT_EQ(got.warnings, Lines{c.warning}) << c.header;
  }
  // A group left open to the end of the file.
  const Converted open = convert("#if 1\nstruct _cfg { int a; };\n");
  EXPECT_EQ(open.lines, Lines{"a : integer;"});
  const Converted missing =
      convert("#if 0\nstruct _cfg { int a; };\n");
  EXPECT_EQ(missing.warnings,
            Lines{"2: '#if 0' of line 1 not closed by #endif"});
  // Inactive groups define nothing and their errors are not reported.
  const Converted inactive = convert(
      "#if 0\n#define N 3\n#error not this\n#endif\nstruct _cfg { char a[N]; };\n");
  EXPECT_EQ(inactive.lines, Lines{"a : array [0..N-1] of char;"});
}

TEST(ConvertHeader, EmptyAndUnfinishedBodies) {
  for (const char* header : {"struct _cfg\n{\n", "struct _cfg {",
                             "struct _cfg\n{\nint a;", "struct _cfg { int a"}) {
    std::vector<Warning> warnings;
    const std::string unit = convert_string(header, &warnings);
    EXPECT_EQ(unit.substr(0, kUnitHead.size()), kUnitHead) << header;
    EXPECT_EQ(unit.substr(unit.size() - kUnitTail.size()), kUnitTail)
        << header;
    ASSERT_FALSE(warnings.empty()) << header;
    EXPECT_EQ(warnings.back().text,
              "end of input before the closing '}' of struct _cfg; unit "
              "completed");
  }
  // Ctrl-Z ends the input: the tail follows what was read before it.
  EXPECT_EQ(convert("struct _cfg\r\n{\r\nint a;\r\n\x1aint b;\r\n};\r\n").lines,
            Lines{"a : integer;"});
}

// Hostile input ends cleanly, in bounded time and memory.
TEST(ConvertHeader, HostileInput) {
  const std::string deep_parens =
      "char a[" + std::string(1000, '(') + "1" + std::string(1000, ')') + "];";
  const Converted parens = body(deep_parens);
  EXPECT_EQ(parens.lines, Lines{});
  ASSERT_EQ(parens.warnings.size(), 1u);
  EXPECT_NE(parens.warnings[0].find("nested too deeply"), std::string::npos);

  std::string deep_ifs;
  for (int i = 0; i < 100000; ++i) deep_ifs += "#if 1\n";
  const Converted ifs = convert(deep_ifs + "struct _cfg { int a; };\n");
  EXPECT_EQ(ifs.lines, Lines{"a : integer;"});

  std::string blocks = "struct _cfg { ";
  for (int i = 0; i < 10000; ++i) blocks += "struct { ";
  for (int i = 0; i < 10000; ++i) blocks += "} s; ";
  blocks += "int after; };";
  const Converted nested = convert(blocks);
  ASSERT_FALSE(nested.warnings.empty());
  EXPECT_NE(nested.warnings[0].find("nested more than 100 deep"),
            std::string::npos);
  EXPECT_EQ(nested.lines.back(), "after : integer;");

  // Macros that refer to each other, or grow without end.
  const Converted mutual =
      body("char a[A];", "#define A B + 1\n#define B A + 1\n");
  EXPECT_EQ(mutual.lines, Lines{"a : array [0..(A + 1 + 1)-1] of char;"});
  std::string doubling = "#define M0 1\n";
  for (int i = 1; i <= 40; ++i)
    doubling += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) +
                "+M" + std::to_string(i - 1) + "\n";
  // A count's expansion ends at the count's cap.
  const Converted grown = body("char a[M40];", doubling);
  ASSERT_FALSE(grown.warnings.empty());
  EXPECT_NE(grown.warnings[0].find("array count longer than 4096 tokens"),
            std::string::npos);

  const std::string huge_macro =
      "#define HUGE " + std::string(4 << 20, '1') + "\n";
  EXPECT_EQ(body("char a[HUGE];", huge_macro).lines, Lines{});
}

std::string repeated(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// Shapes as deep as they are long: each ends with a warning naming the
// member or a sound field, and the member after it is still written.
TEST(ConvertHeader, DeepShapesEndInBoundedDepth) {
  const std::string terms_100000 = "1" + repeated("+1", 99999);
  std::string array_chain = "typedef char t0;\n";
  std::string record_chain = "typedef struct { char c; } r0;\n";
  for (int i = 1; i <= 100000; ++i) {
    const std::string n = std::to_string(i), prev = std::to_string(i - 1);
    array_chain += "typedef t" + prev + " t" + n + "[1];\n";
    record_chain += "typedef struct { r" + prev + " x; } r" + n + ";\n";
  }
  const struct {
    const char* what;
    std::string defines, member;
    std::string field_or_warning;  // the field line, or a warning's start
  } cases[] = {
      // A chain of 2000 terms is a tree 2000 deep: below 256 levels each
      // part is written as its value. (A count naming no macro is written
      // as its value whole; one naming a macro is written as an
      // expression.)
      {"2000 terms", "#define ONE 1\n", "char a[ONE" + repeated("+1", 1999) + "];",
       "a : array [0..(1744" + repeated("+1", 256) + ")-1] of char;"},
      {"100000 terms", "", "char a[" + terms_100000 + "];",
       "member 'a': array count longer than 4096 tokens; nothing written"},
      {"macro of 100000 terms", "#define N " + terms_100000 + "\n",
       "char a[N];",
       "member 'a': array count longer than 4096 tokens; nothing written"},
      {"a million dimensions", "", "char a" + repeated("[1]", 1000000) + ";",
       "member 'a' has more than 256 array dimensions; nothing written"},
      {"arrays of arrays 100000 deep", array_chain, "t100000 a;",
       "member 'a' has more than 256 array dimensions; nothing written, and "
       "the record no longer matches"},
      {"records in records 100000 deep", record_chain, "r100000 a;",
       "member 'a' nests records more than 100 deep; nothing written, and "
       "the record no longer matches"},
  };
  for (const auto& c : cases) {
    const Converted got = body(c.member + " int b;", c.defines);
    ASSERT_FALSE(got.lines.empty()) << c.what;
    EXPECT_EQ(got.lines.back(), "b : integer;") << c.what;
    if (got.lines.size() == 2) {
      EXPECT_EQ(got.lines[0], c.field_or_warning) << c.what;
    } else {
      ASSERT_EQ(got.warnings.size(), 1u) << c.what;
      EXPECT_NE(got.warnings[0].find(c.field_or_warning), std::string::npos)
          << c.what << ": " << got.warnings[0];
    }
  }
}

TEST(ConvertHeader, WarningsCarryLineNumbersInOrder) {
  std::vector<Warning> warnings;
  convert_string("struct _cfg\n{\nchar *p;\n\nint type;\nint\nq\n}\n", &warnings);
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0].line, 3);
  EXPECT_EQ(warnings[1].line, 5);
  EXPECT_EQ(warnings[2].line, 6);  // where the declaration starts
  EXPECT_EQ(warnings[2].text, "missing ';' after member declaration");
}

}  // namespace

// The layout a layout test checks: C and Pascal paths apart, sizes, and
// nothing placed after the declaration that loses the C layout, whose
// warnings come with it exactly as the conversion gives them.
TEST(LayoutOf, FieldsWithTheirCPathsAndSizes) {
  const UnitLayout layout = layout_of(
      "#pragma pack(2)\n"
      "struct _cfg {\n"
      "  char a;\n"
      "  int type;\n"
      "  struct { int zone; char net; } links[2];\n"
      "  unsigned flag : 1;\n"
      "};\n");
  std::vector<std::string> seen;
  for (const FieldOffset& f : layout.fields)
    seen.push_back(f.path + "|" + f.c_path + "|" + std::to_string(f.offset) +
                   "|" + std::to_string(f.size));
  EXPECT_EQ(seen, (Lines{"a|a|0|1", "_pad1||1|1", "_type|type|2|2",
                         "links|links|4|8", "links[0].zone|links[0].zone|4|2",
                         "links[0].net|links[0].net|6|1",
                         "links[0]._pad1||7|1", "_bits1||12|2"}));
  EXPECT_EQ(layout.size, 14);
  EXPECT_EQ(layout.lost_line, 0);
  EXPECT_TRUE(layout.lost_because.empty());
}

TEST(LayoutOf, WhereTheUnitStopsPlacingFields) {
  struct {
    const char* members;  // from line 2 on
    long lost_line;
    long unplaced;        // fields with no offset
  } cases[] = {
      {"int a;\nstruct missing m;\nint b;\nint c;", 3, 2},
      {"int a;\nfloat f : 3;\nint b;", 3, 1},
      {"int a;\nunsigned wide : 17, after;\nint b;", 3, 2},
      {"int a;\nInt odd;\nint b;", 3, 1},
      {"int a;\nstruct { int x; struct missing m; int y; } in;\nint b;", 3, 2},
      {"int a;\nint b;\nstruct missing last;", 4, 0},
      // A directive read ahead after the declaration is not about it.
      {"int a;\nstruct missing m;\n#pragma pack(4)\nint b;", 3, 1},
      {"int a;\nint b;", 0, 0},
  };
  for (const auto& c : cases) {
    const std::string header = cfg_struct(c.members);
    const UnitLayout layout = layout_of(header);
    EXPECT_EQ(layout.lost_line, c.lost_line) << c.members;
    long unplaced = 0;
    for (const FieldOffset& f : layout.fields) unplaced += f.offset < 0;
    EXPECT_EQ(unplaced, c.unplaced) << c.members;
    EXPECT_EQ(layout.size < 0, c.lost_line != 0) << c.members;
    // The warnings that say why are the conversion's own for that line.
    std::vector<Warning> warnings;
    convert_string(header, &warnings);
    std::vector<std::string> expected, kept;
    for (const Warning& w : warnings)
      if (w.line == c.lost_line) expected.push_back(w.text);
    for (const Warning& w : layout.lost_because) kept.push_back(w.text);
    EXPECT_EQ(kept, expected) << c.members;
    if (c.lost_line != 0) {
      EXPECT_FALSE(kept.empty()) << c.members;
    }
  }
}
