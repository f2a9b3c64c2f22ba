// Copyright 2026 The tovimar Authors.

#include "convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

std::string with_crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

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

TEST(ConvertHeader, WholeHeader) {
  std::vector<Warning> warnings;
  ConvertResult result;
  EXPECT_EQ(convert_string(kHeader, &warnings, &result), unit_of(kHeaderFields));
  EXPECT_TRUE(result.head_found);
  EXPECT_TRUE(warnings.empty());
  // Nothing after the closing line is read.
  EXPECT_EQ(result.lines_read, 18);
}

TEST(ConvertHeader, UnitHeadAndTailAreExact) {
  EXPECT_EQ(convert_string("struct _cfg\n{\n};\n"),
            "unit cfgdef;\r\n\r\ninterface\r\n\r\ntype znnp = record\r\n"
            "zone, net : word;\r\nnode, point : word;\r\nend;\r\n\r\n"
            "type _cfg = record\r\nend;\r\n\r\nimplementation\r\n\r\nend.\r\n");
}

TEST(ConvertHeader, CrLfAndCtrlZ) {
  EXPECT_EQ(convert_string(with_crlf(kHeader)), unit_of(kHeaderFields));
  // Ctrl-Z ends the input: the tail follows what was read before it.
  std::vector<Warning> warnings;
  EXPECT_EQ(convert_string("struct _cfg\r\n{\r\nint a;\r\n\x1aint b;\r\n};\r\n",
                           &warnings),
            unit_of({{"a", "integer"}}));
  ASSERT_EQ(warnings.size(), 1u);  // no closing line before the end
  EXPECT_NE(warnings[0].text.find("end of input"), std::string::npos);
}

TEST(ConvertHeader, HeadLines) {
  struct {
    const char* header;
    std::vector<std::pair<std::string, std::string>> fields;
  } cases[] = {
      // The brace on the head line: the first member is kept.
      {"struct _cfg {\nint a;\n};\n", {{"a", "integer"}}},
      {"struct _cfg{\nint a;\n};\n", {{"a", "integer"}}},
      {"struct _cfg /* config */ {\nint a;\n};\n", {{"a", "integer"}}},
      {"struct _cfg\t{ // config\nint a;\n};\n", {{"a", "integer"}}},
      // Members after the brace on the head line are read too.
      {"struct _cfg { int a;\nint b;\n};\n",
       {{"a", "integer"}, {"b", "integer"}}},
      {"struct _cfg { int a; };\nint b;\n", {{"a", "integer"}}},
      // Not the head: other names, forward declarations, variables,
      // indented lines and lines inside comments.
      {"struct _cfgx\n{\nint x;\n};\nstruct _cfg\n{\nint a;\n};\n",
       {{"a", "integer"}}},
      {"struct _cfg;\nstruct _cfg *p;\nstruct _cfg\n{\nint a;\n};\n",
       {{"a", "integer"}}},
      {"  struct _cfg\n{\nint x;\n};\nstruct _cfg\n{\nint a;\n};\n",
       {{"a", "integer"}}},
      {"/*\nstruct _cfg\n{\nint x;\n};\n*/\nstruct _cfg\n{\nint a;\n};\n",
       {{"a", "integer"}}},
      // A "/*" in a string literal before the head hides nothing.
      {"#define WILD \"*/*\"\nstruct _cfg\n{\nint a;\n};\n",
       {{"a", "integer"}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(convert_string(c.header), unit_of(c.fields)) << c.header;
}

TEST(ConvertHeader, LineAfterHeadIsSkipped) {
  std::vector<Warning> warnings;
  EXPECT_EQ(convert_string("struct _cfg\n  { /* open */\nint a;\n};\n",
                           &warnings),
            unit_of({{"a", "integer"}}));
  EXPECT_TRUE(warnings.empty());

  EXPECT_EQ(convert_string("struct _cfg\nint lost;\nint a;\n};\n", &warnings),
            unit_of({{"a", "integer"}}));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].line, 2);
}

TEST(ConvertHeader, ClosingLines) {
  for (const char* closing : {"};", " };", "} ;", "}; /* end */", "}",
                              "\t}\t;", "} cfg;", "/* x */ };"}) {
    std::vector<Warning> warnings;
    const std::string header =
        std::string("struct _cfg\n{\nint a;\n") + closing + "\nint b;\n";
    EXPECT_EQ(convert_string(header, &warnings), unit_of({{"a", "integer"}}))
        << closing;
    EXPECT_TRUE(warnings.empty()) << closing;
  }
  // A closing brace behind the last member still ends the body.
  EXPECT_EQ(convert_string("struct _cfg\n{\nint a; };\nint b;\n"),
            unit_of({{"a", "integer"}}));
}

TEST(ConvertHeader, EmptyAndUnfinishedBodies) {
  std::vector<Warning> warnings;
  EXPECT_EQ(convert_string("struct _cfg\n{\n};\n", &warnings), unit_of({}));
  EXPECT_TRUE(warnings.empty());

  // Input ending after the brace line, or even after the head line.
  for (const char* header : {"struct _cfg\n{\n", "struct _cfg\n",
                             "struct _cfg {", "struct _cfg\n{\nint a;"}) {
    warnings.clear();
    const std::string unit = convert_string(header, &warnings);
    EXPECT_EQ(unit.substr(0, kUnitHead.size()), kUnitHead) << header;
    EXPECT_EQ(unit.substr(unit.size() - kUnitTail.size()), kUnitTail)
        << header;
    ASSERT_FALSE(warnings.empty()) << header;
    EXPECT_NE(warnings.back().text.find("end of input"), std::string::npos);
  }
}

TEST(ConvertHeader, NoHeadWritesNothing) {
  for (const char* header :
       {"", "\n\n", "struct other {\nint a;\n};\n", "struct _cfg;\n",
        "int x;", "\x1astruct _cfg\n{\n};\n"}) {
    ConvertResult result;
    EXPECT_EQ(convert_string(header, nullptr, &result), "") << header;
    EXPECT_FALSE(result.head_found) << header;
  }
}

TEST(ConvertHeader, NestedBlocksWriteNothingAndWarnOnce) {
  std::vector<Warning> warnings;
  const char header[] =
      "struct _cfg\n"
      "{\n"
      "  int a;\n"
      "  union {\n"
      "    int x;\n"
      "    struct { int y; } deep;\n"
      "  } u;\n"
      "  int b; struct { int z; } s; int c;\n"
      "};\n";
  EXPECT_EQ(convert_string(header, &warnings),
            unit_of({{"a", "integer"}, {"b", "integer"}, {"c", "integer"}}));
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].line, 4);
  EXPECT_EQ(warnings[1].line, 8);

  // A nested block may be the last thing before the structure's end.
  warnings.clear();
  EXPECT_EQ(convert_string("struct _cfg\n{\nint a;\nstruct { int y; } };\n"
                           "int after;\n",
                           &warnings),
            unit_of({{"a", "integer"}}));
  ASSERT_EQ(warnings.size(), 1u);  // the nested block, and no missing end
}

TEST(ConvertHeader, CommentsAcrossLinesAndLongLines) {
  const std::string long_name(200, 'n');
  std::vector<Warning> warnings;
  EXPECT_EQ(convert_string("struct _cfg\n{\n  int a; /* old:\n  int gone;\n"
                           "  */ int b;\n  char " + long_name + "[3];\n};\n",
                           &warnings),
            unit_of({{"a", "integer"},
                     {"b", "integer"},
                     {long_name, "array [0..2] of char"}}));
  EXPECT_TRUE(warnings.empty());
}

TEST(ConvertHeader, WarningsCarryLineNumbersInOrder) {
  std::vector<Warning> warnings;
  convert_string("struct _cfg\n{\nchar *p;\n#if X\nint type;\nint q\n}\n",
                 &warnings);
  ASSERT_EQ(warnings.size(), 4u);
  EXPECT_EQ(warnings[0].line, 3);
  EXPECT_NE(warnings[0].text.find("pointer"), std::string::npos);
  EXPECT_EQ(warnings[1].line, 4);
  EXPECT_NE(warnings[1].text.find("preprocessor"), std::string::npos);
  EXPECT_EQ(warnings[2].line, 5);
  EXPECT_EQ(warnings[3].line, 6);
  EXPECT_NE(warnings[3].text.find("missing ';'"), std::string::npos);
}

TEST(ConvertHeader, NoWordsCarryOverFromEarlierLines) {
  // A line of one word after a full member must not reuse its words.
  std::vector<Warning> warnings;
  EXPECT_EQ(convert_string("struct _cfg\n{\nint port;\nflag\n{\n};\n",
                           &warnings),
            unit_of({{"port", "integer"}}));
}

}  // namespace
