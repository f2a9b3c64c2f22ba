// Copyright 2026 The tovimar Authors.

#include "warning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert.h"
#include "test_text.h"

namespace {

std::string nested(const std::string& open, int depth, const std::string& inner,
                   const std::string& close) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

// Macros M0 to M`n`, each the one before it twice, or once when `chain`.
std::string macro_ladder(int n, bool chain) {
  std::string s = "#define M0 x\n";
  for (int i = 1; i <= n; ++i) {
    const std::string prev = "M" + std::to_string(i - 1);
    s += "#define M" + std::to_string(i) + " " + prev + (chain ? "" : " " + prev) + "\n";
  }
  return s;
}

// Every warning that says the record lost the C layout from some field on
// has a kind that says so, and no other, whatever the header spells. The
// headers give the warnings themselves, so a changed kind shows here.
TEST(Warning, BreaksLayoutOnlyWhenAFieldIsMisplaced) {
  struct {
    std::string before;  // file scope, before struct _cfg
    std::string body;    // the members
    bool breaks;
  } cases[] = {
      // A member left out, or of a size not known: later fields move.
      {"", "struct nodef x;", true},
      {"", "int a[0];", true},
      {"", "int a[];", true},
      {"", "int a[-1];", true},
      {"", "int a[08];", true},
      {"", "int a[1 +];", true},
      {"", "int a[0xFFFFFFFFFFFFFFFFu];", true},
      {"", "int a[3;", true},
      {"", "int f(void);", true},
      {"", "void v;", true},
      {"", "float b : 3;", true},
      {"", "int b : 17;", true},
      {"", "int b : +;", true},
      {"", "int b : N;", true},
      {"", "typedef int t;", true},
      {"", "flags;", true},
      {"", "[3] x;", true},
      {"", "@ x;", true},
      {"", "int a, ;", true},
      {"", "int (a;", true},
      {"", "int a b, c;", true},
      {"", nested("struct { ", 101, "int a;", " } s;"), true},
      {"", "int " + nested("(", 70, "a", ")") + ";", true},
      {"typedef long word;\n", "word w;", true},
      // A type the unit does not declare: its size is not known.
      {"", "Int n;", true},
      {"", "sword s; int b;", true},
      {macro_ladder(21, false), "char c[M21];", true},
      {macro_ladder(202, true), "int M202;", true},
      // The unit is right, or right under an assumption it names.
      {"", "char *p;", false},
      {"", "char far *p;", false},
      {"", "long long t;", false},
      {"", "struct { int a; };", false},  // written as a named field
      {"", "int type;", false},
      {"", "int a }; int after;", false},
      {"", "char s[MAXLEN];", false},
      {"", "struct inner { int a; };", false},
      {"", "#ifdef ISDN\nint i;\n#endif", false},
      {"", "#error the record no longer matches; nothing written", false},
      {"", "#warning nothing written", false},
      {"#pragma pack(4)\n", "int a;", false},
      {"#include \"gone.h\"\n", "int a;", false},
      // Names that spell the ends of warnings that do break it.
      {"#include \"the record no longer matches the C layout\"\n", "int a;",
       false},
      {"#include \"x; nothing written\"\n", "int a;", false},
      {"#include \"x expansion cut\"\n", "int a;", false},
      {"", "struct nothing_written { int a; };", false},
      {"#define Type 3\n", "char a[Type];", false},
      {"", "int a; // C:\\\nint b;", false},
      {"", "int a;", false},  // end of input before the closing '}'
  };
  for (const auto& c : cases) {
    const bool closed = c.body != "int a;" || !c.before.empty();
    std::string header = c.before + cfg_struct(c.body);
    if (!closed) header.erase(header.rfind("};\n"));
    std::vector<Warning> warnings;
    convert_string(header, &warnings);
    const std::string shown = c.body.substr(0, 40);
    std::string all;
    bool any_breaks = false;
    for (const Warning& w : warnings) {
      all += w.text + "\n";
      any_breaks = any_breaks || breaks_layout(w.kind);
    }
    ASSERT_FALSE(warnings.empty()) << shown;
    // The first warning is the one the case is about; what follows from it
    // may add others.
    EXPECT_EQ(breaks_layout(warnings[0].kind), c.breaks) << shown << "\n" << all;
    EXPECT_EQ(any_breaks, c.breaks) << shown << "\n" << all;
  }
}

}  // namespace
