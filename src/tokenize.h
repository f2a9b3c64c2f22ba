// Copyright 2026 The tovimar Authors.
// C tokens of one logical line.

#ifndef TOVIMAR_TOKENIZE_H_
#define TOVIMAR_TOKENIZE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "char_class.h"
#include "source.h"

/// What a token is.
enum class TokenKind : uint8_t {
  kIdent,   ///< identifier or keyword
  kNumber,  ///< preprocessing number: an integer literal when it is valid
  kPunct,   ///< operator or punctuator, such as "<<" or "{"
  kString,  ///< string literal, quotes included
  kChar,    ///< character literal, quotes included
  kOther,   ///< any other byte
};

struct Macro;

/// What an identifier means to the declaration reader, found once when it
/// is read.
enum class Word : uint8_t {
  kNone,      ///< an ordinary name
  kTypedef,
  kStruct,
  kUnion,
  kEnum,
  kTypeWord,  ///< signed unsigned char short int long float double void
  kDropped,   ///< qualifiers, storage classes, calling conventions
  kFar,       ///< far, huge and their underscored spellings
  kNear,      ///< near and its underscored spellings
  kSizeof,
};

/// Classifies an identifier.
Word classify_word(std::string_view text);

/// One token with where it came from. A token is small and copied freely:
/// its spelling is a view into text held elsewhere, a macro's own copy of
/// its replacement or a line the preprocessor keeps (see LineStore). The
/// fields read and written for every token are whole bytes: a bit-field
/// would cost the lexer more in its stores than a smaller token saves.
struct Token {
  std::string_view text;         ///< its spelling
  const Macro* macro = nullptr;  ///< the macro of the expansion it came from
  long line = 0;                 ///< physical line where it starts
  uint32_t instance = 0;         ///< macro expansion it came from, or 0
  /// The alignment in force where it was read: an index into the
  /// preprocessor's pack settings, 0 (the default) for a token the
  /// preprocessor did not hand out.
  uint32_t pack = 0;
  uint32_t file = 0;             ///< file it was read from, 0 for cfgdef.h
  TokenKind kind = TokenKind::kOther;
  Word word = Word::kNone;       ///< for an identifier, what it means
  bool space_before = false;     ///< white space stood before it
};

/// Returns true when `t` is the punctuator or identifier `text`.
inline bool is(const Token& t, std::string_view text) {
  // Told by its kind first, which reads nothing of its text: a token read
  // far ahead may have lost its line. Then compared by hand: most tokens
  // differ in length or first byte.
  if (t.kind != (is_ident_start(text[0]) ? TokenKind::kIdent : TokenKind::kPunct))
    return false;
  if (t.text.size() != text.size() || t.text[0] != text[0]) return false;
  for (size_t i = 1; i < text.size(); ++i)
    if (t.text[i] != text[i]) return false;
  return true;
}

/// Appends the tokens [first, last) to `out` as the header spells them,
/// one blank where white space stood between two of them; stops before a
/// token once `out` holds `limit` bytes or more.
void append_spelled(std::string& out, const Token* first, const Token* last,
                    size_t limit = std::string::npos);

/// Reads the tokens of one logical line in turn.
struct Lexer {
  const LogicalLine* line = nullptr;
  size_t pos = 0;
};

/// Starts reading `line` from its beginning.
inline void start_lexer(Lexer& lexer, const LogicalLine& line) {
  lexer.line = &line;
  lexer.pos = 0;
}

/// Reads the next token into `token`, its text a view into the line's
/// text; returns false at the end of the line.
bool lex_token(Lexer& lexer, Token& token);

/// Reads up to `most` tokens of the line into `out`, each a view into
/// the line's text, read from file `file`, with `pack` as the index of the
/// alignment it carries, from where the lexer stands; returns how many it
/// read, 0 at the end.
size_t lex_tokens(Lexer& lexer, uint32_t file, uint32_t pack, Token* out,
                  size_t most);

/// What lex_plain_line returns for a line it leaves to read_logical_line.
inline constexpr size_t kNotPlain = ~size_t(0);

/// Reads the next physical line of `reader` and lexes it in the same pass
/// when it is a plain line of code, as nearly every line of a record is:
/// whole in the reader's chunk, of a reader made with a keeper, with no
/// literal, no splice, no '#' first, no CR but one before its line feed,
/// no comment but one that ends it, and at most `most` tokens. Then
/// `line` is its logical line, as read_logical_line would read it, and its
/// tokens, read from file `file` with `pack` as the index of the alignment
/// they carry, are in `out`; returns how many, 0 for a line of blanks.
/// Returns kNotPlain, having read nothing, for any other line.
size_t lex_plain_line(SourceReader& reader, LogicalLine& line, uint32_t file,
                      uint32_t pack, Token* out, size_t most);

/// As lex_plain_line, for the line of a directive: a plain line but for
/// the '#' (not "##") that is its first token. Its tokens carry the
/// alignment 0, as a directive's do. Returns kNotPlain, having read
/// nothing, for any other line.
inline size_t lex_directive_line(SourceReader& reader, LogicalLine& line,
                                 uint32_t file, Token* out, size_t most);

/// lex_directive_line from `first` on, the '#' that starts the line.
size_t lex_directive_line_from(SourceReader& reader, const char* first,
                               LogicalLine& line, uint32_t file, Token* out,
                               size_t most);

inline size_t lex_directive_line(SourceReader& reader, LogicalLine& line,
                                 uint32_t file, Token* out, size_t most) {
  // Inline, the lines that are no directive's, turned away at once.
  const DosLineReader& r = reader.lines;
  if (r.pos >= r.size || !r.keeper) return kNotPlain;
  const char* first = r.buffer.get() + r.pos;
  while (is_blank(*first)) ++first;  // a NUL ends the chunk
  if (first[0] != '#' || first[1] == '#') return kNotPlain;
  return lex_directive_line_from(reader, first, line, file, out, most);
}

#endif  // TOVIMAR_TOKENIZE_H_
