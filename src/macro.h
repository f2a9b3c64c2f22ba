// Copyright 2026 The tovimar Authors.
// A #define as the run keeps it, and what a reader of the macros' values
// may ask of the macros.

#ifndef TOVIMAR_MACRO_H_
#define TOVIMAR_MACRO_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "source.h"
#include "tokenize.h"

/// One #define, made in place and never moved: the tokens of its
/// expansions view its text. Its replacement is kept as text and lexed
/// each time it is expanded, so a macro costs its text, not tokens.
struct Macro {
  Macro() = default;
  Macro(const Macro&) = delete;
  Macro& operator=(const Macro&) = delete;
  std::string name;
  std::string text;            ///< the replacement as written
  /// The replacement as a line to lex: `text`, the physical line it starts
  /// on and the later ones it holds.
  LogicalLine body;
  uint32_t file = 0;           ///< the file of its #define
  bool space_before = false;   ///< white space stood before the replacement
  /// Taking arguments: expanded only where the reader of declarations
  /// asks for it, at file scope.
  bool function_like = false;
  std::vector<std::string> params;  ///< a function-like macro's parameters
  bool variadic = false;            ///< its parameters end in "..."
  /// Made for one call of a function-like macro: its text is the call's
  /// replacement, the arguments put in, never found by its name.
  bool made_for_call = false;
  /// Tokens `first` to `last` of such a text, which came to the call as an
  /// expansion of macro `tag`, and keep it.
  struct CallTag {
    uint32_t first, last;
    const Macro* tag;
    uint32_t instance;
  };
  std::vector<CallTag> call_tags;  ///< in order
  /// Tokens viewing its text were handed out: it is kept to the end of the
  /// run, though undefined, since they may still be read.
  mutable bool handed_out = false;
  /// Whether its expansion can give ']', ';', '{' or '}', as found when
  /// the macros were as `closers_generation` says: 0 no, 1 yes.
  mutable int closers = 0;
  mutable uint64_t closers_generation = 0;
  long order = 0;              ///< place among the header's #defines
};

/// The macros of the run, for a reader that writes their values: their
/// replacements expanded.
class MacroSource {
 public:
  virtual ~MacroSource() = default;
  /// Expands the replacement of `macro`, each macro in it tagged as an
  /// expansion of its own.
  virtual void expand_body(const Macro& macro, std::vector<Token>& out) = 0;
};

#endif  // TOVIMAR_MACRO_H_
