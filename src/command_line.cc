// Copyright 2026 The tovimar Authors.

#include "command_line.h"

#include <algorithm>
#include <string_view>

#include "char_class.h"
#include "type.h"
#include "warning.h"

namespace {

// Applies an option to the command line being read; returns why its
// argument is refused, or an empty text.
using ApplyOption = std::string (*)(CommandLine& cl, const std::string& arg);

// One option: its spellings, its argument and its line in the help text.
struct OptionSpec {
  char short_name;       // '\0' when it has none
  const char* long_name;  // without the "--"; nullptr when it has none
  const char* argument;   // the argument's name in the help; nullptr: none
  const char* help;
  ApplyOption apply;
};

// The length of the C identifier at the start of `text`.
size_t identifier_length(std::string_view text) {
  if (text.empty() || !is_ident_start(text[0])) return 0;
  size_t n = 1;
  while (n < text.size() && is_ident_char(text[n])) ++n;
  return n;
}

// A macro's text from the command line goes into a #define line of its
// own: a line break or other control byte would end or split that line.
bool has_control_byte(std::string_view text) {
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t') || u == 0x7f) return true;
  }
  return false;
}

// -D NAME, -D NAME=VALUE, and -D 'NAME(ARGS)=VALUE' for a function-like
// macro, as a C compiler takes them; NAME alone is defined as 1.
std::string define_macro(CommandLine& cl, const std::string& arg) {
  const size_t eq = arg.find('=');
  std::string name = arg.substr(0, eq);
  const size_t ident = identifier_length(name);
  const bool function_like = ident > 0 && ident < name.size() &&
                             name[ident] == '(' && name.back() == ')';
  if (ident == 0 || (ident < name.size() && !function_like))
    return "option '-D': " + quoted(arg) + " is not NAME or NAME=VALUE";
  MacroOption m;
  m.name = std::move(name);
  m.value = eq == std::string::npos ? "1" : arg.substr(eq + 1);
  if (has_control_byte(arg))
    return "option '-D': " + quoted(arg) + " holds a control byte";
  cl.compiler.macros.push_back(std::move(m));
  return std::string();
}

// -U NAME: NAME is not defined, whatever came before.
std::string undefine_macro(CommandLine& cl, const std::string& arg) {
  if (arg.empty() || identifier_length(arg) != arg.size())
    return "option '-U': " + quoted(arg) + " is not a macro name";
  MacroOption m;
  m.define = false;
  m.name = arg;
  cl.compiler.macros.push_back(std::move(m));
  return std::string();
}

// --include FILE: one more header read before the header, as cc -include.
std::string add_include(CommandLine& cl, const std::string& arg) {
  if (arg.empty()) return "option '--include': the file name is empty";
  cl.compiler.includes.push_back(arg);
  return std::string();
}

// --align=1|2: the alignment the C side is compiled with.
std::string set_align(CommandLine& cl, const std::string& arg) {
  if (arg != "1" && arg != "2")
    return "option '--align': " + quoted(arg) + " is not 1 or 2";
  cl.compiler.align = arg == "1" ? 1 : 2;
  return std::string();
}

constexpr MemoryModel kModels[] = {MemoryModel::kTiny,    MemoryModel::kSmall,
                                   MemoryModel::kMedium,  MemoryModel::kCompact,
                                   MemoryModel::kLarge,   MemoryModel::kHuge};

// --model=NAME: the memory model the C side is compiled with.
std::string set_model(CommandLine& cl, const std::string& arg) {
  for (MemoryModel m : kModels)
    if (arg == model_name(m)) {
      cl.compiler.model = m;
      return std::string();
    }
  return "option '--model': " + quoted(arg) +
         " is not tiny, small, medium, compact, large or huge";
}

// The alignment and memory model options as the DOS compilers spell them,
// each a word of its own: Borland's -a, -a- and -mt to -mh, Microsoft's
// /Zp and /A (with '-' too for /Zp), Watcom's -zp.
struct CompilerSpelling {
  const char* word;
  int align;          // 0 when it sets the model
  MemoryModel model;
};

constexpr CompilerSpelling kCompilerSpellings[] = {
    {"-a", 2, {}},     {"-a-", 1, {}},    {"/Zp1", 1, {}},   {"/Zp2", 2, {}},
    {"-Zp1", 1, {}},   {"-Zp2", 2, {}},   {"-zp1", 1, {}},   {"-zp2", 2, {}},
    {"-mt", 0, MemoryModel::kTiny},       {"-ms", 0, MemoryModel::kSmall},
    {"-mm", 0, MemoryModel::kMedium},     {"-mc", 0, MemoryModel::kCompact},
    {"-ml", 0, MemoryModel::kLarge},      {"-mh", 0, MemoryModel::kHuge},
    {"/AS", 0, MemoryModel::kSmall},      {"/AM", 0, MemoryModel::kMedium},
    {"/AC", 0, MemoryModel::kCompact},    {"/AL", 0, MemoryModel::kLarge},
    {"/AH", 0, MemoryModel::kHuge},
};

// Applies `arg` when it is one of the compilers' spellings; returns
// whether it is.
bool apply_compiler_spelling(CommandLine& cl, const std::string& arg) {
  for (const CompilerSpelling& c : kCompilerSpellings) {
    if (arg != c.word) continue;
    if (c.align != 0)
      cl.compiler.align = c.align;
    else
      cl.compiler.model = c.model;
    return true;
  }
  return false;
}

// An option without an argument that turns `flag` on.
template <bool CommandLine::*flag>
std::string turn_on(CommandLine& cl, const std::string&) {
  cl.*flag = true;
  return std::string();
}

// -o FILE: the unit's file, once.
std::string set_output(CommandLine& cl, const std::string& arg) {
  if (!cl.output.empty()) return "option '-o' given twice";
  if (arg.empty()) return "option '-o': the file name is empty";
  cl.output = arg;
  return std::string();
}

// -r TAG: one more record, by its tag or typedef name.
std::string add_record(CommandLine& cl, const std::string& arg) {
  if (arg.empty() || identifier_length(arg) != arg.size())
    return "option '-r': " + quoted(arg) + " is not a C tag or typedef name";
  cl.records.push_back(arg);
  return std::string();
}

// -q: the run prints no banner, so that a makefile's output shows only
// the warnings.
std::string ask_for_help(CommandLine& cl, const std::string&) {
  cl.action = Action::kHelp;
  return std::string();
}

std::string ask_for_version(CommandLine& cl, const std::string&) {
  if (cl.action == Action::kConvert) cl.action = Action::kVersion;
  return std::string();
}

const OptionSpec kOptions[] = {
    {'D', nullptr, "NAME[=VALUE]",
     "define macro NAME (1 without a VALUE), as the C side's -D", define_macro},
    {'U', nullptr, "NAME", "leave macro NAME undefined, as the C side's -U",
     undefine_macro},
    {'o', "output", "FILE", "write the unit to FILE (default: beside the header)",
     set_output},
    {'r', "record", "TAG", "write struct or union TAG, or typedef TAG; repeat "
     "for more", add_record},
    {'\0', "include", "FILE",
     "read FILE first, as if the header began with\n"
     "                    #include \"FILE\" (cc -include); repeat for more",
     add_include},
    {'\0', "align", "N",
     "align members to N bytes, 1 (default) or 2, as the C side\n"
     "                    is compiled: also -a- -a, /Zp1 /Zp2, -Zp1 -Zp2, -zp1 -zp2",
     set_align},
    {'\0', "model", "MODEL",
     "the C side's memory model: tiny, small (default), medium,\n"
     "                    compact, large, huge; also -mt -ms -mm -mc -ml -mh and\n"
     "                    /AS /AM /AC /AL /AH",
     set_model},
    {'\0', "all", nullptr,
     "write every struct and union of the header, not -r's",
     turn_on<&CommandLine::all>},
    {'\0', "constants", nullptr,
     "declare every macro with a number or string value and\n"
     "                    every enumerator as a Pascal constant",
     turn_on<&CommandLine::constants>},
    {'\0', "layout-test", nullptr,
     "also write the layout test cfgtest.c and cfgtest.pas\n"
     "                    beside the unit; for another unit, named after the\n"
     "                    first 4 letters of its name and test",
     turn_on<&CommandLine::layout_test>},
    {'q', "quiet", nullptr, "print no banner", turn_on<&CommandLine::quiet>},
    {'\0', "portable", nullptr,
     "write a unit laid out alike by Turbo Pascal 7, Free\n"
     "                    Pascal in every mode and Delphi, ANSI or Unicode",
     turn_on<&CommandLine::portable>},
    {'h', "help", nullptr, "print this text and exit", ask_for_help},
    {'\0', "version", nullptr, "print the version and exit", ask_for_version},
};

const OptionSpec* find_short(char name) {
  for (const OptionSpec& o : kOptions)
    if (o.short_name != '\0' && o.short_name == name) return &o;
  return nullptr;
}

const OptionSpec* find_long(std::string_view name) {
  for (const OptionSpec& o : kOptions)
    if (o.long_name && name == o.long_name) return &o;
  return nullptr;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
  CommandLine cl;
  bool options_ended = false;
  for (int i = 1; i < argc && cl.error.empty(); ++i) {
    const std::string arg = argv[i];
    if (!options_ended && apply_compiler_spelling(cl, arg)) continue;
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      // No file has an empty name: an empty word is a mistake, such as an
      // unset variable in "tovimar $HEADER", never a header.
      if (arg.empty()) {
        cl.error = "an empty argument is no header's name";
        break;
      }
      // "-" alone is a header's name too.
      if (!cl.header.empty())
        cl.error = "only one header can be read: " + quoted(cl.header) +
                   ", then " + quoted(arg);
      cl.header = arg;
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    const bool is_long = arg[1] == '-';
    const size_t eq = is_long ? arg.find('=') : std::string::npos;
    const OptionSpec* o = is_long ? find_long(std::string_view(arg).substr(2, eq - 2))
                          : arg.size() >= 2 ? find_short(arg[1])
                                            : nullptr;
    // A short option without an argument stands alone: "-hx" is refused.
    if (!o || (!is_long && !o->argument && arg.size() > 2)) {
      cl.error = "unknown option " + quoted(arg.substr(0, eq));
      break;
    }
    // The option as given: "-o" or "--output".
    const std::string written = is_long ? arg.substr(0, eq) : arg.substr(0, 2);
    std::string value;
    if (!o->argument) {
      if (eq != std::string::npos) {
        cl.error = "option '" + written + "' takes no argument";
        break;
      }
    } else if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (!is_long && arg.size() > 2) {
      value = arg.substr(2);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      cl.error = "option '" + written + "' needs an argument: " + o->argument;
      break;
    }
    cl.error = o->apply(cl, value);
  }
  if (cl.error.empty() && cl.all && !cl.records.empty())
    cl.error = "options '--all' and '-r' cannot be given together";
  return cl;
}

std::string usage_text() {
  std::string text =
      "usage: tovimar [OPTION]... [HEADER]\n"
      "Reads the C header HEADER (default: cfgdef.h in the current directory),\n"
      "finds struct _cfg, or each record given with -r, and writes the Turbo\n"
      "Pascal unit beside it, named after it (cfg/user.h: cfg/user.pas).\n"
      "See tovimar(1).\n";
  constexpr size_t kHelpColumn = 20;
  for (const OptionSpec& o : kOptions) {
    std::string line = "  ";
    if (o.short_name != '\0') line += std::string("-") + o.short_name;
    if (o.short_name != '\0' && o.long_name) line += ", ";
    if (o.long_name) line += std::string("--") + o.long_name;
    if (o.argument) line += std::string(o.long_name ? "=" : " ") + o.argument;
    line.resize(std::max(line.size() + 1, kHelpColumn), ' ');
    text += line + o.help + "\n";
  }
  text += "  --                end the options\n";
  text +=
      "Exit status: 0 when the unit is written; 2 when it is written but a\n"
      "warning says its record no longer matches the C layout from some field\n"
      "on; 1 when nothing is written and the old unit is left as it was.\n";
  return text;
}
