// Copyright 2026 The tovimar Authors.
// Translation of C member declarations into Pascal field lines.

#ifndef TOVIMAR_TRANSLATE_H_
#define TOVIMAR_TRANSLATE_H_

#include <string>
#include <string_view>
#include <vector>

/// Translates the member declarations in `text` (part of one body line of
/// the structure, comments already removed, holding no brace) and appends
/// one field line per declarator to `out`, each ended by CR LF. Whatever
/// cannot be translated writes nothing and appends a warning to `warnings`.
void translate_members(std::string_view text, std::string& out,
                       std::vector<std::string>& warnings);

/// Translates `line` when it is the commonest kind of member line: one
/// type word, one name that is no reserved word, at most one decimal count
/// written without blanks, then ';' and at most one comment that ends the
/// line (white space around, nothing else), short enough to build on the
/// stack. Appends exactly what
/// translate_members writes for the line without its comment and returns
/// true; otherwise appends nothing and returns false.
bool translate_simple_member(std::string_view line, std::string& out);

/// Parses `text` as a C integer literal (decimal, 0x hex or leading-0 octal,
/// optional u/l suffixes). Returns false when it is not one or does not fit
/// in 64 bits.
bool parse_integer_literal(std::string_view text, unsigned long long& value);

#endif  // TOVIMAR_TRANSLATE_H_
