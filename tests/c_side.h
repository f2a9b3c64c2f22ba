// Copyright 2026 The tovimar Authors.
// The C side of the layout proofs: clang's 16-bit targets, set to lay a
// header out as the DOS compilers do.

#ifndef TOVIMAR_TESTS_C_SIDE_H_
#define TOVIMAR_TESTS_C_SIDE_H_

#include <string>
#include <vector>

#include "run_program.h"

/// The clang target that judges a header: AVR for the byte-aligned DOS
/// model, MSP430 for the word-aligned one.
enum class Target { kAvr, kMsp430 };

/// The command that starts `clang` for target `t`.
std::vector<std::string> clang_target(const std::string& clang, Target t);

/// `header` as the C side compiles it: bit-fields laid out as Microsoft C
/// and Turbo C do (#pragma ms_struct on), on AVR after #pragma pack(1), on
/// MSP430 after #pragma pack(2) (ms_struct alone aligns long to 4).
/// Borland's #pragma option -a lines, which clang does not know, are
/// given in the pack form.
std::string c_header(const std::string& header, Target t);

/// The DOS memory models, as the test sees them: whether a pointer that
/// its declarator leaves to the model is far (4 bytes), for a data pointer
/// and for a function pointer.
struct PointerModel {
  bool data_far = false;
  bool code_far = false;
};

/// `header` as c_header gives it, its pointers sized by `model`: clang's
/// 16-bit targets know 2-byte pointers only, so each pointer member (and
/// pointer typedef) of one of the forms "T *p[N];", "T far *p;" or
/// "T (*f)(...);" is declared as the integer of its size, unsigned long
/// for a far one and unsigned short for a near one, which both targets
/// align as the DOS compilers align far and near pointers. A near, far or
/// huge written in the declarator wins over the model.
std::string c_header(const std::string& header, Target t, PointerModel model);

/// The values of the constant expressions `exprs` under the C side of
/// `header` on target `t`, compiled by `clang` in `dir` and read from the
/// IR of a table of them. With `pointers`, its pointers are sized by that
/// memory model. False, with the reason in `error`, when clang fails.
bool clang_values(const std::string& clang, const std::string& dir,
                  const std::string& header, Target t,
                  const std::vector<std::string>& exprs,
                  std::vector<long>& values, std::string& error,
                  const PointerModel* pointers = nullptr);

/// Compiles cfgtest.c in `dir` with `clang` for `t`, cfgdef.h being
/// `header` as the C side of that target sees it; every error is reported.
RunResult compile_c_test(const std::string& clang, const std::string& dir,
                         const std::string& header, Target t);

#endif  // TOVIMAR_TESTS_C_SIDE_H_
