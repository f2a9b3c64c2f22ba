// Copyright 2026 The tovimar Authors.
// Checks that a written unit is well formed and cut nothing.

#ifndef TOVIMAR_TESTS_UNIT_CHECK_H_
#define TOVIMAR_TESTS_UNIT_CHECK_H_

#include <string>
#include <string_view>

/// Returns an empty string when `unit` is the unit head, then well-formed
/// field lines, then the unit tail; otherwise what is wrong first.
std::string check_unit(std::string_view unit);

/// Returns an empty string when every field name and every type word of
/// `unit` stands whole in `header` (so nothing was cut or invented),
/// otherwise the first one that does not.
std::string check_unit_against_header(std::string_view unit,
                                      std::string_view header);

/// Converts `header` and checks everything that must hold for any input:
/// the same input gives the same unit; no head line, no unit; otherwise a
/// well-formed unit that cut nothing; warnings in order, within the lines
/// read, free of control bytes; the quick path for plain member lines
/// agrees with the general translation. Returns "" or the first broken rule.
std::string check_conversion(std::string_view header);

#endif  // TOVIMAR_TESTS_UNIT_CHECK_H_
