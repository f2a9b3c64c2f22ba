// Copyright 2026 The tovimar Authors.
// Units of other names and records asked for by name, converted in memory.

#include "record_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert.h"
#include "test_text.h"
#include "unit_check.h"

namespace {

UnitNames names_of(const std::string& unit, std::vector<std::string> records) {
  UnitNames n;
  n.unit = unit;
  n.record_names = records;
  n.records = std::move(records);
  return n;
}

// Converts `header` into the unit `unit` with `records`; the warnings as
// "LINE: text".
// `word` `count` times over.
std::string words(const std::string& word, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += word;
  return s;
}

std::string convert(const std::string& header, const std::string& unit,
                    const std::vector<std::string>& records,
                    std::vector<std::string>* warnings = nullptr,
                    ConvertResult* result = nullptr) {
  std::vector<Warning> given;
  const std::string text =
      convert_string(header, &given, result, {}, names_of(unit, records));
  if (warnings)
    for (const Warning& w : given) warnings->push_back(warning_line(w));
  return text;
}

const char kMessages[] =
    "#define NAMELEN 36\n"
    "struct _netaddr { int zone, net; };\n"
    "typedef struct _netaddr NETADDR;\n"
    "typedef struct _xmsg {\n"
    "  char from[NAMELEN];\n"
    "  struct _netaddr orig;\n"
    "  NETADDR dest[2];\n"
    "  struct { char *text; } body;\n"
    "} XMSG;\n"
    "union _u { int i; struct _netaddr a; };\n";

// Each record once, in the order given, a later one naming the earlier
// ones; only the constants and no znnp that nothing uses.
TEST(RecordList, LaterRecordsNameTheEarlierOnes) {
  std::vector<std::string> warnings;
  EXPECT_EQ(convert(kMessages, "msgapi", {"_netaddr", "XMSG", "_u"}, &warnings),
            with_crlf("unit msgapi;\n\ninterface\n\n"
                      "const\n\tNAMELEN = 36;\n\n"
                      "type _netaddr = record\n"
                      "\tzone                 : integer;\n"
                      "\tnet                  : integer;\n"
                      "end;\n\n"
                      "type XMSG = record\n"
                      "\tfrom                 : array [0..NAMELEN-1] of char;\n"
                      "\torig                 : _netaddr;\n"
                      "\tdest                 : array [0..1] of _netaddr;\n"
                      "\tbody                 : record\n"
                      "\t\ttext                 : word;\n"
                      "\tend;\n"
                      "end;\n\n"
                      "type _u = record case integer of\n"
                      "\t0: (i                    : integer);\n"
                      "\t1: (a                    : _netaddr);\n"
                      "end;\n\n"
                      "implementation\n\nend.\n"));
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "8: member 'text' is a pointer: written as word, the "
                          "2 bytes of a near pointer (small memory model)"}));
}

// A record given before one it holds is written whole inside it; one
// given again under another name is that name's alias.
TEST(RecordList, OrderAndAliases) {
  const std::string unit = convert(kMessages, "m", {"_xmsg", "_netaddr", "XMSG"});
  EXPECT_NE(unit.find("\torig                 : record\r\n"
                      "\t\tzone                 : integer;\r\n"),
            std::string::npos)
      << unit;
  EXPECT_NE(unit.find("end;\r\n\r\ntype _netaddr = record\r\n"), std::string::npos)
      << unit;
  EXPECT_NE(unit.find("\r\ntype XMSG = _xmsg;\r\n\r\nimplementation"),
            std::string::npos)
      << unit;
}

// Warnings come from the records written and the records they hold, in
// order of lines, never from a record that is not written.
TEST(RecordList, WarningsOfTheRecordsWritten) {
  const char header[] =
      "struct _inner { char *p; };\n"
      "struct _other { Foo f; char far *q; };\n"
      "struct _usr {\n"
      "  struct _inner inner;\n"
      "#ifdef ISDN\n  int card;\n#endif\n"
      "  struct _undefined u;\n"
      "};\n";
  std::vector<std::string> warnings;
  ConvertResult result;
  convert(header, "user", {"_usr"}, &warnings, &result);
  EXPECT_TRUE(result.head_found);
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "1: member 'p' is a pointer: written as word, the 2 bytes of "
                "a near pointer (small memory model)",
                "5: group of '#ifdef ISDN' left out because the header never "
                "defines ISDN; if the C side is compiled with -DISDN, give "
                "tovimar -DISDN too, or the record does not match",
                "8: member 'u': 'struct _undefined' is not defined before it, "
                "so its size is not known; nothing written, and the record no "
                "longer matches the C layout from here on"}));
  warnings.clear();
  convert(header, "user", {"_inner"}, &warnings);
  EXPECT_EQ(warnings.size(), 1u);
}

// A typedef name stands for its record however it came before the
// definition: a typedef of a tag not yet defined, after a forward
// declaration, of such a typedef, of a union. It is written as the record
// its tag gives, under the typedef's name.
TEST(RecordList, TypedefsDeclaredBeforeTheirRecord) {
  const std::string record = "{ char x; int y; };\n";
  struct {
    std::string header;
    const char* keyword;  // of the record, as -r by its tag finds it
  } cases[] = {
      {"typedef struct _a A;\nstruct _a " + record, "struct"},
      {"struct _a;\ntypedef struct _a A;\nstruct _a " + record, "struct"},
      {"typedef struct _a B;\ntypedef B A;\nstruct _a " + record, "struct"},
      {"struct _a;\ntypedef struct _a B;\ntypedef B C;\ntypedef C A;\n"
       "struct _a " + record, "struct"},
      {"typedef union _a A;\nunion _a " + record, "union"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> warnings;
    const std::string by_tag = convert(c.header, "fwd", {"_a"});
    std::string expected = by_tag;
    const size_t name = expected.find("type _a = ");
    ASSERT_NE(name, std::string::npos) << c.header;
    expected.replace(name, 10, "type A = ");
    EXPECT_EQ(convert(c.header, "fwd", {"A"}, &warnings), expected) << c.header;
    EXPECT_TRUE(warnings.empty()) << c.header;
  }
  // Still not defined where the header ends: nothing to write.
  ConvertResult result;
  EXPECT_EQ(convert("typedef struct _a A;\nstruct _a;\n", "fwd", {"A"},
                    nullptr, &result),
            "");
  EXPECT_EQ(result.missing_record, "A");
}

// Function-like macros called at file scope expand as C expands them,
// whatever they expand to: nothing, a record, a typedef, other calls. A
// call that cannot be expanded is skipped alone, with a warning.
TEST(RecordList, MacroCallsAtFileScope) {
  const std::string a1 = "struct a1 { char x; int y; };\n";
  struct {
    std::string header;
    std::string record;  // asked for with -r
    std::vector<std::string> warnings;
    bool found = true;  // false: a1 is in what was skipped
  } cases[] = {
      {"#define EMPTY()\nEMPTY()\n" + a1, "a1", {}},
      {"#ifdef __cplusplus\n#define cpp_begin() extern \"C\" {\n"
       "#define cpp_end() }\n#else\n#define cpp_begin()\n#define cpp_end()\n"
       "#endif\ncpp_begin()\n" + a1 + "cpp_end()\n", "a1", {}},
      {"#define REC(name, t) struct name { char x; t y; };\nREC(a1, int)\n",
       "a1", {}},
      {"#define T int\n#define REC(name) struct name { char x; T y; }\n"
       "typedef REC(_a) A;\nREC(a1);\n", "a1", {}},
      {"#define DECL(t, n) typedef t n;\n#define TWICE(m) m() m()\n"
       "#define NONE()\nTWICE(NONE)\nDECL(struct a2, a1)\n"
       "struct a2 { char x; int y; };\n", "a1", {}},
      {"#define VA(first, ...) struct first { __VA_ARGS__; };\n"
       "VA(a1, char x; int y)\n#define EMPTY_VA(...) __VA_ARGS__\nEMPTY_VA()\n",
       "a1", {}},
      // The rest of the call's line comes after its replacement.
      {"#define T(x) typedef x\nT(struct a2) a1; struct a2 { char x; int y; };\n",
       "a1", {}},
      // Calls that cannot be expanded: skipped alone.
      {"#define ONE(a) a\nONE(1, 2)\n" + a1, "a1",
       {"2: call of macro 'ONE' with 2 arguments for 1 parameters; skipped"}},
      {"#define STR(a) #a\nSTR(x)\n" + a1, "a1",
       {"2: call of macro 'STR' needs '#' or '##', which are not expanded "
        "here; skipped"}},
      {"#define F() F()\nF()\n" + a1, "a1",
       {"2: call of macro 'F' after 200 calls or 65536 tokens from one "
        "call's replacement, as every call after it there is; skipped"}},
      // Calls that make calls, 4 to the 8th of them: bounded, said once.
      {"#define T(m) m() m() m() m()\n#define A() T(B)\n#define B() T(C)\n"
       "#define C() T(D)\n#define D() T(E)\n#define E() T(F)\n"
       "#define F() T(G)\n#define G() T(H)\n#define H() T(I)\n#define I()\n"
       "A()\n" + a1, "a1",
       {"11: call of macro 'I' after 200 calls or 65536 tokens from one "
        "call's replacement, as every call after it there is; skipped"}},
      // Calls of hostile shapes end soon, each after its own ')'.
      {"#define ONE(a) a\nONE(" + std::string(100000, ',') + ")\n" + a1, "a1",
       {"2: call of macro 'ONE' with 100001 arguments for 1 parameters; "
        "skipped"}},
      {"#define ONE(a) a\nONE(" + std::string(70, '\n') + "x)\n" + a1, "a1",
       {"2: call of macro 'ONE' spread over 64 lines or more; skipped"}},
      {"#define ONE(a) a\nONE(\n#undef ONE\n#define ONE(b) b\n)\n" + a1, "a1",
       {"2: macro 'ONE' is redefined inside its call; the call is skipped"}},
      {"#define ONE(a) a\n" + a1 + "ONE(", "a1",
       {"3: end of input inside the call of macro 'ONE'"}},
      // What the grammar cannot read is skipped to a ';' or a '}' at file
      // level, and says up to where.
      {"#define F(x) x\nF\n" + a1, "a1",
       {"2: 'F' at file scope is not read here; skipped up to line 3"},
       false},
      // Cited where the code skipped starts, however long it is.
      {"int i j\n" + words(" w", 100) + ";\n" + a1,
       "a1", {"1: 'j' at file scope is not read here; skipped up to line 2"}},
      {"@ x;\n" + a1, "a1",
       {"1: '@' at file scope is not read here; skipped"}},
      {"#define PROTO(args) args\nint f PROTO((int a, char *b));\n" + a1,
       "a1", {}},
      {"int f g; int h;\n" + a1, "a1",
       {"1: 'g' at file scope is not read here; skipped"}},
  };
  const std::string expected =
      with_crlf("unit m;\n\ninterface\n\ntype a1 = record\n"
                "\tx                    : char;\n"
                "\ty                    : integer;\nend;\n\n"
                "implementation\n\nend.\n");
  for (const auto& c : cases) {
    std::vector<std::string> warnings;
    const std::string unit = convert(c.header, "m", {c.record}, &warnings);
    EXPECT_EQ(unit, c.found ? expected : "") << c.header.substr(0, 80);
    EXPECT_EQ(warnings, c.warnings) << c.header.substr(0, 80);
  }
}

// A call's replacement is read as its own tokens: two that came together
// from the arguments stay two, a macro it names is an expansion that can
// name a count, and what the call read stays valid while the calls of many
// lines after it are read and freed.
TEST(RecordList, MacroCallsReadAsTheirTokens) {
  std::string later;
  for (int i = 0; i < 300; ++i) later += "REC(b" + std::to_string(i) + ")\n";
  std::vector<std::string> warnings;
  const std::string unit = convert(
      "#define LEN 4\n#define REC(name) struct name { char x[LEN]; int y; };\n"
      "#define NEG(name, k) struct name { char x[-k]; int y; };\n"
      "REC(a1)\nNEG(a2, -2)\n#undef LEN\n#define LEN 3\n" + later +
          "REC(a3)\n",
      "m", {"a1", "a2", "a3", "b299"}, &warnings);
  EXPECT_EQ(warnings, std::vector<std::string>{});
  EXPECT_EQ(unit, with_crlf("unit m;\n\ninterface\n\nconst\n\tLEN = 4;\n\n"
                            "type a1 = record\n"
                            "\tx                    : array [0..LEN-1] of char;\n"
                            "\ty                    : integer;\nend;\n\n"
                            "type a2 = record\n"
                            "\tx                    : array [0..1] of char;\n"
                            "\ty                    : integer;\nend;\n\n"
                            "type a3 = record\n"
                            "\tx                    : array [0..2] of char;\n"
                            "\ty                    : integer;\nend;\n\n"
                            "type b299 = record\n"
                            "\tx                    : array [0..2] of char;\n"
                            "\ty                    : integer;\nend;\n\n"
                            "implementation\n\nend.\n"));
  // An argument that came to the call as an expansion keeps its macro's
  // name in a count.
  const std::string named = convert(
      "#define K 7\n#define FN(a, b) struct a { char v[b * K]; };\nFN(a1, K)\n",
      "m", {"a1"});
  EXPECT_NE(named.find("array [0..(K * K)-1] of char"), std::string::npos)
      << named;
  // A replacement whose arguments, put in again and again, would make a
  // megabyte of text is skipped.
  std::string big = "#define BIG(s)";
  for (int i = 0; i < 4000; ++i) big += " s";
  warnings.clear();
  convert(big + "\nBIG(\"" + std::string(300, 'x') + "\")\n" +
              "struct a1 { char x; };\n",
          "m", {"a1"}, &warnings);
  EXPECT_EQ(warnings,
            std::vector<std::string>{"2: call of macro 'BIG' gives more text "
                                     "than the calls being read may hold; "
                                     "skipped"});
}

// A record defined twice is a fault C reports at the second definition,
// going on with the first: the unit keeps the first too, by tag or by the
// default head, and warns there when it reads the second.
TEST(RecordList, RecordDefinedTwiceKeepsTheFirst) {
  const char header[] =
      "struct _cfg { int first; };\n"
      "struct _cfg { char second; };\n"
      "typedef struct _cfg CFG;\n"
      "struct _in { struct _a { int a; } a; };\n"
      "union _a { char b; };\n"
      "struct _out { union _a u; };\n";
  std::vector<std::string> warnings;
  const std::string by_name =
      convert(header, "cfgdef", {"_cfg", "CFG", "_out"}, &warnings);
  EXPECT_NE(by_name.find("type _cfg = record\r\n\tfirst"), std::string::npos)
      << by_name;
  EXPECT_NE(by_name.find("type CFG = _cfg;"), std::string::npos) << by_name;
  EXPECT_NE(by_name.find("type _out = record\r\n\tu                    : record"
                         "\r\n\t\ta                    : integer;"),
            std::string::npos)
      << by_name;
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "2: redefinition of 'struct _cfg', first defined at line 1; "
                "the first definition is kept",
                "5: redefinition of 'union _a', first defined at line 4; the "
                "first definition is kept"}));
  // The default run stops at the end of the first struct _cfg.
  std::vector<Warning> plain;
  EXPECT_EQ(convert_string(header, &plain),
            convert("struct _cfg { int first; };\n", "cfgdef", {"_cfg"}));
  EXPECT_TRUE(plain.empty());
}

// A record the header does not define, or only as something else, names
// itself and writes nothing.
TEST(RecordList, MissingRecordWritesNothing) {
  for (const char* name : {"_nope", "NAMELEN", "struct", "PNETADDR", "NUM"}) {
    ConvertResult result;
    const std::string header = std::string(kMessages) +
                               "typedef struct _netaddr *PNETADDR;\n"
                               "typedef int NUM;\n";
    EXPECT_EQ(convert(header, "m", {"_netaddr", name}, nullptr, &result), "");
    EXPECT_FALSE(result.head_found);
    EXPECT_EQ(result.missing_record, name);
  }
}

// znnp is declared only where a field uses it, also deep inside; the unit
// cfgdef with _cfg alone keeps the fixed head.
TEST(RecordList, ZnnpOnlyWhereNeeded) {
  const char header[] =
      "#define N 2\n"
      "struct _cfg { struct { znnp aka[N]; } inner; int port; };\n"
      "struct _plain { int port; };\n";
  const std::string znnp =
      "type znnp = record\r\nzone, net : word;\r\nnode, point : word;\r\nend;\r\n";
  const std::string streamed = convert(header, "user", {});
  EXPECT_EQ(streamed.substr(0, 54),
            "unit user;\r\n\r\ninterface\r\n\r\nconst\r\n\tN = 2;\r\n\r\ntype znnp");
  EXPECT_NE(convert(header, "user", {"_cfg"}).find(znnp), std::string::npos);
  EXPECT_EQ(convert(header, "user", {"_plain"}).find("znnp"), std::string::npos);
  EXPECT_EQ(convert("struct _cfg { int a; };", "user", {}),
            with_crlf("unit user;\n\ninterface\n\ntype _cfg = record\n"
                      "\ta                    : integer;\nend;\n\n"
                      "implementation\n\nend.\n"));
  EXPECT_EQ(convert("struct _cfg { int a; };", "cfgdef", {"_cfg"}),
            convert_string("struct _cfg { int a; };"));
}

// For the unit cfgdef, -r _cfg writes what the run without it writes.
TEST(RecordList, CfgByNameIsTheDefaultUnit) {
  const char* const headers[] = {
      "struct _cfg { int a; };",
      "#define LEN 4\n#define N (LEN*2)\ntypedef struct { word z; } addr_t;\n"
      "struct _cfg { char s[N]; addr_t a[LEN]; znnp k; union { int i; long l; } u;\n"
      "  unsigned f : 3, g : 2; char c; };\n",
      "#pragma pack(2)\ntypedef struct _cfg { char c; int i; char *p; } CFG;\n",
  };
  for (const char* h : headers) {
    std::vector<std::string> by_name, plain;
    std::vector<Warning> w;
    EXPECT_EQ(convert(h, "cfgdef", {"_cfg"}, &by_name), convert_string(h, &w)) << h;
    for (const Warning& x : w) plain.push_back(warning_line(x));
    EXPECT_EQ(by_name, plain) << h;
  }
}

// A record named by a reserved word is declared, and named, with a '_'.
TEST(RecordList, ReservedWordRecordGetsItsUnderscore) {
  UnitNames names = names_of("u", {"file", "_x"});
  names.record_names[0] = "_file";
  const std::string unit = convert_string(
      "struct file { int a; };\nstruct _x { struct file f[2]; };\n", nullptr,
      nullptr, {}, names);
  EXPECT_NE(unit.find("type _file = record\r\n"), std::string::npos) << unit;
  EXPECT_NE(unit.find("\tf                    : array [0..1] of _file;\r\n"),
            std::string::npos)
      << unit;
}

// A constant named like the unit or a record it declares is written out.
TEST(RecordList, ConstantsDoNotHideTheUnitsNames) {
  const char header[] =
      "#define USER 8\n#define PAIR 2\n"
      "struct pair { char n[USER]; };\n"
      "struct _usr { struct pair p[PAIR]; };\n";
  const std::string unit = convert(header, "user", {"PAIR", "_usr"});
  EXPECT_EQ(unit, "");  // no struct or typedef PAIR: the tag is 'pair'
  const std::string named = convert(header, "user", {"pair", "_usr"});
  EXPECT_NE(named.find("n                    : array [0..7] of char;"),
            std::string::npos)
      << named;
  EXPECT_NE(named.find("p                    : array [0..1] of pair;"),
            std::string::npos)
      << named;
  EXPECT_EQ(named.find("PAIR ="), std::string::npos) << named;
}

}  // namespace
