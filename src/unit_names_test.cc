// Copyright 2026 The tovimar Authors.

#include "unit_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The header, the unit's file and name, and the include directory follow
// from the header and -o.
TEST(UnitNames, FilesFollowTheHeader) {
  // An empty output takes the header's path with .pas for its extension, and a dot in a directory
  // is no extension: cfg.v2/user gives cfg.v2/user.pas. A given output names the unit by its last
  // path part, case kept, while include_dir still follows the header: out/Users.PAS beside
  // cfg/user.h gives Users and cfg/.
  struct {
    const char* header;
    const char* output;
    const char* read, *unit_file, *unit, *include_dir;
  } cases[] = {
      {"", "", "cfgdef.h", "cfgdef.pas", "cfgdef", ""},
      {"user.h", "", "user.h", "user.pas", "user", ""},
      {"cfg/user.h", "", "cfg/user.h", "cfg/user.pas", "user", "cfg/"},
      {"/src/bbs/msgapi.h", "", "/src/bbs/msgapi.h", "/src/bbs/msgapi.pas",
       "msgapi", "/src/bbs/"},
      {"cfg.v2/user", "", "cfg.v2/user", "cfg.v2/user.pas", "user", "cfg.v2/"},
      {"cfg/user.h", "out/Users.PAS", "cfg/user.h", "out/Users.PAS", "Users",
       "cfg/"},
      {"", "myunit", "cfgdef.h", "myunit", "myunit", ""},
  };
  for (const auto& c : cases) {
    const RunNames n = choose_names(c.header, c.output, {});
    // EXPECT_EQ lets the loop go on after a failure, so the header streamed here tells which row
    // failed.
    EXPECT_EQ(n.error, "") << c.header;
    EXPECT_EQ(n.header, c.read);
    EXPECT_EQ(n.unit_file, c.unit_file) << c.header;
    EXPECT_EQ(n.names.unit, c.unit) << c.header;
    EXPECT_EQ(n.include_dir, c.include_dir) << c.header;
    // No unit name in the rows is longer than 8 characters, so the length warning is not due.
    EXPECT_EQ(n.warnings, std::vector<std::string>{}) << c.header;
  }
  // The directory brings its own '/', so the two strings are simply joined; an absolute name drops
  // the directory.
  EXPECT_EQ(beside_header("cfg/", "types.h"), "cfg/types.h");
  EXPECT_EQ(beside_header("", "types.h"), "types.h");
  EXPECT_EQ(beside_header("cfg/", "/usr/include/x.h"), "/usr/include/x.h");
}

// Records keep their order; a reserved word gets a '_' and a warning, as
// does a unit name Turbo Pascal on DOS cannot find by its file.
TEST(UnitNames, PascalNamesAndWarnings) {
  const RunNames n =
      choose_names("msgbase.h", "", {"_netaddr", "file", "XMSG"});
  EXPECT_EQ(n.error, "");
  // The C names stay as they were asked for; only record_names changes, index by index. The outer
  // parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(n.names.records,
            (std::vector<std::string>{"_netaddr", "file", "XMSG"}));
  EXPECT_EQ(n.names.record_names,
            (std::vector<std::string>{"_netaddr", "_file", "XMSG"}));
  EXPECT_EQ(n.warnings, (std::vector<std::string>{
                            "record 'file' is a Pascal reserved word; written "
                            "as '_file'"}));
  // At 11 characters the name is cut to MESSAGEB, which is a warning only: error stays empty and
  // the names can be used.
  const RunNames long_name = choose_names("messagebase.h", "", {});
  EXPECT_EQ(long_name.error, "");
  EXPECT_EQ(long_name.warnings,
            (std::vector<std::string>{
                "unit name 'messagebase' is longer than 8 characters: Turbo "
                "Pascal on DOS finds a unit's file by the first 8, so 'uses "
                "messagebase' looks for MESSAGEB.TPU"}));
  // Exactly 8 characters, the longest name that gives no warning.
  EXPECT_EQ(choose_names("userbase.h", "", {}).warnings.size(), 0u);
}

// Names that would not compile, or would hide a type, are refused.
TEST(UnitNames, NamesThatCannotStandAreRefused) {
  struct {
    const char* header;
    const char* output;
    // Left empty, the list stands for _cfg, which is checked like a record asked for: that is why
    // _CFG.H is refused.
    std::vector<std::string> records;
    // The whole message is compared, so a change of wording in choose_names must be made here too.
    // Records are compared by their Pascal names, without case: file becomes _file and so meets
    // _file. The same spelling twice has a message of its own.
    const char* error;
  } cases[] = {
      {"my-user.h", "", {},
       "unit name 'my-user' of 'my-user.pas' is not a Pascal identifier; give "
       "another file name with -o"},
      {"", "2user.pas", {},
       "unit name '2user' of '2user.pas' is not a Pascal identifier; give "
       "another file name with -o"},
      {"record.h", "", {},
       "unit name 'record' of 'record.pas' is a Pascal reserved word; give "
       "another file name with -o"},
      {"cfg/.h", "", {},
       "unit name '.h' of 'cfg/.h.pas' is not a Pascal identifier; give "
       "another file name with -o"},
      {"", "out/", {},
       "unit name '' of 'out/' is not a Pascal identifier; give another file "
       "name with -o"},
      {"_CFG.H", "", {},
       "record '_cfg' has the unit's name '_CFG' (Pascal ignores case); give "
       "the unit another file name with -o"},
      {"", "Word.pas", {"_usr"},
       "unit name 'Word' would hide the Pascal type word, which the unit "
       "uses; give another file name with -o"},
      {"user.h", "", {"USER"},
       "record 'USER' has the unit's name 'user' (Pascal ignores case); give "
       "the unit another file name with -o"},
      {"user.h", "", {"_usr", "WORD"},
       "record 'WORD' would hide the Pascal type word, which the unit uses"},
      {"user.h", "", {"znnp"},
       "record 'znnp' would hide the Pascal type znnp, which the unit uses"},
      {"user.h", "", {"_usr", "_x", "_usr"}, "record '_usr' is given twice"},
      {"user.h", "", {"_usr", "_USR"},
       "records '_usr' and '_USR' have one name in Pascal, which ignores case"},
      {"user.h", "", {"file", "_file"},
       "records 'file' and '_file' have one name in Pascal, which ignores case"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(choose_names(c.header, c.output, c.records).error, c.error)
        << c.header << " " << c.output;
}

}  // namespace
