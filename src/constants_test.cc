// Copyright 2026 The tovimar Authors.

#include "constants.h"

#include <gtest/gtest.h>

namespace {

// Compares the Pascal text made for strings and for a list of constants with exact expected
// output. The list mixes constants that can be written with ones refused for their value, kind or
// name. Its test also follows the two containers that the call changes, the names taken and the
// names left out.
TEST(PascalString, PrintableRunsQuotedOtherBytesByNumber) {
  const struct {
    std::string bytes, pascal;
  } cases[] = {
      {"", "''"},
      {"abc", "'abc'"},
      {"it's", "'it''s'"},
      {"2.1\n", "'2.1'#10"},
      {"\r\n", "#13#10"},
      {std::string("a\0b", 3), "'a'#0'b'"},
      {"\xff", "#255"},
  };
  for (const auto& c : cases) EXPECT_EQ(pascal_string(c.bytes), c.pascal);
}

TEST(PascalConstants, WritesWhatPascalCanHoldAndNamesTheRest) {
  using Kind = HeaderConstant::Kind;
  // Order matters: "flag" is refused because FLAG, written earlier, has already taken the
  // lower-case name.
  const std::vector<HeaderConstant> constants = {
      {"FLAG", Kind::kInteger, 32768, ""},
      {"NEG", Kind::kInteger, -1, ""},
      {"HUGE", Kind::kInteger, 4294967295LL, ""},  // beyond longint
      {"NAME", Kind::kString, 0, "tovimar"},
      {"LONG", Kind::kString, 0, std::string(256, 'x')},  // beyond 255
      {"TYPEISH", Kind::kNone, 0, ""},
      {"begin", Kind::kInteger, 1, ""},   // a reserved word
      {"Word", Kind::kInteger, 1, ""},    // a type the unit uses
      {"flag", Kind::kInteger, 2, ""},    // FLAG to Pascal
      {"Taken", Kind::kInteger, 3, ""},   // the unit's own name
  };
  std::unordered_set<std::string> declared = {"taken"};
  std::vector<std::string> left_out;
  EXPECT_EQ(pascal_constants(constants, PascalDialect::kTurbo, declared,
                             left_out),
            "\tFLAG = 32768;\r\n\tNEG = -1;\r\n\tNAME = 'tovimar';\r\n");
  EXPECT_EQ(left_out, (std::vector<std::string>{"HUGE", "LONG", "TYPEISH",
                                                "begin", "Word", "flag",
                                                "Taken"}));
  // Written names join the set in lower case, so a later call with the same set would refuse them.
  EXPECT_TRUE(declared.count("flag") && declared.count("name"));
}

}  // namespace
