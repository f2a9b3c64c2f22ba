// Copyright 2026 The tovimar Authors.
// The texts tests build and read back: a struct _cfg around member lines,
// and a warning as a line "LINE: text".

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

/// A warning as tests compare it: "LINE: text", after "FILE:" when it is
/// about an included file.
inline std::string warning_line(const Warning& w) {
  return (w.file.empty() ? "" : w.file + ":") + std::to_string(w.line) + ": " +
         w.text;
}

#endif  // TOVIMAR_TESTS_TEST_TEXT_H_
