// Copyright 2026 The tovimar Authors.

#include "translate.h"

#include "comments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Table-driven tests for the C-to-Pascal member translation and its literal parser. Input lines go
// through translate_members, and the output is compared with text built independently by a small
// helper or spelled out in full. The quick path for plain lines is checked against the general
// one, which first needs its comments removed by strip_comments. Output and warnings are appended
// by the code under test, so the tests start from empty strings and vectors or clear them between
// calls.
struct Field {
  std::string name;
  std::string type;
};

// Builds the expected field lines the slow, obvious way.
std::string lines_of(const std::vector<Field>& fields) {
  std::string out;
  for (const Field& f : fields) {
    std::string name = f.name;
    // The guard matters because resize also shortens: a 25-letter name would lose five letters
    // without it. "port" gains 16 blanks here, which puts the colon in the same column as for
    // other short names.
    if (name.size() < 20) name.resize(20, ' ');
    out += "\t" + name + " : " + f.type + ";\r\n";
  }
  return out;
}

struct Case {
  const char* line;
  // Expected lines in declarator order. An empty list makes lines_of return "", so such a case
  // also proves that nothing was written.
  std::vector<Field> fields;
  // How many warnings are expected, not what they say; WarningsSayWhy looks at the wording.
  int warnings;
};

// Two kinds of failure behave differently. A bad count drops just its own member, so "char a[0],
// b;" still yields b, while a grammar error takes back the whole declaration, so "char a, *p;"
// loses a as well. Neighbouring declarations survive either way. Bounds are the count less one:
// 0x20 is 32 and gives 0..31, octal 010 is 8 and gives 0..7.
const Case kCases[] = {
    // Ordinary members: the type table, arrays, white space and comments
    // that were already stripped by the time a line gets here.
    {"int port;", {{"port", "integer"}}, 0},
    {"word zone;", {{"zone", "word"}}, 0},
    {"byte flag;", {{"flag", "byte"}}, 0},
    {"char c;", {{"c", "char"}}, 0},
    {"ulong serial;", {{"serial", "longint"}}, 0},
    {"long offset;", {{"offset", "longint"}}, 0},
    {"znnp aka;", {{"aka", "znnp"}}, 0},
    {"char name[36];", {{"name", "array [0..35] of char"}}, 0},
    {"znnp aka[10];", {{"aka", "array [0..9] of znnp"}}, 0},
    {"char big[32768];", {{"big", "array [0..32767] of char"}}, 0},
    {"char big[40000];", {{"big", "array [0..39999] of char"}}, 0},
    {"unsigned flags;", {{"flags", "unsigned"}}, 0},
    {"Int n;", {{"n", "Int"}}, 0},
    {"int x;   ", {{"x", "integer"}}, 0},
    // Every bracket pair counts, and counts are read as C reads them.
    {"word grid[2][3];",
     {{"grid", "array [0..1] of array [0..2] of word"}}, 0},
    {"char hx[0x20];", {{"hx", "array [0..31] of char"}}, 0},
    {"char oc[010];", {{"oc", "array [0..7] of char"}}, 0},
    {"char su[12UL];", {{"su", "array [0..11] of char"}}, 0},
    {"char one[1];", {{"one", "array [0..0] of char"}}, 0},
    {"char s[MAXLEN];", {{"s", "array [0..MAXLEN-1] of char"}}, 0},
    {"char s[MAX + 1];", {{"s", "array [0..(MAX + 1)-1] of char"}}, 0},
    {"char s[2*(N\t+1)];", {{"s", "array [0..(2*(N +1))-1] of char"}}, 0},
    {"char s[ 10 ];", {{"s", "array [0..9] of char"}}, 0},
    {"char s [10] ;", {{"s", "array [0..9] of char"}}, 0},
    // Type words are joined by one blank and passed through when unknown.
    {"unsigned long total;", {{"total", "unsigned long"}}, 0},
    {"unsigned \t long total;", {{"total", "unsigned long"}}, 0},
    {"int x ;", {{"x", "integer"}}, 0},
    // Several declarators and several declarations on a line.
    {"int a, b;", {{"a", "integer"}, {"b", "integer"}}, 0},
    {"char a[2],b ,c[3];",
     {{"a", "array [0..1] of char"}, {"b", "char"},
      {"c", "array [0..2] of char"}},
     0},
    {"int a; long b;", {{"a", "integer"}, {"b", "longint"}}, 0},
    {"int a;;", {{"a", "integer"}}, 0},
    // A missing ';' is reported, the declaration still translated.
    {"int port", {{"port", "integer"}}, 1},
    // Reserved words get a leading '_'.
    {"int type;", {{"_type", "integer"}}, 1},
    {"word End;", {{"_End", "word"}}, 1},
    {"int types;", {{"types", "integer"}}, 0},
    // Bad counts drop only their own member.
    {"char s[];", {}, 1},
    {"char s[0];", {}, 1},
    {"char s[0x0];", {}, 1},
    {"char s[-3];", {}, 1},
    {"char s[08];", {}, 1},
    {"char s[\"x\"];", {}, 1},
    {"char a[0], b;", {{"b", "char"}}, 1},
    {"char g[2][0];", {}, 1},
    // Outside the grammar: nothing written, one warning.
    {"char *p;", {}, 1},
    {"char a, *p;", {}, 1},
    {"int f : 3;", {}, 1},
    {"int (*fn)(void);", {}, 1},
    {"int;", {}, 1},
    {"port;", {}, 1},
    {"s[3];", {}, 1},
    {"int a,;", {}, 1},
    {"int , a;", {}, 1},
    {"char s[3;", {}, 1},
    {"int a = 3;", {}, 1},
    {"int \x01 a;", {}, 1},
    {"int a; char *p; word w;", {{"a", "integer"}, {"w", "word"}}, 1},
    // Nothing to translate.
    {"   ", {}, 0},
    {";", {}, 0},
};

TEST(TranslateMembers, TableOfMemberLines) {
  for (const Case& c : kCases) {
    std::string out;
    std::vector<std::string> warnings;
    translate_members(c.line, out, warnings);
    EXPECT_EQ(out, lines_of(c.fields)) << "line: " << c.line;
    EXPECT_EQ(int(warnings.size()), c.warnings) << "line: " << c.line;
  }
}

// The quick path for plain lines must write exactly what the general
// translation writes, and turn down every line it cannot take whole.
TEST(TranslateSimpleMember, AgreesWithTheGeneralTranslation) {
  const char* taken[] = {
      "int port;", "  word  zone ;  ", "char name[36];", "char s [10] ;",
      "znnp aka[999999999];", "Int n;", "long abcdefghijklmnopqrstuvwxyz;",
      "\tbyte\tb\t;\t", "char x[1];", "int a; // note", "int a; /* n */ ",
      "int a;/**/", "int a; /* a /* b */"};
  // Many of these are valid C that the general path translates; they are declined because they
  // need more than the quick path does. "int type;" is one: it calls for a warning, and this
  // function has nowhere to put one. 1000000000 has ten digits, one too many.
  const char* declined[] = {
      "int type;", "int a, b;", "unsigned long total;", "char s[0];",
      "char s[010];", "char s[0x10];", "char s[ 10 ];", "char s[10u];",
      "char s[1000000000];", "char s[N];", "word grid[2][3];", "char *p;",
      "int port", "int a; int b;", "int;", "x;", "int a;;", "int f : 3;",
      "", "   ", "int a; x", "int 9a;", "int a; /* open", "int a; / x",
      "int a; /* x */ y", "int a; /* x */ /* y */", "int /* x */ a;",
      "int a; /* x */ // y"};
  for (const char* line : taken) {
    std::string quick, general, scratch;
    std::vector<std::string> warnings;
    bool in_block = false;
    ASSERT_TRUE(translate_simple_member(line, quick)) << line;
    // The quick path reads past a closing comment itself, but translate_members expects comments
    // to be gone already, so only the general side is stripped.
    translate_members(strip_comments(line, in_block, scratch), general,
                      warnings);
    EXPECT_FALSE(in_block) << line;
    EXPECT_EQ(quick, general) << line;
    EXPECT_TRUE(warnings.empty()) << line;
  }
  for (const char* line : declined) {
    // Starting from text that is not empty shows that a refusal neither appends to the output nor
    // clears it.
    std::string quick = "kept";
    EXPECT_FALSE(translate_simple_member(line, quick)) << line;
    EXPECT_EQ(quick, "kept") << line;
  }
}

TEST(TranslateMembers, NulBytesAreNoTokens) {
  using namespace std::string_literals;
  // A NUL byte is neither an operator nor part of a literal suffix.
  for (const std::string& line : {"char t[1\0];"s, "char t[0x1\0+1];"s,
                                  "char t[N\0];"s, "int a\0;"s}) {
    std::string out;
    std::vector<std::string> warnings;
    translate_members(line, out, warnings);
    EXPECT_EQ(out, "") << line.size();
    ASSERT_EQ(warnings.size(), 1u) << line.size();
    // The NUL has to appear as the four characters \x00, so nothing below a blank may reach the
    // message.
    for (char c : warnings[0]) EXPECT_GE(c, 0x20) << warnings[0];
  }
}

TEST(TranslateMembers, FieldLineLayout) {
  std::string out;
  std::vector<std::string> warnings;
  translate_members("int port;", out, warnings);
  EXPECT_EQ(out, "\tport                 : integer;\r\n");

  // A name of 20 characters or more is written whole, then " : ".
  out.clear();
  translate_members("word abcdefghijklmnopqrstuvwxy;", out, warnings);
  EXPECT_EQ(out, "\tabcdefghijklmnopqrstuvwxy : word;\r\n");
  out.clear();
  // Exactly 20 letters is the boundary: the padding is zero and " : " follows the name directly.
  translate_members("word abcdefghijklmnopqrst;", out, warnings);
  EXPECT_EQ(out, "\tabcdefghijklmnopqrst : word;\r\n");
  // The warnings were never cleared in between, so this one check covers all three calls.
  EXPECT_TRUE(warnings.empty());
}

// The name and type together far exceed the 160-byte stack buffer of the quick path; the general
// path grows the output string instead. The numeric bound is computed, 70000 to 69999, while the
// named one is left for Pascal to evaluate as MAXIMUM_LENGTH-1.
TEST(TranslateMembers, LongTextIsNeverCut) {
  const std::string type(300, 't');
  const std::string name(500, 'n');
  std::string out;
  std::vector<std::string> warnings;
  translate_members(type + " " + name + "[70000][MAXIMUM_LENGTH];", out,
                    warnings);
  EXPECT_EQ(out, "\t" + name + " : array [0..69999] of array "
                 "[0..MAXIMUM_LENGTH-1] of " + type + ";\r\n");
}

TEST(TranslateMembers, WarningsSayWhy) {
  struct {
    const char* line;
    // A fragment the warning must contain, so the rest of the sentence can be reworded freely.
    const char* says;
  } cases[] = {
      {"char *p;", "pointer"},
      {"int f : 3;", "bit-field"},
      {"int (*fn)(void);", "function"},
      {"int port", "missing ';'"},
      {"int type;", "'_type'"},
      {"char s[];", "empty array count"},
      {"char s[0];", "zero array count"},
      {"char s[-2];", "negative array count"},
      {"int \x01 a;", "\\x01"},
  };
  for (const auto& c : cases) {
    std::string out;
    std::vector<std::string> warnings;
    translate_members(c.line, out, warnings);
    // Must be an ASSERT, since the next line indexes warnings[0].
    ASSERT_EQ(warnings.size(), 1u) << c.line;
    EXPECT_NE(warnings[0].find(c.says), std::string::npos)
        << c.line << " -> " << warnings[0];
  }
}

// The two 20-digit rows straddle the 64-bit limit: both reach 18446744073709551610 before the last
// digit, where adding 5 gives the largest value and adding 6 overflows. "10lL" fails because both
// l's must share one case.
TEST(ParseIntegerLiteral, ReadsWhatCReads) {
  struct {
    const char* text;
    bool ok;
    unsigned long long value;
  } cases[] = {
      {"0", true, 0},           {"7", true, 7},
      {"40000", true, 40000},   {"0x1F", true, 31},
      {"0XfF", true, 255},      {"017", true, 15},
      {"10u", true, 10},        {"10UL", true, 10},
      {"10lu", true, 10},       {"10ll", true, 10},
      {"10ULL", true, 10},      {"10LLu", true, 10},
      {"18446744073709551615", true, 18446744073709551615ull},
      {"18446744073709551616", false, 0},
      {"08", false, 0},         {"0x", false, 0},
      {"0xg", false, 0},        {"10lL", false, 0},
      {"10lul", false, 0},      {"10uu", false, 0},
      {"", false, 0},           {"u", false, 0},
      {"1.5", false, 0},        {"-1", false, 0},
  };
  for (const auto& c : cases) {
    // No row expects 12345, so a call that reports success without storing a value is caught. For
    // rejected text the value is not compared.
    unsigned long long v = 12345;
    EXPECT_EQ(parse_integer_literal(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

}  // namespace
