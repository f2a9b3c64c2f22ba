// Copyright 2026 The tovimar Authors.
// The command line: which options there are, what each takes, and what a
// given command line asks the program to do.

#ifndef TOVIMAR_COMMAND_LINE_H_
#define TOVIMAR_COMMAND_LINE_H_

#include <string>
#include <vector>

#include "compiler_settings.h"

/// What the program is asked to do.
enum class Action { kConvert, kHelp, kVersion };

/// A command line as read.
struct CommandLine {
  Action action = Action::kConvert;
  /// How the C side is compiled: -D, -U, --include, --align, --model.
  CompilerSettings compiler;
  std::string header;                ///< the header given; empty: none
  std::string output;                ///< -o: the unit's file; empty: none
  std::vector<std::string> records;  ///< -r, in the order given
  bool layout_test = false;  ///< --layout-test: cfgtest.c and cfgtest.pas too
  bool quiet = false;        ///< -q: no banner
  /// --portable: a unit with one layout under every Pascal compiler.
  bool portable = false;
  bool all = false;  ///< --all: every struct and union of the header
  bool constants = false;  ///< --constants: every macro and enumerator too
  /// Why the command line is refused, as "unknown option '--x'"; empty when
  /// it is accepted.
  std::string error;
};

/// Reads the arguments argv[1] to argv[argc - 1]. Options and the header
/// may come in any order; "--" ends the options; a second header is a
/// fault. An option with an argument
/// takes it from the rest of its word or the next one: "-D NAME",
/// "-DNAME", and for a long option "--name=VALUE" or "--name VALUE". The
/// DOS compilers' own spellings of the alignment and the memory model
/// ("-a", "/Zp2", "-ml", "/AL", ...) are taken as words of their own; of
/// those and of --align and --model the last given holds. The first fault
/// stops the reading and is named in `error`.
CommandLine parse_command_line(int argc, const char* const* argv);

/// The text that --help prints: usage, every option and the exit statuses.
std::string usage_text();

#endif  // TOVIMAR_COMMAND_LINE_H_
