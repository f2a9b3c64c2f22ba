// Copyright 2026 The tovimar Authors.
// The C preprocessor: macros, conditional groups, quoted includes and
// #pragma pack, handing out the tokens of active code one at a time.

#ifndef TOVIMAR_PREPROCESS_H_
#define TOVIMAR_PREPROCESS_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "compiler_settings.h"
#include "expr.h"
#include "source.h"
#include "tokenize.h"
#include "warning.h"

/// One #define, made in place and never moved: its tokens view its text.
struct Macro {
  Macro() = default;
  Macro(const Macro&) = delete;
  Macro& operator=(const Macro&) = delete;
  std::string name;
  std::string text;            ///< the replacement as written
  std::vector<Token> body;     ///< the replacement tokens, views into `text`
  /// Taking arguments: expanded only where the reader of declarations
  /// asks for it, at file scope.
  bool function_like = false;
  std::vector<std::string> params;  ///< a function-like macro's parameters
  bool variadic = false;            ///< its parameters end in "..."
  long order = 0;              ///< place among the header's #defines
};

/// An alignment set by #pragma pack or #pragma option, as tokens carry it.
struct PackSetting {
  int pack = 1;           ///< 1 byte-aligned, 2 word-aligned
  std::string directive;  ///< the directive that set it, "" for the default
};

/// An included file as opened for reading.
struct IncludeFile {
  std::unique_ptr<std::streambuf> stream;  ///< null when it cannot be read
  std::string identity;  ///< the same for every name of one file
  std::string error;     ///< why it cannot be opened
  /// Once the stream has ended: why it ended before the file did, or "".
  std::function<std::string()> read_error;
};

/// Opens the file that #include "name" names.
using IncludeOpener = std::function<IncludeFile(const std::string& name)>;

/// Opens includes from `includes`, a table of names and texts held in
/// memory, which must outlive the opener; a name not in it is not found.
IncludeOpener includes_from_memory(
    const std::map<std::string, std::string>& includes);

/// A file being read, with its place.
struct OpenFile {
  std::unique_ptr<std::streambuf> owned;  ///< null for the main header
  std::unique_ptr<SourceReader> reader;
  LogicalLine line;
  uint32_t file = 0;        ///< index into Preprocessor::file_names
  size_t cond_base = 0;     ///< conditional groups open when it was entered
  std::string identity;
  std::function<std::string()> read_error;  ///< of an included file
};

/// One open conditional group.
struct CondGroup {
  bool parent_active = true;  ///< the code around the group is active
  bool active = false;        ///< this branch is being read
  bool taken = false;         ///< a branch of the chain was chosen
  bool seen_else = false;
  bool warned = false;
  std::string undefined_name;  ///< a macro its condition names, never defined
  long line = 0;
  std::string condition;  ///< the directive, for warnings
};

/// The preprocessor's state over the whole run.
struct Preprocessor {
  Preprocessor(std::streambuf& header, IncludeOpener opener, WarningSink warn);
  /// Closes the files before the kept lines go: their readers hand their
  /// chunks to the store of kept lines.
  ~Preprocessor() { files.clear(); }
  Preprocessor(const Preprocessor&) = delete;
  Preprocessor& operator=(const Preprocessor&) = delete;

  /// Takes the compiler's settings before the header is read: the
  /// alignment in force until a #pragma changes it, then the -D and -U
  /// options, then the prerequisite headers, read first, as if the header
  /// began with an #include of each.
  void begin(const CompilerSettings& settings);

  /// Runs the -D and -U options, in order, before the header is read: each
  /// as a #define or #undef line of its own, in a file named
  /// "<command line>" for warnings. A name given to -U counts as decided:
  /// a group it leaves out gets no warning.
  void predefine(const std::vector<MacroOption>& options);

  /// Reads the next token of active code, macros expanded, with the
  /// alignment in force. Returns false at the end of the input. The token's
  /// text is a view: into the line it was read from, kept in `kept_lines`,
  /// or into the text of its macro. `in_body` says that the reader is in
  /// the body of the record it writes, where a group left out for a macro
  /// the header never defines is warned about.
  bool next(Token& token, bool in_body = false);

  /// Warns at `token`'s place; `kind` says what it means for the unit.
  void warn_at(const Token& token, std::string text,
               WarningKind kind = WarningKind::kNote);

  /// Warns at a line of file `file`.
  void warn_at(uint32_t file, long line, std::string text,
               WarningKind kind = WarningKind::kNote);

  /// Hands out `tokens` before anything not yet handed out, each at
  /// `at`'s place, with the macros without arguments among them expanded
  /// as the line's are: the replacement of a function-like macro's call.
  void hand_out_next(const std::vector<Token>& tokens, const Token& at);

  /// Expands the replacement of `macro`, each macro in it tagged as an
  /// expansion of its own, for writing the macro as a constant.
  void expand_body(const Macro& macro, std::vector<Token>& out);

  /// The alignment `token` carries.
  const PackSetting& pack_of(const Token& token) const {
    return pack_settings[token.pack];
  }

  /// The macro defined as `name` now, or null.
  const Macro* find(std::string_view name) const;

  IncludeOpener opener;
  WarningSink warn;
  std::vector<std::unique_ptr<OpenFile>> files;  ///< innermost last
  std::vector<std::string> file_names;           ///< index 0: the header
  std::deque<Macro> definitions;                 ///< every #define ever
  /// The macros defined now, by their names, views into the definitions.
  std::unordered_map<std::string_view, const Macro*> macros;
  /// The lines of code the tokens handed out are read from: a token's
  /// text stays valid for LineStore::kKeptLines lines of code after it,
  /// or while a TextHold on them lives.
  LineStore kept_lines;
  /// The names of every #define ever, views into `definitions`.
  std::unordered_set<std::string_view> ever_defined;
  std::unordered_set<std::string> undefined_by_option;  ///< names given to -U
  bool first_bytes[256] = {};  ///< first bytes of every macro name defined
  std::unordered_set<std::string> lower_case_names;  ///< of every #define
  uint64_t name_lengths = 0;  ///< bit n: a macro name of n bytes (63: longer)
  std::unordered_set<std::string> once_files;
  std::vector<CondGroup> conds;
  std::vector<Token> pending;  ///< expanded tokens, next one last
  /// An alignment saved by #pragma pack(push), with the name it was given.
  struct PackPush {
    int pack;
    std::string label;  ///< "" when pushed without a name
  };
  std::vector<PackPush> pack_stack;
  std::vector<int> option_stack;  ///< alignments before each '#pragma option'
  /// Every alignment the header set, in order, the default first; tokens
  /// hold the index of the one in force where they were read.
  std::deque<PackSetting> pack_settings;
  bool saw_inactive_head = false;  ///< struct _cfg seen in inactive code
  long lines_read = 0;         ///< lines of the header itself
  uint32_t next_instance = 1;
  size_t includes_opened = 0;           ///< quoted includes opened so far
  uint64_t include_bytes_left = 0;      ///< text all includes may still give
  bool include_depth_warned = false;    ///< kMaxIncludeDepth was reported
  bool include_count_warned = false;    ///< kMaxIncludes was reported
  bool include_bytes_warned = false;    ///< kMaxIncludedBytes was reported

 private:
  /// True when neither the header nor the command line ever decided on
  /// macro `name`.
  bool never_decided(std::string_view name) const {
    return !ever_defined.count(name) &&
           (undefined_by_option.empty() ||
            !undefined_by_option.count(std::string(name)));
  }
  /// The index of the alignment in force now.
  uint32_t pack_in_force() const { return pack_in_force_; }
  /// True when the code being read is in no group left out.
  bool active() const { return conds.empty() || conds.back().active; }
  /// Hands out what next() does not take straight from the line:
  /// expansions, the tokens that may name a macro, the next line.
  bool next_slow(Token& token);
  /// Reads lines, running directives, up to a line of active code, and
  /// lexes it into `line_tokens_`.
  bool next_line();
  /// Runs one directive line.
  void directive(std::vector<Token>& tokens);
  /// The directive as written, as a group keeps it for warnings: built in
  /// the buffer of a group closed earlier, when there is one.
  std::string group_condition(const std::vector<Token>& tokens);
  /// Opens a group for #if, #ifdef or #ifndef.
  void do_if(std::string_view kind, std::vector<Token>& tokens);
  /// The value of an #if or #elif condition.
  bool evaluate(const std::vector<Token>& tokens, std::string& undefined_name);
  /// Opens a quoted include.
  void do_include(std::vector<Token>& tokens);
  /// Opens the file that #include "name" names, its warnings cited at `at`.
  void include_file(const Token& at, const std::string& name);
  /// Warns, at its #include, when an include just read ended early.
  void check_include_end(const OpenFile& f);
  /// Warns, unless `warned`, that a limit on includes left `what` unread.
  void warn_include_limit(const Token& at, bool& warned, bool count,
                          const std::string& what);
  /// Runs #pragma once, #pragma pack and #pragma option.
  void do_pragma(std::vector<Token>& tokens);
  /// Runs #pragma pack: its arguments, between the parentheses, are
  /// `args`.
  void do_pack(const std::vector<Token>& tokens,
               const std::vector<std::vector<const Token*>>& args);
  /// Sets the alignment to the number `n` of `#pragma pack`.
  void set_pack(const std::vector<Token>& tokens, const Token& n);
  /// Restores the alignment that `#pragma pack(pop)`, or with a name
  /// `label`, takes from the stack.
  void pop_pack(const std::vector<Token>& tokens, std::string_view label);
  /// Runs Borland's #pragma option: its -a alignment options.
  void do_option(std::vector<Token>& tokens);
  /// Defines the macro of a #define line.
  void do_define(std::vector<Token>& tokens);
  /// Warns when `m`, just read from the header, redefines a macro of the
  /// command line with another replacement.
  void check_redefinition(const Macro& m, const std::vector<Token>& tokens);
  /// Appends the expansion of `m` to `out`, tagged as `instance` of `tag`.
  void expand(const Macro& m, std::vector<const Macro*>& active,
              const Token& at, uint32_t instance, const Macro* tag,
              std::vector<Token>& out, int depth, size_t& budget);
  /// Warns, once a chain, of a group left out for a macro never defined.
  void warn_left_out(CondGroup& g, const Token& at);
  /// The index of an included file's name.
  uint32_t file_index(const std::string& name);

  int pack_ = 1;  // the alignment being set: 1 or 2
  int default_pack_ = 1;  // the command line's, which pack() goes back to
  // The definitions made by -D come first, this many of them.
  size_t command_line_definitions_ = 0;
  uint32_t pack_in_force_ = 0;  // the index of the last of pack_settings
  bool in_body_ = false;  // what the current call of next() was told
  // The tokens of the line of code being handed out, lexed whole once it
  // is read: the next one, the end of those that may be taken without a
  // look at macros and, while an expansion is handed out, the line's end.
  std::vector<Token> line_tokens_;
  const Token* line_next_ = nullptr;
  const Token* line_end_ = nullptr;
  const Token* held_end_ = nullptr;
  // Buffers reused from line to line.
  std::vector<Token> directive_tokens_;
  std::vector<const Macro*> active_macros_;
  std::vector<Token> condition_tokens_;  // an #if's tokens, expanded
  // The conditions of groups closed, their buffers lent to the next ones.
  std::vector<std::string> spare_conditions_;
  Expr condition_;
};

#endif  // TOVIMAR_PREPROCESS_H_
