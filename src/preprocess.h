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
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "byte_io.h"
#include "compiler_settings.h"
#include "diagnostics.h"
#include "expr.h"
#include "macro.h"
#include "source.h"
#include "tokenize.h"
#include "warning.h"

/// One macro being expanded, and where in its replacement.
struct ExpansionFrame {
  const Macro* macro;
  Lexer lexer;
  /// What its tokens are tagged with: the expansion's own, or, inside the
  /// replacement of a call, the macro opened there and its instance.
  const Macro* tag;
  uint32_t instance;
  uint32_t given = 0;  ///< tokens lexed from it so far
  size_t call_tag = 0;  ///< the first of its call_tags not behind them
};

/// An expansion read token by token: the macros open, innermost last, and
/// what every token of it is given. Nothing of it is made before it is
/// read, so an expansion costs as much memory as its macros nest deep.
struct Expansion {
  std::vector<ExpansionFrame> frames;
  const Macro* expanded = nullptr;  ///< the macro whose name was read
  Token site;                    ///< the name expanded: line, file, blank
  const Macro* around = nullptr;  ///< a macro taken as open, not expanded
  uint32_t instance = 0;
  const Macro* tag = nullptr;    ///< the macro each token is tagged with
  size_t budget = 0;             ///< tokens it may still give
  bool hand_out = false;         ///< its tokens leave the preprocessor
  bool cut = false;              ///< a limit cut it
  /// The blank before the next token given, set by the frame it belongs
  /// to (its depth in `space_owner`) until a token takes it.
  bool space_pending = false;
  bool space = false;
  size_t space_owner = 0;
};

/// An alignment set by #pragma pack or #pragma option, as tokens carry it.
struct PackSetting {
  int pack = 1;           ///< 1 byte-aligned, 2 word-aligned
  std::string directive;  ///< the directive that set it, "" for the default
};

/// An included file as opened for reading.
struct IncludeFile {
  std::unique_ptr<ByteReader> stream;  ///< null when it cannot be read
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
  std::unique_ptr<ByteReader> owned;  ///< null for the main header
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

/// How many tokens expansions may give: the bounds that keep a header
/// that names huge macros from taking minutes.
struct ExpansionLimits {
  size_t per_expansion = size_t(1) << 20;  ///< tokens of one expansion
  /// Tokens of every expansion of the run together: this many, and as
  /// many more for each byte of the lines of code read so far.
  uint64_t in_all = uint64_t(1) << 24;
  uint64_t per_byte_of_code = 4;
};

/// The preprocessor's state over the whole run.
struct Preprocessor : MacroSource {
  /// Reads `header`, opening includes with `opener`; its warnings, and
  /// those of the readers of its tokens, are made in `diagnostics`.
  Preprocessor(ByteSource header, IncludeOpener opener,
               Diagnostics& diagnostics);
  /// Reads `header` with diagnostics of its own, which hand each warning
  /// to `warn` as it is made.
  Preprocessor(ByteSource header, IncludeOpener opener, WarningSink warn);
  /// Closes the files before the kept lines go: their readers hand their
  /// chunks to the store of kept lines.
  ~Preprocessor() { files.clear(); }
  Preprocessor(const Preprocessor&) = delete;
  Preprocessor& operator=(const Preprocessor&) = delete;

  /// Gives the header the identity the opener would give it as an
  /// include, before it is read, so that #pragma once in it holds for it.
  void set_header_identity(std::string identity) {
    files.front()->identity = std::move(identity);
  }

  /// Takes the compiler's settings before the header is read: the
  /// alignment in force until a #pragma changes it, then the -D and -U
  /// options, then the prerequisite headers, read first, as if the header
  /// began with an #include of each.
  void take_settings(const CompilerSettings& settings);

  /// Runs the -D and -U options, in order, before the header is read: each
  /// as a #define or #undef line of its own, in a file named
  /// "<command line>" for warnings. A name given to -U counts as decided:
  /// a group it leaves out gets no warning.
  void predefine(const std::vector<MacroOption>& options);

  /// Reads the next token of active code, macros expanded, with the
  /// alignment in force. Returns false at the end of the input. The token's
  /// text is a view: into the line it was read from, kept in `kept_lines`,
  /// or into the text of its macro. `in_body` says that the reader is in
  /// a record's body, where a group left out for a macro the header never
  /// defines is told of, as a warning about the code read.
  bool next(Token& token, bool in_body = false);

  /// Hands out, with no copy, the tokens of the line of code that come
  /// next and that name no macro: [begin, end), at least one. They stay
  /// where they are until the next run is handed out. False,
  /// with nothing handed out, when the next token must come from next():
  /// an expansion, a name that may be a macro, or the end of the input.
  [[gnu::always_inline]] bool next_run(const Token*& begin, const Token*& end,
                                       bool in_body = false) {
    in_body_ = in_body;
    // Inline, the common case: the line read last is done with, and the
    // next one is a plain line of code of the file being read whose first
    // token names no macro. Anything else is left to next_run_slow().
    if (line_next_ == line_end_ && inline_file_) {
      OpenFile& f = *inline_file_;
      Token* const into = lexing_room();
      const size_t n = lex_plain_line(*f.reader, f.line, f.file, pack_in_force_,
                                      into, kLexedAtOnce);
      if (n - 1 < kLexedAtOnce) {
        lines_read += plain_file_lines_;
        lexed_next_ = into + n;
        lexed_begin_ = line_next_ = into;
        line_end_ = into + n;
        if (!may_name_macro(*into)) {
          // A token of it is handed out now: it is kept at once.
          unkept_line_ = nullptr;
          kept_lines.keep_in_chunk(f.line);
          count_code_line(f.line);
          const Token* const p = first_macro_name(into + 1, line_end_);
          begin = into;
          end = line_next_ = p;
          pin_run();
          return true;
        }
        unkept_line_ = &f.line;
        count_code_line(f.line);
      }
      // Any other line is left to next_line(), which reads the next line
      // and counts the header's lines read, a line of blanks among them.
    }
    return next_run_slow(begin, end);
  }

  /// Takes back the tokens of the last run from `from` on, not read after
  /// all: they are handed out again, before anything else.
  void unread_run(const Token* from);

  /// Drops what is left of the expansion being handed out, for a reader
  /// that would take and drop every token up to a ']', ';', '{' or '}',
  /// such as an array count past its cap: only when no such token can
  /// come of it, so that nothing else is lost. Returns true when it did.
  bool cut_expansion();

  /// Warns at `token`'s place; `kind` says what it means for the unit.
  void warn_at(const Token& token, std::string text,
               WarningKind kind = WarningKind::kNote);

  /// Warns at a line of file `file`.
  void warn_at(uint32_t file, long line, std::string text,
               WarningKind kind = WarningKind::kNote);

  /// Hands out `tokens` before anything not yet handed out, each at
  /// `at`'s place, with the macros without arguments among them expanded
  /// as in any expansion: the replacement of a function-like macro's call.
  /// Their text is copied, so `tokens` need not outlive the call. False,
  /// with nothing handed out, when their text is more than one call's
  /// replacement, or the calls whose tokens may still be read, may hold.
  bool hand_out_next(const std::vector<Token>& tokens, const Token& at);

  /// True while the tokens handed out come from an expansion, before the
  /// rest of the line of code.
  bool handing_out_expansion() const { return expanding_; }

  /// Appends the tokens of `macro`'s replacement, unexpanded, to `out`:
  /// their texts view the macro's. `hand_out` says they may leave the
  /// reader that asked, and keeps the macro to the end of the run.
  void replacement_tokens(const Macro& macro, std::vector<Token>& out,
                          bool hand_out) const;

  /// Expands the replacement of `macro`, each macro in it tagged as an
  /// expansion of its own, for writing the macro as a constant.
  void expand_body(const Macro& macro, std::vector<Token>& out) override;


  /// The alignment `token` carries.
  const PackSetting& pack_of(const Token& token) const {
    return pack_settings[token.pack];
  }

  /// The macro defined as `name` now, or null.
  const Macro* macro_named(std::string_view name) const;

  IncludeOpener opener;
  /// Where the run's warnings are made.
  Diagnostics& diagnostics() { return *diagnostics_; }
  /// Told of each line of code that a conditional group leaves out; may
  /// be empty.
  std::function<void(const LogicalLine& line)> left_out_code;
  ExpansionLimits limits;
  std::vector<std::unique_ptr<OpenFile>> files;  ///< innermost last
  std::vector<std::string> file_names;           ///< index 0: the header
  /// The macros defined now, by their names, views into the macros'.
  std::unordered_map<std::string_view, std::unique_ptr<Macro>> macros;
  /// Macros undefined or defined again after tokens viewing them were
  /// handed out; any other is freed then.
  std::vector<std::unique_ptr<Macro>> kept_macros;
  long defines_seen = 0;  ///< #defines run so far
  /// The lines of code the tokens handed out are read from: a token's
  /// text stays valid for LineStore::kKeptLines lines of code after it,
  /// or while a TextHold on them lives.
  LineStore kept_lines;
  /// The names of every #define ever.
  std::unordered_set<std::string> ever_defined;
  std::unordered_set<std::string> undefined_by_option;  ///< names given to -U
  /// First bytes of every macro name ever defined, each left set once the
  /// macro is undefined.
  bool first_bytes[256] = {};
  std::unordered_set<std::string> once_files;
  std::vector<CondGroup> conds;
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
    // A name whose first byte begins no name ever defined was never
    // defined: told without a hash, as most names a group tests are.
    const bool defined_ever =
        !name.empty() && first_bytes[static_cast<unsigned char>(name[0])] &&
        ever_defined.count(std::string(name));
    return !defined_ever &&
           (undefined_by_option.empty() ||
            !undefined_by_option.count(std::string(name)));
  }
  /// The index of the alignment in force now.
  uint32_t pack_in_force() const { return pack_in_force_; }
  /// True when the code being read is in no group left out.
  bool active() const { return conds.empty() || conds.back().active; }
  /// True when `t` may name a macro: an identifier whose first byte
  /// begins the name of a macro defined. Its kind needs no look: a name
  /// begins with a letter or '_', and of the tokens only an identifier
  /// does (the lexer reads L"x" as L and "x").
  bool may_name_macro(const Token& t) const {
    return first_bytes[static_cast<unsigned char>(t.text[0])];
  }
  /// The first token of [from, to) that may name a macro, or `to`.
  [[gnu::always_inline]] const Token* first_macro_name(const Token* from,
                                                       const Token* to) const {
    while (from != to && !may_name_macro(*from)) ++from;
    return from;
  }
  /// next_run() for what is not a plain line handed out whole: the rest
  /// of a line, a line that names a macro, an expansion, a directive.
  bool next_run_slow(const Token*& begin, const Token*& end);
  /// Counts `line`, of code, read and about to be handed out.
  void count_code_line(const LogicalLine& line) {
    if (++code_lines_ >= free_calls_at_) free_call_macros();
    code_bytes_ += line.text.size();
  }
  /// Lets next_run() read the plain lines of `f`, the file being read,
  /// inline: until next_line() runs again.
  void set_plain_file(OpenFile& f) {
    plain_file_ = &f;
    plain_file_lines_ = f.file == 0 ? 1 : 0;
    allow_inline();
  }
  /// Sets inline_file_ from what next_run() needs to read a line inline:
  /// a plain file, its line lexed to the end, no expansion handed out.
  void allow_inline() {
    inline_file_ = line_lexed_ && !expanding_ ? plain_file_ : nullptr;
  }
  /// Pins the tokens of the line the run just handed out came from:
  /// pointers into them may outlive a look further on.
  void pin_run() {
    pinned_begin_ = lexed_begin_;
    pinned_end_ = line_end_;
  }
  /// Hands out what next() does not take straight from the line:
  /// expansions, the tokens that may name a macro, the next line.
  bool next_slow(Token& token);
  /// Reads lines, running directives, up to a line of active code, and
  /// starts the lexer on it.
  bool next_line();
  /// Keeps the line of code `f` has read, whose tokens are handed out,
  /// and counts it.
  void keep_code_line(OpenFile& f);
  /// Lexes the next tokens of the line of code; false at its end.
  bool lex_more();
  /// True when `t`, read from a line of code, names a macro that is then
  /// expanded: the expansion is begun, to be read by next_slow().
  bool begins_expansion(const Token& t);
  /// The directives told apart by name.
  enum class DirectiveName : uint8_t {
    kOther, kIf, kIfdef, kIfndef, kElif, kElse, kEndif,
    kDefine, kUndef, kInclude, kPragma, kError, kWarning, kLine,
  };
  /// The directive that `name`, the identifier after a '#', names.
  static DirectiveName directive_named(std::string_view name);
  /// Runs the directive on `line` of file `file`: lexes only as much of it
  /// as the directive needs.
  void directive(const LogicalLine& line, uint32_t file);
  /// Runs the directive on `line` of file `file`, a plain line whose `n`
  /// tokens are lexed at `lexed`.
  void directive(const LogicalLine& line, uint32_t file, const Token* lexed,
                 size_t n);
  /// Runs one directive whose first `tokens` are lexed, the rest left to
  /// directive_lexer_; `name` is what tokens[1] names.
  void directive(std::vector<Token>& tokens, DirectiveName name);
  /// Lexes the directive's tokens until `tokens` holds `most` of them.
  void lex_directive(std::vector<Token>& tokens,
                     size_t most = std::string::npos);
  /// Begins expanding `m` at `site` into `ex`.
  void begin_expansion(Expansion& ex, const Macro& m, const Token& site,
                       uint32_t instance, const Macro* tag, bool hand_out,
                       size_t budget);
  /// Opens a frame for `m` in `ex`, `space` the blank before it; cuts the
  /// expansion when the macros nest too deep.
  void open_frame(Expansion& ex, const Macro& m, bool space);
  /// Reads the next token of `ex`; false at its end, or where a limit
  /// cut it.
  bool expansion_next(Expansion& ex, Token& t);
  /// Appends the whole of `ex` to `out`.
  void drain(Expansion& ex, std::vector<Token>& out);
  /// True when an expansion of `m` can give ']', ';', '{' or '}' with the
  /// macros defined now; `open` holds the macros being looked at.
  bool gives_closers(const Macro& m, std::vector<const Macro*>& open);
  /// True when the expansions have given as many tokens as the run
  /// allows by now.
  bool work_spent();
  /// Warns once that the header's expansions reached the run's bound.
  void warn_work_spent(const Token& at);
  /// Sets `condition` to the directive as written, as a group keeps it
  /// for warnings: built in the buffer of a group closed earlier, when
  /// there is one.
  void group_condition(const std::vector<Token>& tokens,
                       std::string& condition);
  /// Gives `condition` the buffer of a group closed earlier, if any.
  void take_spare_condition(std::string& condition);
  /// Opens a group for #if, #ifdef or #ifndef.
  void do_if(DirectiveName name, std::vector<Token>& tokens);
  /// Runs #elif, #else or #endif; `base` counts the groups open when the
  /// file being read was entered.
  void next_branch(DirectiveName name, std::vector<Token>& tokens,
                   size_t base);
  /// Runs #else or #endif, of which `head` holds the '#' and the name: what
  /// follows them does not matter.
  void else_or_endif(DirectiveName name, const Token* head, size_t base);
  /// The value of an #if or #elif condition.
  bool evaluate(const std::vector<Token>& tokens, std::string& undefined_name);
  /// An operand of a condition read without the evaluator: its value, the
  /// name it is when it names no macro, the macros expanded for it.
  struct PlainOperand {
    long value = 0;
    const Token* undefined = nullptr;
    int expansions = 0;
  };
  /// Reads `t` as an operand whose value is certain without the
  /// evaluator: a plain number, a name that names no macro, or one that
  /// names a macro whose replacement is a plain number. False for any
  /// other.
  bool plain_operand(const Token& t, PlainOperand& out) const;
  /// The value, 1 or 0, of the condition of `tokens`, an #if or #elif,
  /// where it is one operand or two compared and certain without the
  /// evaluator, as plain_operand reads them; -1 for any other.
  int plain_condition(const std::vector<Token>& tokens,
                      std::string& undefined_name);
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
  /// Warns with the text of an #error or #warning, read from its lexer.
  void do_message(const std::vector<Token>& tokens);
  /// Defines the macro of a #define whose name `tokens` ends with.
  void define(std::vector<Token>& tokens);
  /// Warns when `m`, just read from the header, redefines a macro of the
  /// command line with another replacement; the directive is on
  /// directive_lexer_'s line.
  void check_redefinition(const Macro& m);
  /// Drops the macro defined now as `name`, if any: freed unless tokens
  /// viewing it were handed out.
  void drop_macro(std::string_view name);
  /// Frees the macros made for calls whose tokens can no longer be read:
  /// those made kKeptLines lines of code ago or more, no hold on.
  void free_call_macros();
  /// Warns, once a chain, of a group left out for a macro never defined.
  void warn_left_out(CondGroup& g, const Token& at);
  /// The index of an included file's name.
  uint32_t file_index(const std::string& name);

  Preprocessor(std::unique_ptr<Diagnostics> own, ByteSource header,
               IncludeOpener opener);

  std::unique_ptr<Diagnostics> own_diagnostics_;
  Diagnostics* diagnostics_;
  int pack_ = 1;  // the alignment being set: 1 or 2
  int default_pack_ = 1;  // the command line's, which pack() goes back to
  // The definitions made by -D come first, this many of them.
  size_t command_line_definitions_ = 0;
  uint32_t pack_in_force_ = 0;  // the index of the last of pack_settings
  bool in_body_ = false;  // what the current call of next() was told
  // The line of code being handed out, lexed a few tokens at a time: its
  // lexer, file and alignment; the tokens lexed, the next one, the end of
  // those that may be taken without a look at macros and, while an
  // expansion is handed out before the rest of the line, their end.
  static constexpr size_t kLexedAtOnce = 64;
  LogicalLine no_line_;
  Lexer line_lexer_;
  uint32_t line_file_ = 0;
  uint32_t line_pack_ = 0;
  // Lines are lexed one after the other into this store, from its start
  // again once fewer than kLexedAtOnce slots are left, but never over the
  // tokens of the line that the last run handed out came from: those stay
  // where they are until the next run is handed out, however many lines
  // are lexed meanwhile (a line of macros that expand to nothing hands out
  // none).
  static constexpr size_t kLexedKept = 4 * kLexedAtOnce;
  // Raw room, set up by no constructor: the lexer writes every field of
  // each token before it is handed out, and clearing 12 KiB at every
  // start would cost more than a small header's conversion.
  static_assert(std::is_trivially_copyable_v<Token> &&
                    std::is_trivially_destructible_v<Token>,
                "tokens are written into raw room");
  alignas(Token) unsigned char lexed_room_[kLexedKept * sizeof(Token)];
  Token* room_begin() { return reinterpret_cast<Token*>(lexed_room_); }
  Token* lexed_next_ = room_begin();  // where the next tokens are lexed
  const Token* lexed_begin_ = nullptr;  // the first of those lexed last
  // The tokens of the line the last run came from, kept where they are.
  const Token* pinned_begin_ = room_begin();
  const Token* pinned_end_ = room_begin();
  /// Where the next tokens are lexed: room for kLexedAtOnce of them, clear
  /// of the tokens pinned.
  Token* lexing_room() {
    // Nearly always right after the tokens pinned, with room before the end.
    if (lexed_next_ >= pinned_end_ &&
        lexed_next_ <= room_begin() + (kLexedKept - kLexedAtOnce))
      return lexed_next_;
    for (;;) {
      if (lexed_next_ > room_begin() + (kLexedKept - kLexedAtOnce))
        lexed_next_ = room_begin();
      if (lexed_next_ + kLexedAtOnce <= pinned_begin_ || lexed_next_ >= pinned_end_)
        return lexed_next_;
      lexed_next_ = room_begin() + (pinned_end_ - room_begin());
    }
  }
  // The file whose plain lines next_run() may read inline: the innermost,
  // once next_line() has found a line of active code in it; null while
  // next_line() runs, since a directive may change the file or the group
  // being read, and at the end of the input.
  OpenFile* plain_file_ = nullptr;
  // plain_file_ while the line being read is lexed to its end and no
  // expansion is handed out: the one field next_run() looks at to read
  // the next line inline. Set by allow_inline().
  OpenFile* inline_file_ = nullptr;
  // What each line read there adds to lines_read: 1 in the header, whose
  // lines it counts, 0 in an include. A plain line is one physical line.
  long plain_file_lines_ = 0;
  const Token* line_next_ = nullptr;
  const Token* line_end_ = nullptr;
  const Token* held_end_ = nullptr;
  bool line_lexed_ = true;  // the lexer has reached the line's end
  // The line of code being read, in its chunk, until a token of it is
  // handed out and it is kept; null once it is kept or done with.
  LogicalLine* unkept_line_ = nullptr;
  /// Keeps the line being read, a token of it handed out, if not yet.
  void keep_line_read() {
    if (unkept_line_) {
      kept_lines.keep(*unkept_line_);
      unkept_line_ = nullptr;
    }
  }
  Expansion expansion_;
  bool expanding_ = false;
  // The macros made for calls, oldest first, each with the count of lines
  // of code read when it was made; their text, all told.
  std::deque<std::pair<std::unique_ptr<Macro>, uint64_t>> call_macros_;
  // The count of lines of code at which the oldest of them may be freed;
  // the largest count while there is none.
  uint64_t free_calls_at_ = UINT64_MAX;
  size_t call_bytes_ = 0;
  uint64_t code_lines_ = 0;  // lines of code read
  // Tokens every expansion of the run may still give: past them, each is
  // cut, so that no header costs more than a bounded time.
  uint64_t work_done_ = 0;  // tokens given by expansions so far
  uint64_t work_bound_ = 0;  // where work_spent() must look again
  uint64_t code_bytes_ = 0;  // bytes of the lines of code read
  uint64_t generation_ = 1;  // counts the #defines and #undefs run
  bool cycle_met_ = false;   // gives_closers() met a macro inside itself
  bool work_warned_ = false;
  // The directive being run: its lexer and file.
  Lexer directive_lexer_;
  uint32_t directive_file_ = 0;
  // Buffers reused from line to line.
  std::vector<Token> directive_tokens_;
  Expansion condition_expansion_;
  std::vector<Token> condition_tokens_;  // an #if's tokens, expanded
  // The conditions of groups closed, their buffers lent to the next ones.
  std::vector<std::string> spare_conditions_;
  // The text of the warning of a group left out, reused from one to the next.
  std::string left_out_text_;
  Expr condition_;
};

#endif  // TOVIMAR_PREPROCESS_H_
