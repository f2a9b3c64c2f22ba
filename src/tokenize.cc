// Copyright 2026 The tovimar Authors.

#include "tokenize.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "char_class.h"

namespace {

// A word that means something to the declaration reader.
struct Keyword {
  std::string_view text;
  Word word;
};

constexpr Keyword kKeywords[] = {
    {"int", Word::kTypeWord},         {"char", Word::kTypeWord},
    {"short", Word::kTypeWord},       {"long", Word::kTypeWord},
    {"signed", Word::kTypeWord},      {"unsigned", Word::kTypeWord},
    {"float", Word::kTypeWord},       {"double", Word::kTypeWord},
    {"void", Word::kTypeWord},        {"typedef", Word::kTypedef},
    {"struct", Word::kStruct},        {"union", Word::kUnion},
    {"enum", Word::kEnum},            {"sizeof", Word::kSizeof},
    // memory models
    {"far", Word::kFar},              {"_far", Word::kFar},
    {"__far", Word::kFar},            {"huge", Word::kFar},
    {"_huge", Word::kFar},            {"__huge", Word::kFar},
    {"near", Word::kNear},            {"_near", Word::kNear},
    {"__near", Word::kNear},
    // qualifiers, storage classes and calling conventions
    {"const", Word::kDropped},        {"__const", Word::kDropped},
    {"__const__", Word::kDropped},    {"volatile", Word::kDropped},
    {"__volatile", Word::kDropped},   {"__volatile__", Word::kDropped},
    {"auto", Word::kDropped},         {"register", Word::kDropped},
    {"static", Word::kDropped},       {"extern", Word::kDropped},
    {"inline", Word::kDropped},       {"cdecl", Word::kDropped},
    {"_cdecl", Word::kDropped},       {"__cdecl", Word::kDropped},
    {"pascal", Word::kDropped},       {"_pascal", Word::kDropped},
    {"__pascal", Word::kDropped},     {"interrupt", Word::kDropped},
    {"_interrupt", Word::kDropped},
};
constexpr size_t kKeywordCount = sizeof kKeywords / sizeof kKeywords[0];
static_assert(kKeywordCount < 255, "the table's indices are bytes");

// Bytes a keyword's compare loads from a name: a name at least as long is
// no keyword.
constexpr size_t kWordBytes = 16;

// One keyword as a name's bytes are compared with it, eight at a time:
// its bytes 0 to 7 and 8 to 15 as a little-endian load reads them, with
// a mask of those it has.
struct KeywordEntry {
  uint64_t head = 0, head_mask = 0, tail = 0, tail_mask = 0;
  size_t length = 0;
  Word word = Word::kNone;
  uint8_t next = 0;  // the next keyword of its length and first byte, or 0
};

// The keywords by their length and first byte.
struct KeywordTable {
  // For each length, modulo kWordBytes, and first byte, the index in
  // `entries` of the first keyword of that shape, 0 for none: nearly
  // every name is turned away with one load.
  uint8_t first[kWordBytes][256];
  KeywordEntry entries[kKeywordCount + 1];  // the first unused
};

constexpr KeywordTable make_keyword_table() {
  KeywordTable t{};
  for (size_t i = 0; i < kKeywordCount; ++i) {
    const Keyword& k = kKeywords[i];
    KeywordEntry& e = t.entries[i + 1];
    for (size_t b = 0; b < k.text.size(); ++b) {
      const uint64_t byte = static_cast<unsigned char>(k.text[b]);
      uint64_t& bits = b < 8 ? e.head : e.tail;
      uint64_t& mask = b < 8 ? e.head_mask : e.tail_mask;
      bits |= byte << (b % 8 * 8);
      mask |= uint64_t(0xff) << (b % 8 * 8);
    }
    e.length = k.text.size();
    e.word = k.word;
    uint8_t& first =
        t.first[k.text.size()][static_cast<unsigned char>(k.text[0])];
    e.next = first;
    first = uint8_t(i + 1);
  }
  return t;
}

constexpr KeywordTable kKeywordTable = make_keyword_table();

// The eight bytes at `p` as a little-endian number.
inline uint64_t load_little_endian(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return v;
}

// The meaning of the identifier of `n` bytes at `s`, not empty, of which
// kWordBytes can be read: each keyword of its length and first byte is
// compared with it in two masked loads of eight bytes.
inline Word word_of_readable(const char* s, size_t n) {
  static_assert((kWordBytes & (kWordBytes - 1)) == 0, "a power of two");
  unsigned i =
      kKeywordTable.first[n % kWordBytes][static_cast<unsigned char>(s[0])];
  if (!i) return Word::kNone;
  const uint64_t head = load_little_endian(s);
  const uint64_t tail = load_little_endian(s + 8);
  do {
    const KeywordEntry& k = kKeywordTable.entries[i];
    if (n == k.length && (head & k.head_mask) == k.head &&
        (tail & k.tail_mask) == k.tail)
      return k.word;
    i = k.next;
  } while (i);
  return Word::kNone;
}

// The meaning of the identifier `s`, not empty, wherever it lies.
inline Word word_of(std::string_view s) {
  if (s.size() >= kWordBytes) return Word::kNone;
  char bytes[kWordBytes] = {};
  std::memcpy(bytes, s.data(), s.size());
  return word_of_readable(bytes, s.size());
}

}  // namespace

Word classify_word(std::string_view s) {
  return s.empty() ? Word::kNone : word_of(s);
}

namespace {

// The length of the punctuator that starts `rest`, 0 when its first byte
// starts none; those that stand alone, kLonePunct in the class table,
// are read before it is asked.
size_t punctuator_length(std::string_view rest) {
  const char c = rest[0];
  const char d = rest.size() > 1 ? rest[1] : '\0';
  switch (c) {
    case '.':
      return d == '.' && rest.size() > 2 && rest[2] == '.' ? 3 : 1;
    case '<': case '>':
      // << >> <<= >>= <= >=
      if (d == c) return rest.size() > 2 && rest[2] == '=' ? 3 : 2;
      return d == '=' ? 2 : 1;
    case '#': return d == '#' ? 2 : 1;
    case '-': return d == '>' || d == '-' || d == '=' ? 2 : 1;
    case '+': case '&': case '|':
      // ++ && || and += &= |=
      return d == c || d == '=' ? 2 : 1;
    case '*': case '/': case '%': case '=': case '!': case '^':
      return d == '=' ? 2 : 1;
    default:
      return 0;
  }
}

// The end of the preprocessing number whose first digit stands before
// `q`: letters, digits, '_' and '.', and a sign after an exponent's 'e'
// or 'p'.
const char* number_end(const char* q, const char* end) {
  for (; q < end; ++q) {
    const char d = *q;
    if (is_ident_char(d) || d == '.') continue;
    const char before = char(q[-1] | 0x20);  // in lower case
    if ((d == '+' || d == '-') && (before == 'e' || before == 'p')) continue;
    break;
  }
  return q;
}

// Reads the token that starts at `p` and is no number, identifier or
// punctuator that stands alone, up to `end`: its kind. Returns the byte
// after it.
const char* scan_other(const char* p, const char* end, Token& t) {
  const char c = *p;
  const char* q = p + 1;
  if (c == '.' && q < end && is_digit(*q)) {
    q = number_end(q, end);
    t.kind = TokenKind::kNumber;
  } else if (c == '"' || c == '\'') {
    for (; q < end; ++q) {
      if (*q == '\\') {
        ++q;
      } else if (*q == c) {
        ++q;
        break;
      }
    }
    if (q > end) q = end;
    t.kind = c == '"' ? TokenKind::kString : TokenKind::kChar;
  } else {
    const size_t len =
        punctuator_length(std::string_view(p, size_t(end - p)));
    t.kind = len ? TokenKind::kPunct : TokenKind::kOther;
    q = p + (len ? len : 1);
  }
  return q;
}

// Reads the token that starts at `p`, which is no white space, up to
// `end`: its text, kind and word. Returns the byte after it. The one
// scanner of tokens, for a logical line, whole or a token at a time, as
// for a line read straight from its chunk. A name ends at the first byte
// that cannot go on with it, which the end mark after a logical line
// (see LogicalLine) and the NUL after a chunk are. The tokens of nearly
// every line of code are names, numbers and punctuators that stand alone,
// read here; the others are read out of line. `c` is the class of its
// first byte, which the caller has looked up: a store into the token
// before the scan would have that byte read again, as the token might lie
// over it. The token comes as an identifier that is no keyword, as the
// stamp of its line makes it, and is told otherwise where it is none.
// `kInChunk` tells that the token lies in a reader's chunk, whose
// NULs after it let 16 bytes be loaded at once from any byte up to them.
template <bool kInChunk>
[[gnu::always_inline]] inline const char* scan_token(const char* p,
                                                     const char* end,
                                                     uint8_t c, Token& t) {
  const char* q = p + 1;
  if (c & kIdentStart) {
    // Two bytes a turn: names are some six bytes long.
    while (is_ident_char(q[0]) && is_ident_char(q[1])) q += 2;
    q += is_ident_char(*q);
    t.word = kInChunk ? word_of_readable(p, size_t(q - p))
                      : word_of(std::string_view(p, size_t(q - p)));
  } else {
    if (c & kLonePunct) {
      t.kind = TokenKind::kPunct;
    } else if (c & kDigit) {
      // Most numbers are digits and letters alone: a '.' or a sign is
      // looked at out of line.
      while (is_ident_char(*q)) ++q;
      if (*q == '.' || *q == '+' || *q == '-') q = number_end(q, end);
      t.kind = TokenKind::kNumber;
    } else {
      q = scan_other(p, end, t);
    }
  }
  t.text = std::string_view(p, size_t(q - p));
  return q;
}

// What every token of one line of code carries but its text and the white
// space before it: no macro, the file and alignment it is read under and
// its line; and the kind and word of a name that is no keyword, which the
// scanner changes where the token is none. Laid on each token in two
// stores of 16 bytes in place of a store for each field.
class TokenStamp {
 public:
  TokenStamp(uint32_t file, uint32_t pack, long line) {
#if defined(__SSE2__) && defined(__x86_64__)
    if constexpr (kLaidOutAsPacked) {
      // Put together in registers, not in a token in memory.
      low_ = _mm_slli_si128(_mm_cvtsi64_si128(line), 8);
      high_ = _mm_set_epi32(0, int(file), int(pack), 0);
      return;
    }
#endif
    Token same;
    same.file = file;
    same.pack = pack;
    same.line = line;
    same.kind = TokenKind::kIdent;
    same.word = Word::kNone;
#if defined(__SSE2__)
    const char* const from = reinterpret_cast<const char*>(&same) + kFrom;
    low_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    high_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
#else
    same_ = same;
#endif
  }
  // Gives `t`, about to be scanned, what the line's tokens carry, and
  // whether white space stood before it.
  [[gnu::always_inline]] void stamp(Token& t, bool space_before) const {
#if defined(__SSE2__)
    char* const to = reinterpret_cast<char*>(&t) + kFrom;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), low_);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), high_);
#else
    std::memcpy(reinterpret_cast<char*>(&t) + kFrom,
                reinterpret_cast<const char*>(&same_) + kFrom,
                sizeof(Token) - kFrom);
#endif
    t.space_before = space_before;
  }

 private:
  // The fields after the text, those the stamp lays down.
  static constexpr size_t kFrom = offsetof(Token, macro);
  // The fields after the text lie as the stamp's registers are put
  // together: an 8-byte macro and line, then instance, pack and file, and
  // the kind and word, whose zero bytes are an identifier and no keyword.
  static constexpr bool kLaidOutAsPacked =
      kFrom == 16 && sizeof(long) == 8 && offsetof(Token, line) == 24 &&
      offsetof(Token, instance) == 32 && offsetof(Token, pack) == 36 &&
      offsetof(Token, file) == 40 && offsetof(Token, kind) == 44 &&
      offsetof(Token, word) == 45 && TokenKind::kIdent == TokenKind{0} &&
      Word::kNone == Word{0};
#if defined(__SSE2__)
  static_assert(sizeof(Token) - kFrom == 32, "the stamp is two stores of 16");
  __m128i low_, high_;
#else
  Token same_;
#endif
};

}  // namespace

// Tokens are copied into the parser's lookahead and lists one by one.
static_assert(sizeof(Token) <= 48, "a token grew past 48 bytes");

size_t lex_tokens(Lexer& lexer, uint32_t file, uint32_t pack, Token* out,
                  size_t most) {
  const LogicalLine& line = *lexer.line;
  const char* const begin = line.text.data();
  const char* const end = begin + line.text.size();
  const long first_line = line.line;
  const char* p = begin + lexer.pos;
  // Where the last token ended: a token that starts there has no white
  // space before it. The first token of a line always has.
  const char* after_last = p == begin ? nullptr : p;
  const TokenStamp stamp(file, pack, first_line);
  Token* t = out;
  for (Token* const last = out + most; t != last; ++t) {
    // The line's end mark is no blank: it ends the run.
    uint8_t c = char_class(*p);
    while (c & kBlank) c = char_class(*++p);
    if (p >= end) break;
    stamp.stamp(*t, p != after_last);
    p = scan_token<false>(p, end, c, *t);
    after_last = p;
  }
  // The tokens of a line joined from several lines are told their own.
  if (!line.breaks.empty())
    for (Token* u = out; u != t; ++u)
      u->line = line_at(line, size_t(u->text.data() - begin));
  lexer.pos = size_t(p - begin);
  return size_t(t - out);
}

bool lex_token(Lexer& lx, Token& t) {
  const char* const begin = lx.line->text.data();
  const char* const end = begin + lx.line->text.size();
  const char* p = begin + lx.pos;
  const char* const blank = p;
  uint8_t c = char_class(*p);
  while (c & kBlank) c = char_class(*++p);
  lx.pos = size_t(p - begin);
  if (p >= end) return false;
  t.space_before = p != blank || p == begin;
  t.kind = TokenKind::kIdent;
  t.word = Word::kNone;
  t.instance = 0;
  t.macro = nullptr;
  t.line = lx.line->breaks.empty() ? lx.line->line : line_at(*lx.line, lx.pos);
  lx.pos = size_t(scan_token<false>(p, end, c, t) - begin);
  return true;
}

namespace {

// True when the comment that starts at `p`, "//" or "/*", ends the line
// of `reader`'s chunk it lies in, but for blanks after it, as the reader
// of logical lines drops it: a // comment not spliced on, or a /* comment
// closed on the line. Sets `next` to the start of the next line.
bool ends_line(DosLineReader& reader, const char* p, const char*& next) {
  const char* const chunk_end = reader.buffer.get() + reader.size;
  const void* nl = std::memchr(p + 2, '\n', size_t(chunk_end - (p + 2)));
  if (!nl) return false;
  const char* const lf = static_cast<const char*>(nl);
  // No CR but one before the line feed: the reader drops every CR, and
  // one may end a splice or split a "*/".
  if (reader.next_cr < p) reader.next_cr = find_in_chunk(reader, p, '\r');
  if (reader.next_cr + 1 < lf) return false;
  const char* const end = reader.next_cr + 1 == lf ? lf - 1 : lf;
  next = lf + 1;
  if (p[1] == '/') return end[-1] != '\\';
  // The first "*/" after the "/*", and only blanks after it.
  const char* close = p + 3;
  for (;;) {
    if (close >= end) return false;
    const void* slash = std::memchr(close, '/', size_t(end - close));
    if (!slash) return false;
    close = static_cast<const char*>(slash);
    if (close[-1] == '*') break;
    ++close;
  }
  for (const char* q = close + 1; q < end; ++q)
    if (!is_blank(*q)) return false;
  return true;
}

// The first byte at or after `q` that is a slash, a line feed, a CR or a
// NUL, in the text up to `end`, whose byte is a NUL; `end` once fewer than
// sixteen bytes are left, and always where no sixteen can be compared at
// once: the caller then looks by other means.
inline const char* find_comment_stop(const char* q, const char* end) {
#if defined(__SSE2__)
  const __m128i slash = _mm_set1_epi8('/');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i nul = _mm_setzero_si128();
  for (; end + 1 - q >= 16; q += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, slash), _mm_cmpeq_epi8(v, lf)),
        _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, nul)));
    if (const int bits = _mm_movemask_epi8(hit))
      return q + __builtin_ctz(unsigned(bits));
  }
#else
  (void)q;
#endif
  return end;
}

// True when the comment that starts at `p`, "//" or "/*", in `reader`'s
// chunk, ends its line as ends_line tells, found in one pass over the
// comment and the blanks after it; sets `next` to the start of the next
// line. False when it does not, and when it cannot tell so near the
// chunk's end: ends_line then looks.
inline bool comment_ends_line(const DosLineReader& reader, const char* p,
                              const char*& next) {
  const char* const chunk_end = reader.buffer.get() + reader.size;
  const char* q = p + 2;
  const char* after;  // the byte after the comment and the blanks after it
  for (;; ++q) {
    q = find_comment_stop(q, chunk_end);
    if (q == chunk_end) return false;
    if (*q != '/') {
      // A line comment ends at the line's end, but not at a splice; the
      // end of a line is no end of a block comment. A CR is a line's end
      // only before its line feed.
      if (p[1] != '/' || *q == '\0' || q[-1] == '\\') return false;
      after = q;
      break;
    }
    // The first "*/" closes a block comment, but for the '*' of its "/*".
    if (p[1] == '*' && q[-1] == '*' && q >= p + 3) {
      after = q + 1;
      while (is_blank(*after)) ++after;
      break;
    }
  }
  if (after[0] == '\n') {
    next = after + 1;
    return true;
  }
  if (after[0] == '\r' && after[1] == '\n') {
    next = after + 2;
    return true;
  }
  return false;
}

// The first byte at or after `p`, in a reader's chunk, that is no blank
// ' ', found by eight bytes at once: a line of a record is indented by
// a few, whose loop a byte at a time would cost more than the line's first
// name. Other blanks are left to the caller.
[[gnu::always_inline]] inline const char* skip_spaces(const char* p) {
  for (;; p += 8) {
    const uint64_t not_space =
        load_little_endian(p) ^ uint64_t(0x2020202020202020);
    if (not_space) return p + __builtin_ctzll(not_space) / 8;
  }
}

// Passes the blanks at `p`, if any; returns the class of the byte after
// them. The line's end mark is no blank: it ends the run.
[[gnu::always_inline]] inline uint8_t pass_blanks(const char*& p) {
  uint8_t c = char_class(*p);
  while (c & kBlank) c = char_class(*++p);
  return c;
}

// lex_plain_line from `first` on, the line's first byte that is no blank
// and does not start a directive.
[[gnu::always_inline]] inline size_t lex_plain_line_from(
    SourceReader& reader, const char* first, LogicalLine& line, uint32_t file,
    uint32_t pack, Token* out, size_t most) {
  DosLineReader& r = reader.lines;
  const char* const begin = r.buffer.get() + r.pos;
  const char* const chunk_end = r.buffer.get() + r.size;  // a NUL there
  const long line_no = reader.line_no + 1;
  const char* p = first;
  const char* after_last = nullptr;  // the first token has a blank before
  const char* text_end;              // where the logical line ends
  const char* next;                  // where the next line starts
  const TokenStamp stamp(file, pack, line_no);
  Token* t = out;
  // The class of the byte at `p`; the blanks after a token are passed at
  // the end of its turn, and `first` has none before it.
  uint8_t c = char_class(*p);
  for (Token* const last = out + most;; ++t) {
    if (c & kIdentStart) {
      // Told first, on a path of its own: half the tokens of a record are
      // names.
      if (t == last) return kNotPlain;
      stamp.stamp(*t, p != after_last);
      after_last = p = scan_token<true>(p, chunk_end, kIdentStart, *t);
      c = pass_blanks(p);
      continue;
    }
    if (!(c & (kLonePunct | kDigit))) {
      // The line's end, a comment, or a byte the reader of logical lines
      // must see: it is left to that reader, which reads it again.
      const char b = *p;
      if (b == '\n' || (b == '\r' && p[1] == '\n')) {
        text_end = p;
        next = p + (b == '\n' ? 1 : 2);
        break;
      }
      if (b == '/' && (p[1] == '*' || p[1] == '/')) {
        // Read in one pass where it can be, else as the reader of
        // logical lines would.
        if (!comment_ends_line(r, p, next) && !ends_line(r, p, next))
          return kNotPlain;
        text_end = p;
        break;
      }
      if (b == '\r' || b == '"' || b == '\'' || b == '\\' || b == '\0')
        return kNotPlain;
    }
    if (t == last) return kNotPlain;
    stamp.stamp(*t, p != after_last);
    after_last = p = scan_token<true>(p, chunk_end, c, *t);
    c = pass_blanks(p);
  }
  r.pos = size_t(next - r.buffer.get());
  r.line_in_chunk = true;
  reader.line_no = line_no;
  line.text = std::string_view(begin, size_t(text_end - begin));
  line.line = line_no;
  line.breaks.clear();
  line.in_chunk = true;
  return size_t(t - out);
}

}  // namespace

size_t lex_plain_line(SourceReader& reader, LogicalLine& line, uint32_t file,
                      uint32_t pack, Token* out, size_t most) {
  // A directive, as is every line of a list of #defines, is told before
  // anything else is done.
  const DosLineReader& r = reader.lines;
  if (r.pos >= r.size || !r.keeper) return kNotPlain;
  const char* first = skip_spaces(r.buffer.get() + r.pos);
  while (is_blank(*first)) ++first;  // a NUL ends the chunk
  if (*first == '#') return kNotPlain;
  return lex_plain_line_from(reader, first, line, file, pack, out, most);
}

size_t lex_directive_line_from(SourceReader& reader, const char* first,
                               LogicalLine& line, uint32_t file, Token* out,
                               size_t most) {
  const DosLineReader& r = reader.lines;
  // Most directives of a record, #else and #endif, are a name alone: told
  // by their bytes, their two tokens made as the lexer makes them.
  const char* const name = first + 1 + (is_blank(first[1]) ? 1 : 0);
  if ((char_class(*name) & kIdentStart) && most >= 2) {
    const char* end = name + 1;
    while (is_ident_char(*end)) ++end;
    const char* after = end;
    while (is_blank(*after)) ++after;
    const char* const next = after[0] == '\n' ? after + 1
                             : after[0] == '\r' && after[1] == '\n' ? after + 2
                                                                    : nullptr;
    if (next) {
      const long line_no = reader.line_no + 1;
      const TokenStamp stamp(file, 0, line_no);
      stamp.stamp(out[0], true);
      out[0].text = std::string_view(first, 1);
      out[0].kind = TokenKind::kPunct;
      stamp.stamp(out[1], name != first + 1);  // a name, as stamped
      out[1].text = std::string_view(name, size_t(end - name));
      out[1].word = word_of_readable(name, size_t(end - name));
      // Blanks after the name stay in the line, as the reader of lines
      // keeps them.
      const char* const begin = r.buffer.get() + r.pos;
      line.text = std::string_view(begin, size_t(after - begin));
      line.line = line_no;
      line.breaks.clear();
      line.in_chunk = true;
      reader.lines.pos = size_t(next - r.buffer.get());
      reader.lines.line_in_chunk = true;
      reader.line_no = line_no;
      return 2;
    }
  }
  return lex_plain_line_from(reader, first, line, file, 0, out, most);
}

void append_spelled(std::string& out, const Token* first, const Token* last,
                    size_t limit) {
  // Measured first, then copied into room made once.
  size_t size = out.size();
  const Token* end = first;
  for (; end != last && size < limit; ++end)
    size += (end != first && end->space_before) + end->text.size();
  const size_t before = out.size();
  out.resize(size);
  char* p = out.data() + before;
  for (const Token* t = first; t != end; ++t) {
    if (t != first && t->space_before) *p++ = ' ';
    std::memcpy(p, t->text.data(), t->text.size());
    p += t->text.size();
  }
}
