// Copyright 2026 The tovimar Authors.
// The texts tests build and read back: a struct _cfg around member lines,
// macros that double at each step, and a warning as a line "LINE: text".

#ifndef TOVIMAR_TESTS_TEST_TEXT_H_
#define TOVIMAR_TESTS_TEST_TEXT_H_

#include <string>

#include "warning.h"

/// Where the opening brace of a struct stands.
enum class Brace {
  kSameLine,  ///< "struct _cfg {": the members from the struct's 2nd line
  kOwnLine,   ///< "struct _cfg", then "{": the members from its 3rd line
};

/// A struct _cfg whose body is `members`, closed by "};" on the line after
/// them.
inline std::string cfg_struct(const std::string& members,
                              Brace brace = Brace::kSameLine) {
  return (brace == Brace::kSameLine ? "struct _cfg {\n" : "struct _cfg\n{\n") +
         members + "\n};\n";
}

/// Macros A0 to A`top`, A0 being 1 and each other the one before added to
/// itself: A`top` expands to 2^(top+1) - 1 tokens, A20 to 2M.
inline std::string doubling_macros(int top) {
  std::string s = "#define A0 1\n";
  for (int i = 1; i <= top; ++i)
    s += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) +
         "+A" + std::to_string(i - 1) + "\n";
  return s;
}

/// A warning as tests compare it: "LINE: text", after "FILE:" when it is
/// about an included file.
inline std::string warning_line(const Warning& w) {
  return (w.file.empty() ? "" : w.file + ":") + std::to_string(w.line) + ": " +
         w.text;
}

#endif  // TOVIMAR_TESTS_TEST_TEXT_H_
