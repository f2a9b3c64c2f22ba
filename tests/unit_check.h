// Copyright 2026 The tovimar Authors.
// Checks that a written unit is well formed and invented nothing.

#ifndef TOVIMAR_TESTS_UNIT_CHECK_H_
#define TOVIMAR_TESTS_UNIT_CHECK_H_

#include <string>
#include <string_view>

/// Returns `text` with every line feed written as CR LF.
std::string with_crlf(std::string_view text);

/// Returns an empty string when `unit` is the unit head (with or without
/// a const section), then well-formed field lines (nested records and
/// variant records included), then the unit tail; otherwise what is wrong
/// first.
std::string check_unit(std::string_view unit);

/// Returns an empty string when every field name, constant name and type
/// word of `unit` stands whole in `header` or is the unit's own (Pascal
/// types, padding and bit-field units), otherwise the first one that does
/// not.
std::string check_unit_against_header(std::string_view unit,
                                      std::string_view header);

/// The code of a generated text as its compiler reads it: comments dropped
/// and each string literal written as two quotes; "<unclosed>" is appended
/// where a comment or a literal is not closed. C comments run from /* to
/// */, its literals between double quotes; Pascal comments from (* to *)
/// or { to }, its literals between single quotes, a doubled one inside.
std::string code_of(std::string_view text, bool pascal);

/// Returns an empty string when the layout test written for `header` is
/// well formed: CR LF line ends; outside its comments cfgtest.c holds only
/// its two includes and checks; cfgtest.pas holds no warning text outside
/// comments and literals; both check the same number of offsets.
/// Otherwise returns what is wrong first.
std::string check_layout_test(std::string_view header);

/// Converts `header` and checks everything that must hold for any input:
/// the same input gives the same unit; CR LF line ends give the same unit
/// and warnings as LF; no head, no unit; otherwise a well-formed unit that
/// invented nothing; warnings on cfgdef.h in order, within the lines read,
/// free of control bytes; with the record _cfg asked for by name, a
/// well-formed unit exactly when it is found; a well-formed layout test.
/// Returns "" or the first broken rule.
std::string check_conversion(std::string_view header);

#endif  // TOVIMAR_TESTS_UNIT_CHECK_H_
