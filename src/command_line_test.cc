// Copyright 2026 The tovimar Authors.

#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds short argument lists to the command-line reader and compares the fields it returns, then
// checks the help text. This helper puts the program's name in front, so a case holds just what a
// user would type after it. The table-driven tests stream an argument into their checks, so a
// failure tells which row broke. The macro list is flattened to strings first, which lets one
// vector comparison cover order, kind, name and value. The tests share no state, so they can run
// in any order.
CommandLine parse(std::vector<const char*> args) {
  // Reading starts at argv[1], so without a name in slot 0 the first argument of a case would be
  // skipped.
  args.insert(args.begin(), "tovimar");
  // The count includes the inserted name: {"-D", "ISDN"} gives 3. The array has no null pointer at
  // its end, so the count alone bounds the reading.
  return parse_command_line(int(args.size()), args.data());
}

// The macros as "-DNAME=VALUE" and "-UNAME", in order.
std::vector<std::string> macros_of(const CommandLine& cl) {
  std::vector<std::string> out;
  // A define gets its '=' even when the value is empty, so "-DEMPTY=" can be told from a plain
  // "-DISDN", which shows as "-DISDN=1".
  for (const MacroOption& m : cl.compiler.macros)
    out.push_back(m.define ? "-D" + m.name + "=" + m.value : "-U" + m.name);
  return out;
}

// A define without '=' gets the value 1, while "EMPTY=" keeps an empty one. Repeats of a name are
// not merged: "-DA", "-UA", "-D", "A=3" leaves three entries in the order given. A lone "-" counts
// as the header, not as an option.
TEST(CommandLine, DefinesAndUndefinesInOrder) {
  struct {
    std::vector<const char*> args;
    std::vector<std::string> macros;
    std::string header;
  } cases[] = {
      {{}, {}, ""},
      {{"-D", "ISDN"}, {"-DISDN=1"}, ""},
      {{"-DISDN"}, {"-DISDN=1"}, ""},
      {{"-D", "LEVEL=2"}, {"-DLEVEL=2"}, ""},
      {{"-DLEVEL=2"}, {"-DLEVEL=2"}, ""},
      {{"-DEMPTY="}, {"-DEMPTY="}, ""},
      {{"-DSUM=A + B=C"}, {"-DSUM=A + B=C"}, ""},
      {{"-DF(x)=x"}, {"-DF(x)=x"}, ""},
      {{"-U", "ISDN"}, {"-UISDN"}, ""},
      {{"-DA", "-UA", "-D", "A=3"}, {"-DA=1", "-UA", "-DA=3"}, ""},
      // The header may stand before, between or after the options.
      {{"x.h", "-DA"}, {"-DA=1"}, "x.h"},
      {{"-DA", "-"}, {"-DA=1"}, "-"},
      // "--" ends the options: what follows is the header.
      {{"-DA", "--", "-DB"}, {"-DA=1"}, "-DB"},
  };
  for (const auto& c : cases) {
    const CommandLine cl = parse(c.args);
    // The first row has no arguments, and args[0] of an empty vector is undefined, so a fixed text
    // labels it.
    const std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(cl.error, "") << shown;
    EXPECT_EQ(cl.action, Action::kConvert) << shown;
    EXPECT_EQ(macros_of(cl), c.macros) << shown;
    EXPECT_EQ(cl.header, c.header) << shown;
  }
}

// -o and -r in each spelling; -r repeats and keeps its order.
TEST(CommandLine, OutputAndRecords) {
  // In "-r_xmsg" the argument is all that follows "-r", its underscore included. Short and long
  // spellings add to one list, so the row that mixes them shows the order across both.
  struct {
    std::vector<const char*> args;
    std::string output;
    std::vector<std::string> records;
  } cases[] = {
      {{"-o", "u.pas"}, "u.pas", {}},
      {{"-ou.pas"}, "u.pas", {}},
      {{"--output=cfg/u.pas"}, "cfg/u.pas", {}},
      {{"--output", "u.pas"}, "u.pas", {}},
      {{"-r", "_netaddr", "-r_xmsg", "--record=USER", "--record", "_u"},
       "",
       {"_netaddr", "_xmsg", "USER", "_u"}},
      {{"user.h", "-r", "_usr", "-o", "x.pas"}, "x.pas", {"_usr"}},
  };
  for (const auto& c : cases) {
    const CommandLine cl = parse(c.args);
    // No row of this table is empty, so args[0] can label the checks without a guard.
    EXPECT_EQ(cl.error, "") << c.args[0];
    EXPECT_EQ(cl.output, c.output) << c.args[0];
    EXPECT_EQ(cl.records, c.records) << c.args[0];
  }
}

TEST(CommandLine, HelpAndVersion) {
  EXPECT_EQ(parse({"--help"}).action, Action::kHelp);
  EXPECT_EQ(parse({"-h"}).action, Action::kHelp);
  // A header given first does not hold the action at kConvert.
  EXPECT_EQ(parse({"x.h", "--help"}).action, Action::kHelp);
  EXPECT_EQ(parse({"--version"}).action, Action::kVersion);
  // Help outranks version in either order; this is not a case of the last one holding, as it is
  // for the alignment and the model.
  EXPECT_EQ(parse({"--version", "--help"}).action, Action::kHelp);
  EXPECT_EQ(parse({"--help", "--version"}).action, Action::kHelp);
}

TEST(CommandLine, QuietLeavesTheBannerOut) {
  EXPECT_FALSE(parse({"x.h"}).quiet);
  // The header stands right after the option on purpose: if a spelling took the next word as its
  // argument, the header would come out empty.
  for (const char* q : {"-q", "--quiet"}) {
    const CommandLine cl = parse({q, "x.h"});
    EXPECT_TRUE(cl.quiet) << q;
    EXPECT_EQ(cl.header, "x.h") << q;
    EXPECT_EQ(cl.action, Action::kConvert) << q;
  }
}

// The prerequisite headers in order; the alignment and the memory model in
// every spelling, the last given holding; a word that looks like one but
// is none is a header or an unknown option, as before.
TEST(CommandLine, CompilerSettings) {
  // Both ways of giving the argument in one run. "types.h" must be consumed by --include; taken as
  // a header, it would make x.h a second one and so a fault.
  const CommandLine includes =
      parse({"--include", "types.h", "--include=more.h", "x.h"});
  EXPECT_EQ(includes.error, "");
  EXPECT_EQ(includes.compiler.includes,
            (std::vector<std::string>{"types.h", "more.h"}));
  EXPECT_EQ(includes.header, "x.h");
  // The first row fixes the defaults, alignment 1 and the small model. Styles override one
  // another, as "-ml" then "/AH" ends at kHuge, but the two settings stay independent: "/AL" with
  // "-a" gives the large model and alignment 2.
  struct {
    std::vector<const char*> args;
    int align;
    MemoryModel model;
  } cases[] = {
      {{}, 1, MemoryModel::kSmall},
      {{"--align=2"}, 2, MemoryModel::kSmall},
      {{"--align", "1"}, 1, MemoryModel::kSmall},
      {{"-a"}, 2, MemoryModel::kSmall},
      {{"-a", "-a-"}, 1, MemoryModel::kSmall},
      {{"/Zp2"}, 2, MemoryModel::kSmall},
      {{"/Zp2", "/Zp1"}, 1, MemoryModel::kSmall},
      {{"-Zp2"}, 2, MemoryModel::kSmall},
      {{"-zp2"}, 2, MemoryModel::kSmall},
      {{"-zp2", "-Zp1"}, 1, MemoryModel::kSmall},
      {{"--model=tiny"}, 1, MemoryModel::kTiny},
      {{"--model", "huge"}, 1, MemoryModel::kHuge},
      {{"-mt"}, 1, MemoryModel::kTiny},
      {{"-ms"}, 1, MemoryModel::kSmall},
      {{"-mm"}, 1, MemoryModel::kMedium},
      {{"-mc"}, 1, MemoryModel::kCompact},
      {{"-ml"}, 1, MemoryModel::kLarge},
      {{"-mh"}, 1, MemoryModel::kHuge},
      {{"/AS"}, 1, MemoryModel::kSmall},
      {{"/AM"}, 1, MemoryModel::kMedium},
      {{"/AC"}, 1, MemoryModel::kCompact},
      {{"/AL", "-a"}, 2, MemoryModel::kLarge},
      {{"-ml", "/AH"}, 1, MemoryModel::kHuge},
      {{"--model=compact", "-ms"}, 1, MemoryModel::kSmall},
  };
  for (const auto& c : cases) {
    const CommandLine cl = parse(c.args);
    const std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(cl.error, "") << shown;
    // A word such as "/AL" could also be a header's name, so an empty header shows that the
    // spelling was consumed as a setting.
    EXPECT_EQ(cl.header, "") << shown;
    EXPECT_EQ(cl.compiler.align, c.align) << shown;
    EXPECT_EQ(cl.compiler.model, c.model) << shown;
  }
  // After "--" the spellings are names of headers.
  EXPECT_EQ(parse({"--", "/AL"}).header, "/AL");
  // "--" does not undo what came before it: the large model stays, and "-a" is no longer an
  // option.
  EXPECT_EQ(parse({"/AL", "--", "-a"}).compiler.model, MemoryModel::kLarge);
}

// Messages are compared whole, so a change of wording in the reader must be made here too. An
// unknown long option is named without its value, as "--verison=2" shows, and short options cannot
// be run together: "-qq" is unknown, not "-q" twice.
TEST(CommandLine, FaultsAreNamed) {
  // A missing argument is reported under the spelling used, a bad one under the short name where
  // there is one: "--record" alone names '--record', but "--record=2x" names '-r'. An empty word
  // still counts as an argument, so "-U" with "" is a bad name, not a missing one.
  struct {
    std::vector<const char*> args;
    const char* error;
  } cases[] = {
      {{"--verison"}, "unknown option '--verison'"},
      {{"--verison=2"}, "unknown option '--verison'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-hx"}, "unknown option '-hx'"},
      {{"---"}, "unknown option '---'"},
      {{"-\x01"}, "unknown option '-\\x01'"},
      // The first fault is the one named, even before --help.
      {{"-k", "--help"}, "unknown option '-k'"},
      {{"-qq"}, "unknown option '-qq'"},
      {{"--quiet=1"}, "option '--quiet' takes no argument"},
      {{"--help=yes"}, "option '--help' takes no argument"},
      {{"-D"}, "option '-D' needs an argument: NAME[=VALUE]"},
      {{"-DA", "-U"}, "option '-U' needs an argument: NAME"},
      {{"-D", "3X"}, "option '-D': '3X' is not NAME or NAME=VALUE"},
      {{"-D=1"}, "option '-D': '=1' is not NAME or NAME=VALUE"},
      {{"-DA-B=1"}, "option '-D': 'A-B=1' is not NAME or NAME=VALUE"},
      {{"-DF(x=1"}, "option '-D': 'F(x=1' is not NAME or NAME=VALUE"},
      {{"-DA=1\n#define B 2"},
       "option '-D': 'A=1\\x0a#define B 2' holds a control byte"},
      {{"-UA=1"}, "option '-U': 'A=1' is not a macro name"},
      {{"-U", ""}, "option '-U': '' is not a macro name"},
      {{"a.h", "b.h"}, "only one header can be read: 'a.h', then 'b.h'"},
      {{"a.h", "--", "-b.h"}, "only one header can be read: 'a.h', then '-b.h'"},
      {{"-o"}, "option '-o' needs an argument: FILE"},
      {{"--output="}, "option '-o': the file name is empty"},
      {{"-o", "a.pas", "-ob.pas"}, "option '-o' given twice"},
      {{"-r"}, "option '-r' needs an argument: TAG"},
      {{"--record"}, "option '--record' needs an argument: TAG"},
      {{"-r", "struct _usr"},
       "option '-r': 'struct _usr' is not a C tag or typedef name"},
      {{"--record=2x"}, "option '-r': '2x' is not a C tag or typedef name"},
      {{"--include"}, "option '--include' needs an argument: FILE"},
      {{"--include="}, "option '--include': the file name is empty"},
      {{"--align=4"}, "option '--align': '4' is not 1 or 2"},
      {{"--align"}, "option '--align' needs an argument: N"},
      {{"--model=big"},
       "option '--model': 'big' is not tiny, small, medium, compact, large or "
       "huge"},
      {{"--model=Large"},
       "option '--model': 'Large' is not tiny, small, medium, compact, large "
       "or huge"},
      {{"-mx"}, "unknown option '-mx'"},
  };
  // The left side is a std::string, so the characters are compared and not the pointers.
  for (const auto& c : cases) EXPECT_EQ(parse(c.args).error, c.error) << c.args[0];
}

// The help text names every option and the three exit statuses, in lines
// that fit a terminal.
TEST(CommandLine, UsageNamesOptionsAndExitStatus) {
  const std::string text = usage_text();
  // The leading newline ties an option to the start of a line, and the trailing blanks pad its
  // column to 20 characters, so these parts also fix where the descriptions begin.
  for (const char* part : {"\n  -D NAME[=VALUE]   ", "\n  -U NAME           ",
                           "\n  -o, --output=FILE ", "\n  -r, --record=TAG  ",
                           "\n  -q, --quiet       ",
                           "\n  --include=FILE    ", "\n  --align=N         ",
                           "\n  --model=MODEL     ", " -a- -a, /Zp1 /Zp2, -Zp1 -Zp2, -zp1 -zp2",
                           "-mt -ms -mm -mc -ml -mh", "/AS /AM /AC /AL /AH",
                           "\n  -h, --help        ", "\n  --version         ",
                           "\n  --                ", "Exit status: 0 ", "; 2 ",
                           "; 1 "})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  // Measures from `start` to the next newline, which is not counted, then steps one past it. A
  // line of 79 characters passes and one of 80 fails.
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1)
    EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
}

}  // namespace
