// Copyright 2026 The tovimar Authors.

#include "warning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler_settings.h"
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

// A WarningText quotes and shows the header's text as quoted() and
// append_escaped() do, whatever byte stands at whatever place: the bytes
// are looked at 8 at a time, so texts of each length around a word, and
// around the length past which a quote is cut, have a byte that is not
// printable ASCII put at every place.
TEST(WarningText, PutsTheHeadersTextAsQuotedAndEscaped) {
  const std::string printable =
      " !~ member_x9 ' \\ \" abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTU"
      "VWXYZ0123456789_ member_y9 ' \\ \" ~!";
  ASSERT_GT(printable.size(), 70u);
  WarningText text;  // one, reused: its room must not leak into the next
  for (const size_t length : {0, 1, 7, 8, 9, 15, 16, 17, 59, 60, 61, 64, 70}) {
    const std::string plain = printable.substr(0, length);
    text.clear();
    text.put_quoted(plain);
    EXPECT_EQ(text.view(), ::quoted(plain)) << length;
    for (const char odd : {'\0', '\x01', '\x1f', '\x7f', '\x80', '\xff'}) {
      for (size_t at = 0; at < length; ++at) {
        std::string header_text = plain;
        header_text[at] = odd;
        text.clear();
        text.put("member ").put_quoted(header_text).put(" and ");
        text.put_shown(header_text);
        std::string shown;
        append_escaped(shown, header_text, true);
        ASSERT_EQ(text.view(), "member " + ::quoted(header_text) + " and " + shown)
            << "byte " << int(static_cast<unsigned char>(odd)) << " at " << at
            << " of " << length;
      }
    }
  }
  // What each kind of byte becomes, told outright.
  text.clear();
  text.put_quoted(std::string("a\0b\x1b\x7f\x80\xff", 7));
  text.put(" ").put_shown(std::string("a\0b\x1b\x7f\x80\xff", 7));
  EXPECT_EQ(text.view(),
            "'a\\x00b\\x1b\\x7f\\x80\\xff' a\\x00b\\x1b\\x7f\x80\xff");
  text.clear();
  text.put_quoted(std::string(61, 'n'));
  EXPECT_EQ(text.view(), "'" + std::string(60, 'n') + "...'");
}

// The end of a pointer's warning is made once for each kind of pointer
// and then reused: in each memory model, every kind met after the others,
// and met again, is told of as it is in a record of that member alone.
TEST(WarningText, PointersMetAgainAreToldOfAsBefore) {
  const std::vector<std::string> kinds = {
      "char *{};",        "char near *{};",        "char far *{};",
      "int (*{})(void);", "int (near *{})(void);", "int (far *{})(void);"};
  std::string members;
  for (size_t pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < kinds.size(); ++i) {
      // The second pass in the other order.
      const size_t k = pass == 0 ? i : kinds.size() - 1 - i;
      std::string member = kinds[k];
      member.replace(member.find("{}"), 2,
                     std::string(pass == 0 ? "a" : "b") + std::to_string(k));
      members += member + "\n";
    }
  for (const MemoryModel model :
       {MemoryModel::kTiny, MemoryModel::kSmall, MemoryModel::kMedium,
        MemoryModel::kCompact, MemoryModel::kLarge, MemoryModel::kHuge}) {
    CompilerSettings compiler;
    compiler.model = model;
    std::vector<Warning> warnings;
    convert_string(cfg_struct(members), &warnings, nullptr, {}, UnitNames(),
                   compiler);
    ASSERT_EQ(warnings.size(), 2 * kinds.size()) << model_name(model);
    for (size_t k = 0; k < kinds.size(); ++k) {
      std::string alone = kinds[k];
      alone.replace(alone.find("{}"), 2, "a" + std::to_string(k));
      std::vector<Warning> of_alone;
      convert_string(cfg_struct(alone), &of_alone, nullptr, {}, UnitNames(),
                     compiler);
      ASSERT_EQ(of_alone.size(), 1u) << alone;
      const std::string& first = of_alone[0].text;
      EXPECT_EQ(warnings[k].text, first) << model_name(model);
      std::string again = warnings[2 * kinds.size() - 1 - k].text;
      const std::string name = "'b" + std::to_string(k) + "'";
      ASSERT_EQ(again.find(name), 7u) << again;
      again.replace(7, name.size(), "'a" + std::to_string(k) + "'");
      EXPECT_EQ(again, first) << model_name(model);
      EXPECT_NE(first.find(model_name(model)), std::string::npos) << first;
    }
  }
}

}  // namespace
