// Copyright 2026 The tovimar Authors.
// The C compiler's settings that a DOS project gives in its makefile, not
// in the header: macros, prerequisite headers, the alignment and the
// memory model. Made by the command line, handed to the conversion.

#ifndef TOVIMAR_COMPILER_SETTINGS_H_
#define TOVIMAR_COMPILER_SETTINGS_H_

#include <string>
#include <vector>

/// A -D or -U of the command line.
struct MacroOption {
  bool define = true;  ///< -D; false for -U
  std::string name;    ///< "NAME", or "NAME(ARGS)" for a function-like macro
  std::string value;   ///< the replacement text of -D
};

/// The memory models of the 16-bit DOS compilers: which pointers are near
/// (2 bytes) and which far (4 bytes) when a declarator does not say.
enum class MemoryModel : unsigned char {
  kTiny,     ///< code and data near, in one segment
  kSmall,    ///< code and data near
  kMedium,   ///< code far, data near
  kCompact,  ///< code near, data far
  kLarge,    ///< code and data far
  kHuge,     ///< code and data far, static data over 64 KiB
};

/// How the C side is compiled.
struct CompilerSettings {
  std::vector<MacroOption> macros;  ///< -D and -U, in the order given
  /// Headers read before the header, in order, each as an #include
  /// "NAME" at its top would name it.
  std::vector<std::string> includes;
  int align = 1;  ///< 1 byte-aligned, 2 word-aligned, before any #pragma
  MemoryModel model = MemoryModel::kSmall;
};

#endif  // TOVIMAR_COMPILER_SETTINGS_H_
