// Copyright 2026 The tovimar Authors.

#include "cfgtest.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "unit_check.h"

namespace {

using Lines = std::vector<std::string>;

// Splits at CR LF and drops the line ends. A final CR LF adds no empty line, and an empty text
// gives no lines. Text after the last CR LF is reported as a failure but still returned as a line,
// so the caller's comparison can show it.
Lines lines_of(const std::string& text) {
  Lines lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    // EXPECT and not ASSERT: ASSERT returns without a value, which a function returning Lines
    // cannot do.
    EXPECT_NE(end, std::string::npos) << "a line without CR LF";
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    // For an unended last line this goes past the size, which ends the loop as well.
    at = end + 2;
  }
  return lines;
}

// The lines from the first one starting with `first` on.
Lines lines_from(const std::string& text, const std::string& first) {
  Lines all = lines_of(text), out;
  // A non-empty `out` serves as the mark that the first line was found; from then on lines are
  // taken whatever they start with. This skips the opening comment, whose wording the tests leave
  // free. With no match the result is empty and the comparison fails.
  for (const std::string& l : all)
    if (!out.empty() || l.rfind(first, 0) == 0) out.push_back(l);
  return out;
}

// Blanks, line ends and comment continuations squeezed to one blank.
std::string squeezed(const std::string& text) {
  // `\s` matches CR and LF too, so a sentence the generator wrapped over several lines can be
  // searched for as one string.
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

// The offsets expected below follow from a 2-byte int, a 2-byte pointer and no padding: a at 0,
// type at 1, links at 3 (two elements of 3 bytes), u at 9 (its larger member, 2 bytes), the
// bit-field's unit at 11, name at 13, and 15 bytes in all. A changed field here shifts the numbers
// in both tests that use this header.
const char kHeader[] =
    "struct _cfg {\n"
    "  char a;\n"
    "  int type;\n"
    "  struct { int zone; char net; } links[2];\n"
    "  union { int i; char c; } u;\n"
    "  unsigned flag : 1;\n"
    "  char *name;\n"
    "};\n";

// The bit-field `flag` has no address, so offsetof cannot take it and no check names it. It shows
// only in the gap between the end of u at 11 and name at 13. Of the array, the members of element
// 0 are checked; the size of links covers the rest.
TEST(Cfgtest, CChecksEveryFieldWithAnAddressAndTheSize) {
  const std::string c = cfgtest_c(layout_of(kHeader));
  // rfind with position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(c.rfind("/* cfgtest.c: ", 0), 0u);
  // Each check is a typedef of an array type: a true comparison gives size 1, a false one size -1,
  // which a C compiler must reject. The layout is thus tested by compiling alone, with nothing to
  // run.
  EXPECT_EQ(
      lines_from(c, "#include"),
      (Lines{
          "#include <stddef.h>",
          "#include \"cfgdef.h\"",
          "",
          "typedef char offset_of_a[offsetof(struct _cfg, a) == 0 ? 1 : -1];",
          "typedef char size_of_a[sizeof(((struct _cfg *)0)->a) == 1 ? 1 : -1];",
          "typedef char offset_of_type[offsetof(struct _cfg, type) == 1 ? 1 : -1];",
          "typedef char size_of_type[sizeof(((struct _cfg *)0)->type) == 2 ? 1 : -1];",
          "typedef char offset_of_links[offsetof(struct _cfg, links) == 3 ? 1 : -1];",
          "typedef char size_of_links[sizeof(((struct _cfg *)0)->links) == 6 ? 1 : -1];",
          "typedef char offset_of_links_0_zone[",
          "    offsetof(struct _cfg, links[0].zone) == 3 ? 1 : -1];",
          "typedef char size_of_links_0_zone[",
          "    sizeof(((struct _cfg *)0)->links[0].zone) == 2 ? 1 : -1];",
          "typedef char offset_of_links_0_net[",
          "    offsetof(struct _cfg, links[0].net) == 5 ? 1 : -1];",
          "typedef char size_of_links_0_net[",
          "    sizeof(((struct _cfg *)0)->links[0].net) == 1 ? 1 : -1];",
          "typedef char offset_of_u[offsetof(struct _cfg, u) == 9 ? 1 : -1];",
          "typedef char size_of_u[sizeof(((struct _cfg *)0)->u) == 2 ? 1 : -1];",
          "typedef char offset_of_u_i[offsetof(struct _cfg, u.i) == 9 ? 1 : -1];",
          "typedef char size_of_u_i[sizeof(((struct _cfg *)0)->u.i) == 2 ? 1 : -1];",
          "typedef char offset_of_u_c[offsetof(struct _cfg, u.c) == 9 ? 1 : -1];",
          "typedef char size_of_u_c[sizeof(((struct _cfg *)0)->u.c) == 1 ? 1 : -1];",
          "typedef char offset_of_name[offsetof(struct _cfg, name) == 13 ? 1 : -1];",
          "typedef char size_of_name[sizeof(((struct _cfg *)0)->name) == 2 ? 1 : -1];",
          "typedef char size_of__cfg[sizeof(struct _cfg) == 15 ? 1 : -1];",
      }));
  // C89 as the DOS compilers take it.
  EXPECT_EQ(c.find("//"), std::string::npos);
  EXPECT_EQ(c.find("_Static_assert"), std::string::npos);
}

// Unlike the C file, the Pascal program compares when it runs: Ofs gives the compiler's real
// offsets, and the C ones are written in as numbers. The field `type` is a reserved word in
// Pascal, so it appears as `_type` both in the path and in the message.
TEST(Cfgtest, PascalComparesEveryOffsetAndTheSize) {
  const std::string pas = cfgtest_pas(layout_of(kHeader));
  EXPECT_EQ(pas.rfind("(* cfgtest.pas: ", 0), 0u);
  EXPECT_EQ(
      lines_from(pas, "program"),
      (Lines{
          "program cfgtest;",
          "",
          "uses cfgdef;",
          "",
          "var",
          "  c : _cfg;",
          "  differs : Boolean;",
          "",
          "procedure check(const path : string; pas_offset, c_offset : LongInt);",
          "begin",
          "  if pas_offset <> c_offset then",
          "  begin",
          "    Writeln('cfgdef: ', path, ' is at offset ', pas_offset,",
          "      ' in Pascal, ', c_offset, ' in C');",
          "    differs := True;",
          "  end;",
          "end;",
          "",
          "procedure check_size(const name : string; pas_size, c_size : LongInt);",
          "begin",
          "  if pas_size <> c_size then",
          "  begin",
          "    Writeln('cfgdef: SizeOf(', name, ') is ', pas_size,",
          "      ' in Pascal, ', c_size, ' in C');",
          "    differs := True;",
          "  end;",
          "end;",
          "",
          "begin",
          "  differs := False;",
          "  check('a', Ofs(c.a) - Ofs(c), 0);",
          "  check('_type', Ofs(c._type) - Ofs(c), 1);",
          "  check('links', Ofs(c.links) - Ofs(c), 3);",
          "  check('links[0].zone', Ofs(c.links[0].zone) - Ofs(c), 3);",
          "  check('links[0].net', Ofs(c.links[0].net) - Ofs(c), 5);",
          "  check('u', Ofs(c.u) - Ofs(c), 9);",
          "  check('u.i', Ofs(c.u.i) - Ofs(c), 9);",
          "  check('u.c', Ofs(c.u.c) - Ofs(c), 9);",
          "  check('name', Ofs(c.name) - Ofs(c), 13);",
          "  check_size('_cfg', SizeOf(_cfg), 15);",
          "  if differs then Halt(1);",
          "  Writeln('cfgdef: layout ok');",
          "end.",
      }));
}

// The DOS compilers tell names apart by their first 31 characters; a name
// must not be one of <stddef.h> either (a field 't' would give size_t).
TEST(Cfgtest, CheckNamesAreUniqueWithinTheSignificantLength) {
  // The first long name is 31 characters by itself, so with "offset_of_" before it the check names
  // must be shortened, and the three must still differ. The other fields provoke clashes: in.x and
  // in_x both lead to "in_x", and the field _cfg competes with the size check of the record _cfg.
  const std::string c = cfgtest_c(layout_of(
      "struct _cfg {\n"
      "  int configuration_of_the_first_port;\n"
      "  int configuration_of_the_first_port_b;\n"
      "  int configuration_of_the_first_port_c;\n"
      "  int t;\n"
      "  int _cfg;\n"
      "  struct { int x; } in;\n"
      "  int in_x;\n"
      "};\n"));
  // Kept in a named object because the iterator holds a pointer to the regex and would outlive a
  // temporary.
  static const std::regex typedef_name("typedef char (\\w+)\\[");
  std::set<std::string> names;
  size_t count = 0;
  for (auto it = std::sregex_iterator(c.begin(), c.end(), typedef_name);
       it != std::sregex_iterator(); ++it, ++count) {
    const std::string name = (*it)[1];
    EXPECT_LE(name.size(), kCSignificantLength) << name;
    names.insert(name);
  }
  // Eight fields have an address: the three long ones, t, _cfg, in, in.x and in_x. Each has an
  // offset and a size check, which makes 16, and the record's size is the 17th.
  EXPECT_EQ(count, 17u);
  // The set drops duplicates while `count` does not, so the two agree only when no name occurs
  // twice.
  EXPECT_EQ(names.size(), count);
  for (const char* name : {"offset_of_t", "size_of_t", "size_of__cfg",
                           "offset_of_in_x", "offset_of_in_x_2"})
    EXPECT_EQ(names.count(name), 1u) << name;
  // The record's own size keeps its plain name; the field takes another.
  EXPECT_NE(c.find("typedef char size_of__cfg[sizeof(struct _cfg) =="),
            std::string::npos);
}

// Past the declaration that loses the C layout nothing is checked: both
// files say why, quoting the conversion's warning, and the Pascal program
// says so when it runs and fails.
TEST(Cfgtest, NothingIsCheckedPastAFieldTheUnitCannotPlace) {
  const std::string header =
      "struct _cfg {\n"
      "  int a;\n"
      "  struct missing m;\n"
      "  int b;\n"
      "};\n";
  const UnitLayout layout = layout_of(header);
  std::vector<Warning> warnings;
  // Only the warnings are wanted here, to quote the real text instead of a copy that could go
  // stale.
  convert_string(header, &warnings);
  ASSERT_EQ(warnings.size(), 1u);
  const std::string quoted_warning = "cfgdef.h:3: warning: " + warnings[0].text;

  const std::string c = cfgtest_c(layout);
  EXPECT_NE(c.find("offset_of_a["), std::string::npos);
  EXPECT_EQ(c.find("offset_of_b"), std::string::npos);
  EXPECT_EQ(c.find("sizeof(struct _cfg)"), std::string::npos);
  // If the comment is missing, find gives npos and substr throws, which also fails the test.
  const std::string c_comment =
      c.substr(c.find("/* Not checked from here on"));
  // The closing mark straight after the warning shows that the quotation is whole and comes last.
  EXPECT_NE(squeezed(c_comment).find(quoted_warning + " */"), std::string::npos)
      << c_comment;

  const std::string pas = cfgtest_pas(layout);
  EXPECT_NE(pas.find("check('a',"), std::string::npos);
  EXPECT_EQ(pas.find("check('b',"), std::string::npos);
  EXPECT_EQ(pas.find("check_size('_cfg'"), std::string::npos);
  const std::string pas_comment =
      pas.substr(pas.find("(* Not checked from here on"));
  EXPECT_NE(squeezed(pas_comment).find(quoted_warning + " *)"),
            std::string::npos)
      << pas_comment;
  // `differs` is set without any comparison, so that a program that checked only part of the
  // record cannot end as if all were well.
  EXPECT_NE(pas.find("  differs := True;\r\n  Writeln('cfgdef: not checked in "
                     "full: "),
            std::string::npos);
}

// A quoted warning cannot end the comment that quotes it, and long paths
// are broken so that no line is longer than Turbo Pascal reads.
TEST(Cfgtest, QuotedTextAndLongPathsKeepTheFilesWellFormed) {
  // Four nested names of 40 characters, three dots and "[0]" make a path of 166 characters, more
  // than the 127 a line may have, so the generator must break it.
  const std::string long_name(40, 'n');
  const UnitLayout layout = layout_of(
      "struct _cfg {\n"
      "  int a;\n"
      "  struct {\n"
      "    struct { struct { int " + long_name + "; } " + long_name +
      "; } " + long_name + "[2];\n"
      "  } " + long_name + ";\n"
      "  struct missing m\n"
      "#warning */ (* *) } { '\n"
      "  ;\n"
      "  int b;\n"
      "};\n");
  // The counts of reasons must be right first, or the quoting checks below would test nothing.
  ASSERT_EQ(layout.lost_because.size(), 2u);
  const std::string c = cfgtest_c(layout);
  const std::string pas = cfgtest_pas(layout);
  for (const std::string& line : lines_of(c)) EXPECT_LE(line.size(), 127u) << line;
  for (const std::string& line : lines_of(pas)) EXPECT_LE(line.size(), 127u) << line;
  // Outside its comments the C file holds only the includes and checks.
  for (const std::string& line : lines_of(code_of(c, false)))
    EXPECT_TRUE(line.empty() || line.rfind("#include ", 0) == 0 ||
                line.rfind("typedef char ", 0) == 0 ||
                line.rfind("    ", 0) == 0)
        << line;
  // The Pascal file's comments end where they should: the quoted text is
  // left only inside string literals.
  const std::string code = code_of(pas, true);
  EXPECT_EQ(code.find("<unclosed>"), std::string::npos);
  EXPECT_EQ(code.find("#warning"), std::string::npos);
  // The warning ends in a single quote. Inside a Pascal literal it is doubled, and the literal's
  // own closing quote follows, hence three in a row.
  EXPECT_NE(pas.find("#warning */ (* *) } { '''"), std::string::npos);
}

// "cfgdef" is a case of its own: the general rule, four letters and "test", would give "cfgdtest".
// The match is case-sensitive, as "CFGDEF" shows by following the general rule.
TEST(Cfgtest, FilesAreNamedAfterTheUnitInEightCharacters) {
  const struct {
    const char* unit;
    const char* name;
  } cases[] = {
      {"cfgdef", "cfgtest"}, {"user", "usertest"}, {"msgapi", "msgatest"},
      {"ab", "abtest"},      {"CFGDEF", "CFGDtest"},
  };
  for (const auto& c : cases) EXPECT_EQ(layout_test_name(c.unit), c.name) << c.unit;
}

// The header as a C file beside the unit includes it: by its base name in
// the same directory, else by its path from there.
TEST(Cfgtest, HeaderIsIncludedByItsPathFromTheTestFiles) {
  // The current directory is needed when ".." climbs out of it: from /w/src, x.h is /w/src/x.h and
  // "../out/" is /w/out, so the include is "../src/x.h". Two absolute paths can be related without
  // it.
  const struct {
    const char* header;
    const char* test_dir;
    const char* cwd;
    const char* include;
  } cases[] = {
      {"cfgdef.h", "", "/w", "cfgdef.h"},
      {"cfg/user.h", "cfg/", "/w", "user.h"},
      {"./cfg/../cfg/user.h", "cfg//", "/w", "user.h"},
      {"inc/msgapi.h", "out/", "/w", "../inc/msgapi.h"},
      {"user.h", "out/pas/", "/w", "../../user.h"},
      {"x.h", "../out/", "/w/src", "../src/x.h"},
      {"/w/inc/x.h", "", "/w", "inc/x.h"},
      {"/a/b/x.h", "/a/c/", "", "../b/x.h"},
      {"inc/x.h", "/w/", "/w", "inc/x.h"},
      // Without the current directory a relative path is kept as given.
      {"inc/x.h", "/w/", "", "inc/x.h"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(include_name(c.header, c.test_dir, c.cwd), c.include)
        << c.header << " from " << c.test_dir;
}

// The records that convert_header lays out for a unit of `records`.
std::vector<UnitLayout> named_layouts(const std::string& header,
                                      const std::vector<std::string>& records) {
  UnitNames names;
  names.unit = "msgapi";
  names.records = names.record_names = records;
  std::istringstream in(header);
  std::ostringstream out;
  std::vector<UnitLayout> layouts;
  // The unit's text and the warnings are thrown away; the tests use only the layouts.
  convert_header(in, out, [](const Warning&) {}, nullptr, {}, names, &layouts);
  return layouts;
}

// In a unit of several records each check names its record, the C side by
// its C type, and the program's own names leave the unit's visible.
TEST(Cfgtest, SeveralRecordsAreCheckedEachByItsName) {
  // The record is called `differs` on purpose, to collide with the program's own Boolean. Its size
  // is 1 + 2 = 3 with `size` at 1; in the union, d starts at 0, so d.size is at 1 too and the
  // whole is 3 bytes.
  LayoutTest test;
  test.unit = "msgapi";
  test.program = "msgatest";
  test.include = "../inc/msgapi.h";
  test.records = named_layouts(
      "typedef struct { char a; int size; } differs;\n"
      "union _u { char a; differs d; };\n",
      {"differs", "_u"});
  ASSERT_EQ(test.records.size(), 2u);
  // The first struct has no tag, so C can name it only by its typedef; the union has only a tag
  // and needs the keyword.
  EXPECT_EQ(test.records[0].c_type, "differs");
  EXPECT_EQ(test.records[1].c_type, "union _u");
  const std::string c = cfgtest_c(test);
  EXPECT_EQ(c.rfind("/* msgatest.c: the layout test of the unit msgapi.pas,", 0), 0u);
  EXPECT_NE(c.find("\r\n#include \"../inc/msgapi.h\"\r\n"), std::string::npos);
  for (const char* check :
       {"typedef char offset_of_differs_size[offsetof(differs, size) == 1 ? 1 : -1];",
        "typedef char size_of_differs[sizeof(differs) == 3 ? 1 : -1];",
        "typedef char offset_of__u_d_size[offsetof(union _u, d.size) == 1 ? 1 : -1];",
        "typedef char size_of__u[sizeof(union _u) == 3 ? 1 : -1];"})
    EXPECT_NE(c.find(check), std::string::npos) << check;

  const std::string pas = cfgtest_pas(test);
  EXPECT_NE(pas.find("\r\nprogram msgatest;\r\n\r\nuses msgapi;\r\n\r\nvar\r\n"
                     "  c1 : differs;\r\n  c2 : _u;\r\n  differs_ : Boolean;\r\n"),
            std::string::npos)
      << pas;
  for (const char* line :
       {"  check('differs.size', Ofs(c1.size) - Ofs(c1), 1);",
        "  check('_u.d.size', Ofs(c2.d.size) - Ofs(c2), 1);",
        "  check_size('differs', SizeOf(differs), 3);", "    differs_ := True;",
        "  if differs_ then Halt(1);", "  Writeln('msgapi: layout ok');"})
    EXPECT_NE(pas.find(line), std::string::npos) << line;
  // "differs_ :=" does not contain this text, so a match would mean an assignment to the record's
  // name.
  EXPECT_EQ(pas.find("differs :="), std::string::npos);
}

// A record asked for by name that the unit cannot place in full, itself
// or through a record it holds, fails with the warnings that say why.
TEST(Cfgtest, NamedRecordNotPlacedInFullFailsSayingWhy) {
  LayoutTest test;
  test.unit = "msgapi";
  test.cited = "inc/msgapi.h";
  test.records = named_layouts(
      "struct _a { char x; struct missing m; int y; };\n"
      "struct _b { char z; struct _a a; char w; };\n",
      {"_a", "_b"});
  ASSERT_EQ(test.records.size(), 2u);
  for (const UnitLayout& r : test.records) {
    // A negative size marks a record that could not be placed in full.
    EXPECT_LT(r.size, 0) << r.name;
    ASSERT_EQ(r.lost_because.size(), 1u) << r.name;
    EXPECT_EQ(r.lost_because[0].line, 1) << r.name;
  }
  const std::string pas = cfgtest_pas(test);
  EXPECT_NE(pas.find("check('_a.x',"), std::string::npos);
  EXPECT_EQ(pas.find("check('_a.y',"), std::string::npos);
  // Fields before the loss are still checked, even inside the nested record; w comes after it and
  // is not.
  EXPECT_NE(pas.find("check('_b.a.x',"), std::string::npos);
  EXPECT_EQ(pas.find("check('_b.w',"), std::string::npos);
  EXPECT_EQ(pas.find("check_size('_a'"), std::string::npos);
  EXPECT_NE(squeezed(pas).find("differs := True; Writeln('msgapi: not checked "
                               "in full: the unit cannot ', 'place every field "
                               "of _b"),
            std::string::npos)
      << pas;
  // The quotes around m are doubled because the warning stands in a Pascal string literal.
  EXPECT_NE(squeezed(pas).find("'inc/msgapi.h:1: warning: member ''m'':"),
            std::string::npos);
  const std::string c = cfgtest_c(test);
  EXPECT_EQ(c.find("sizeof(struct _b)"), std::string::npos);
  EXPECT_NE(squeezed(c).find("Not checked from here on: the unit cannot place "
                             "every field of _a"),
            std::string::npos);
}

}  // namespace
