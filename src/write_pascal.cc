// Copyright 2026 The tovimar Authors.

#include "write_pascal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <initializer_list>

#include "char_class.h"
#include "decimal_digits.h"
#include "short_copy.h"
#include "warning.h"

namespace {

// Turbo Pascal 7 reserved words, then the words Free Pascal also refuses
// as field names in its tp and fpc modes, lower case.
constexpr std::string_view kReservedWords[] = {
    "and",       "asm",         "array",     "begin",     "case",
    "const",     "constructor", "destructor", "div",      "do",
    "downto",    "else",        "end",       "exports",   "file",
    "for",       "function",    "goto",      "if",        "implementation",
    "in",        "inherited",   "inline",    "interface", "label",
    "library",   "mod",         "nil",       "not",       "object",
    "of",        "or",          "packed",    "procedure", "program",
    "record",    "repeat",      "set",       "shl",       "shr",
    "string",    "then",        "to",        "type",      "unit",
    "until",     "uses",        "var",       "while",     "with",
    "xor",
    "bitpacked", "finalization", "initialization", "operator", "otherwise",
    "property", "resourcestring", "threadvar", "cppclass",
};

// The words that Delphi, or Free Pascal in its objfpc, delphi,
// delphiunicode or macpas mode, reserves beyond those: a portable unit
// avoids them too.
constexpr std::string_view kPortableReservedWords[] = {
    "as", "class", "dispinterface", "except", "finally",
    "is", "out",   "raise",         "try",    "univ",
};

// The reserved words of both lists by a perfect hash of their length and
// their first, second and last letters in lower case: one slot each, so
// that a name is looked up by one comparison. The factors are chosen so
// that no two words share a slot; the static_assert below keeps it so.
constexpr size_t kReservedSlots = 256;
constexpr size_t kLongestReservedWord = 14;

constexpr size_t reserved_slot(std::string_view name) {
  // `c | 0x20` is the lower case of a letter; what it makes of other bytes
  // matters not, as no word holds them.
  const auto low = [](char c) { return size_t(uint8_t(c | 0x20)); };
  return (low(name[0]) * 19 + low(name[1]) * 36 + low(name[name.size() - 1]) +
          name.size() * 2) %
         kReservedSlots;
}

constexpr size_t kTurboWords = std::extent_v<decltype(kReservedWords)>;
constexpr size_t kAllWords =
    kTurboWords + std::extent_v<decltype(kPortableReservedWords)>;

constexpr std::string_view reserved_word_at(size_t i) {
  return i < kTurboWords ? kReservedWords[i]
                         : kPortableReservedWords[i - kTurboWords];
}

// For each slot, the word in it, counted from 1 over kReservedWords and
// then kPortableReservedWords; 0 for none. `shared` when two words fell in
// one slot.
struct ReservedSlots {
  std::array<uint8_t, kReservedSlots> word{};
  bool shared = false;
};
constexpr ReservedSlots make_reserved_slots() {
  ReservedSlots slots{};
  for (size_t i = 0; i < kAllWords; ++i) {
    const std::string_view w = reserved_word_at(i);
    uint8_t& slot = slots.word[reserved_slot(w)];
    if (slot != 0 || w.size() < 2 || w.size() > kLongestReservedWord)
      slots.shared = true;
    slot = uint8_t(i + 1);
  }
  return slots;
}
constexpr ReservedSlots kReservedSlotsOfWords = make_reserved_slots();
static_assert(!kReservedSlotsOfWords.shared,
              "each reserved word a slot of its own, 2 to 14 letters: choose "
              "other factors in reserved_slot");
static_assert(kAllWords < 255, "a slot holds the word's number in a byte");

// Which of the lists `name` is in, compared without regard to case.
enum class ReservedIn : uint8_t {
  kNeither,
  kTurbo,     ///< kReservedWords: reserved for every unit
  kPortable,  ///< kPortableReservedWords: reserved for a portable unit
};

// By the length of a word, a bit for each first letter that a reserved
// word of that length has, the same for either case: most names are let
// go on this alone.
using ReservedStarts = std::array<uint32_t, kLongestReservedWord + 1>;
constexpr ReservedStarts make_reserved_starts() {
  ReservedStarts starts{};
  for (size_t i = 0; i < kAllWords; ++i) {
    const std::string_view w = reserved_word_at(i);
    starts[w.size()] |= uint32_t(1) << (uint8_t(w[0]) & 31);
  }
  return starts;
}
constexpr ReservedStarts kReservedStarts = make_reserved_starts();

// By reserved_slot, the length of the word in the slot; 0 for none.
constexpr std::array<uint8_t, kReservedSlots> make_slot_lengths() {
  std::array<uint8_t, kReservedSlots> lengths{};
  for (size_t i = 0; i < kAllWords; ++i) {
    const std::string_view w = reserved_word_at(i);
    lengths[reserved_slot(w)] = uint8_t(w.size());
  }
  return lengths;
}
constexpr std::array<uint8_t, kReservedSlots> kSlotLengths =
    make_slot_lengths();

// By a name's length, 63 for any longer, a bit for each first byte, by
// its low five bits, that a reserved word of that length has, and for
// '_', which every filler name starts with.
using ClashStarts = std::array<uint32_t, 64>;
constexpr ClashStarts make_clash_starts() {
  ClashStarts starts{};
  for (size_t n = 0; n < starts.size(); ++n)
    starts[n] = uint32_t(1) << ('_' & 31) |
                (n < kReservedStarts.size() ? kReservedStarts[n] : 0);
  return starts;
}
constexpr ClashStarts kClashStarts = make_clash_starts();

// False when `name`, not empty, is neither a reserved word of any dialect
// nor of the form of a filler's name; true when it may be either. Most
// names are let go by their length and first byte; most of the rest, but
// a name that starts with '_', as every filler name does and no reserved
// word, by the length of the word in their reserved_slot.
inline bool may_clash(std::string_view name) {
  const size_t n = name.size();
  if (!(kClashStarts[n < 63 ? n : 63] >> (uint8_t(name[0]) & 31) & 1))
    return false;
  return name[0] == '_' || kSlotLengths[reserved_slot(name)] == n;
}

ReservedIn reserved_in(std::string_view name) {
  const size_t n = name.size();
  if (n < 2 || n > kLongestReservedWord ||
      !(kReservedStarts[n] >> (uint8_t(name[0]) & 31) & 1))
    return ReservedIn::kNeither;
  const uint8_t number = kReservedSlotsOfWords.word[reserved_slot(name)];
  if (number == 0) return ReservedIn::kNeither;
  const std::string_view word = reserved_word_at(number - 1u);
  if (word.size() != n) return ReservedIn::kNeither;
  // A byte of the name matches the word's letter in either case.
  for (size_t i = 0; i < n; ++i)
    if (char(name[i] | 0x20) != word[i]) return ReservedIn::kNeither;
  return number <= kTurboWords ? ReservedIn::kTurbo : ReservedIn::kPortable;
}

}  // namespace

bool is_filler_name(std::string_view name) {
  if (name.empty() || name[0] != '_') return false;
  size_t i = 0;
  while (i < name.size() && name[i] == '_') ++i;
  const std::string rest = lower_case(name.substr(i));
  for (std::string_view prefix : {"pad", "bits", "union", "struct"}) {
    if (rest.size() > prefix.size() && rest.compare(0, prefix.size(), prefix) == 0) {
      bool digits = true;
      for (size_t j = prefix.size(); j < rest.size(); ++j)
        digits = digits && is_digit(rest[j]);
      if (digits) return true;
    }
  }
  return false;
}

namespace {

// Below this distance from the root, each part of a count is written as
// its value: a chain such as 1+1+...+1 is a tree as deep as it is long.
constexpr int kMaxDepth = 256;

// Writing Pascal. Levels: 3 a factor, 2 a term (* div mod and shl shr),
// 1 a simple expression (+ - or xor).
struct Written {
  int level = 3;
  bool sign = false;  // a leading + or -: never an operand as it stands
  PascalShape shape = PascalShape::kOther;
};

// Writes each node at the end of one text, so that a count costs no
// string of each of its parts. `NameOf` gives the name to write for a
// whole macro expansion, as MacroName does; a callable of the caller's
// own, so that no std::function stands between.
template <class NameOf>
struct Writer {
  const Expr& expr;
  const std::vector<Token>& tokens;
  const NameOf& macro_name;
  std::string& text;

  const ExprNode& node(int i) const { return expr.nodes[size_t(i)]; }
  void put_space_before(size_t token) {
    if (token < tokens.size() && tokens[token].space_before) text += ' ';
  }

  // True when Pascal, computing with whole numbers, would give the node
  // another value than C: where C's is not the whole number, for a cast,
  // which Pascal has none of, and for shr of a negative number, which
  // shifts zeros in.
  bool pascal_differs(const ExprNode& n) const {
    if (n.kind == ExprKind::kCast || !n.exact) return true;
    return n.kind == ExprKind::kBinary && n.op == ">>" &&
           node(n.a).value.value < 0;
  }

  // The macro whose whole expansion, and nothing else, the node spans.
  const Macro* whole_macro(const ExprNode& n) const {
    if (n.first >= n.last) return nullptr;
    const Token& f = tokens[n.first];
    if (f.instance == 0 || f.macro == nullptr) return nullptr;
    for (size_t i = n.first; i < n.last; ++i)
      if (tokens[i].instance != f.instance) return nullptr;
    if (n.first > 0 && tokens[n.first - 1].instance == f.instance)
      return nullptr;
    if (n.last < tokens.size() && tokens[n.last].instance == f.instance)
      return nullptr;
    return f.macro;
  }

  Written put_value(const CValue& v) {
    char digits[24];
    auto r = v.is_unsigned
                 ? std::to_chars(digits, digits + sizeof digits, uint64_t(v.value))
                 : std::to_chars(digits, digits + sizeof digits, v.value);
    text.append(digits, r.ptr);
    Written w;
    w.sign = digits[0] == '-';
    w.shape = w.sign ? PascalShape::kOther : PascalShape::kNumber;
    return w;
  }

  // The part written from `from` on, of `w`, as an operand at `min_level`:
  // in parentheses when it could not stand there as it is.
  void make_operand(size_t from, const Written& w, int min_level) {
    if (!w.sign && w.level >= min_level) return;
    text.insert(from, 1, '(');
    text += ')';
  }

  // `depth` is the node's distance from the root: a long chain such as
  // 1+1+...+1 is a tree as deep as it is long, and below kMaxDepth each
  // part is written as its value. Returns false, with the text left as
  // it may stand, when a part has no known value.
  bool write(int i, Written& out, int depth = 0) {
    const ExprNode& n = node(i);
    out = Written();
    if (depth >= kMaxDepth) {
      if (!n.known) return false;
      out = put_value(n.value);
      return true;
    }
    if (const Macro* m = whole_macro(n)) {
      const std::string name = macro_name(*m);
      if (!name.empty()) {
        text += name;
        out.shape = PascalShape::kName;
        return true;
      }
    }
    // Where Pascal would compute another value, C's value is written.
    if (n.known && pascal_differs(n)) {
      out = put_value(n.value);
      return true;
    }
    switch (n.kind) {
      case ExprKind::kNumber:
      case ExprKind::kSizeof:
        out = put_value(n.value);
        return true;
      case ExprKind::kName:
        text += n.op;
        out.shape = PascalShape::kName;
        return true;
      case ExprKind::kParen: {
        text += '(';
        put_space_before(node(n.a).first);
        Written inner;
        if (!write(n.a, inner, depth + 1)) return false;
        put_space_before(n.last - 1);
        text += ')';
        return true;
      }
      case ExprKind::kUnary: {
        if (n.op == "!") break;
        if (n.op == "~") {
          text += "not ";
        } else {
          text += n.op;
          put_space_before(node(n.a).first);
          out.sign = true;
        }
        const size_t from = text.size();
        Written a;
        if (!write(n.a, a, depth + 1)) return false;
        make_operand(from, a, 3);
        return true;
      }
      case ExprKind::kBinary: {
        static const struct {
          std::string_view c, pas;
          int level;
        } kOps[] = {{"*", "*", 2},     {"/", "div", 2},  {"%", "mod", 2},
                    {"<<", "shl", 2},  {">>", "shr", 2}, {"&", "and", 2},
                    {"+", "+", 1},     {"-", "-", 1},    {"|", "or", 1},
                    {"^", "xor", 1}};
        const std::string_view* pas = nullptr;
        int level = 0;
        for (const auto& o : kOps)
          if (o.c == n.op) {
            pas = &o.pas;
            level = o.level;
          }
        if (!pas) break;
        const bool word = is_ident_start((*pas)[0]);
        const size_t from_a = text.size();
        Written a, b;
        if (!write(n.a, a, depth + 1)) return false;
        make_operand(from_a, a, level);
        if (word)
          text += ' ';
        else
          put_space_before(n.op_token);
        text += *pas;
        if (word)
          text += ' ';
        else
          put_space_before(node(n.b).first);
        const size_t from_b = text.size();
        if (!write(n.b, b, depth + 1)) return false;
        make_operand(from_b, b, level + 1);
        out.level = level;
        return true;
      }
      case ExprKind::kTernary:
      case ExprKind::kCast:
        break;
    }
    // Pascal has no such operator: the part is written as its value.
    if (!n.known) return false;
    out = put_value(n.value);
    return true;
  }
};


constexpr size_t kNameColumns = 20;

constexpr std::string_view kTabs = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";

// The blanks that pad a name, copied whole and written over past it.
constexpr char kBlanks[kNameColumns + 1] = "                    ";
static_assert(sizeof kBlanks - 1 == kNameColumns, "a blank a column");

// The blanks and " : " that follow a name of `length` bytes, from byte
// min(length, 20) on, copied by a fixed kPadAndColonCopy bytes whatever
// the length.
constexpr size_t kPadAndColonCopy = 24;
constexpr char kPadAndColon[kNameColumns + kPadAndColonCopy] =
    "                     : ";
constexpr size_t kPadAndColonLength = kNameColumns + 3;
static_assert(kPadAndColon[kNameColumns] == ' ' &&
                  kPadAndColon[kNameColumns + 1] == ':' &&
                  kPadAndColon[kPadAndColonLength] == 0,
              "20 blanks, then \" : \"");

// The most bytes a number takes: a sign and 19 digits, and more.
constexpr size_t kNumberRoom = 24;

// Field lines are put together in an `Out`: a PascalText, which they go
// straight into, or an Appender, which gathers them for a string. Either
// gives room(n) for n <= kMaxRoom bytes at its end, keeps the bytes
// written there up to the end given to commit(), and appends a piece of
// any length.
constexpr size_t kMaxRoom = 1024;

// The pieces of a field line are written into room asked for first, each
// by one of these, which return the end of what they wrote. Fixed pieces
// are copied by a few moves, not a call.
template <size_t N>
char* put(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + N - 1;
}
char* put(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}
// A name, copied without a call when it has 4 to 16 bytes, as most have.
[[gnu::always_inline]] inline char* put_name(char* p, std::string_view name) {
  const size_t n = name.size();
  if (n - 4 <= 12)
    copy_short(p, name.data(), n);
  else
    std::memcpy(p, name.data(), n);
  return p + n;
}
// At most kNumberRoom bytes. Most counts are below 100: those are
// written by hand; the others, such as the numbers of padding and
// bit-field units, which run to the thousands in a long record, two
// digits at a time.
[[gnu::always_inline]] inline char* put_number(char* p, long value) {
  if (value >= 0 && value < 100) {
    // Two digits, or for a number below 10 its units and a byte past the
    // end returned.
    const bool two = value >= 10;
    std::memcpy(p, kDigitPairs + 2 * value + !two, 2);
    return p + 1 + two;
  }
  if (value >= 0) return put_decimal(p, static_cast<unsigned long>(value));
  return std::to_chars(p, p + kNumberRoom, value).ptr;
}

// Gathers field lines in a buffer on the stack and appends them to a
// string a buffer at a time: a piece costs a copy of its bytes, not a
// string append of its own.
class Appender {
 public:
  explicit Appender(std::string& out) : out_(out) {}
  Appender(const Appender&) = delete;
  Appender& operator=(const Appender&) = delete;
  ~Appender() { flush(); }

  char* room(size_t n) {
    if (n > sizeof buffer_ - used_) flush();
    return buffer_ + used_;
  }
  void commit(const char* end) { used_ = size_t(end - buffer_); }
  void append(std::string_view text) {
    if (text.size() > sizeof buffer_ - used_) {
      flush();
      if (text.size() > sizeof buffer_) {
        out_.append(text.data(), text.size());
        return;
      }
    }
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
  }

 private:
  void flush() {
    out_.append(buffer_, used_);
    used_ = 0;
  }

  std::string& out_;
  size_t used_ = 0;
  char buffer_[4 * kMaxRoom];
};

// A piece known when compiled.
template <class Out, size_t N>
void add(Out& out, const char (&text)[N]) {
  static_assert(N - 1 <= kMaxRoom, "a short piece");
  out.commit(put(out.room(N - 1), text));
}

template <class Out>
void add_number(Out& out, long value) {
  out.commit(put_number(out.room(kNumberRoom), value));
}

template <class Out>
void add_tabs(Out& out, int depth) {
  for (size_t left = size_t(depth); left > 0;) {
    const size_t n = left < kTabs.size() ? left : kTabs.size();
    char* p = out.room(kTabs.size());
    std::memcpy(p, kTabs.data(), kTabs.size());
    out.commit(p + n);
    left -= n;
  }
}

// The "end" of a record written out, after a tab a level of `depth`: put
// in one room but for a deep nesting.
template <class Out>
void put_record_end(int depth, Out& out) {
  if (size_t(depth) > kTabs.size()) {
    add_tabs(out, depth);
    add(out, "end");
    return;
  }
  char* p = out.room(kTabs.size() + 3);
  std::memcpy(p, kTabs.data(), kTabs.size());
  out.commit(put(p + depth, "end"));
}

// The room a field line's head takes at most, past its name.
constexpr size_t kHeadRoom =
    kTabs.size() + kNumberRoom + 3 + 1 + kPadAndColonCopy;
// The room a dimension takes at most, past its bound when it has one.
constexpr size_t kDimensionRoom = 10 + kNumberRoom + 5;

// The head of a field line: a tab a level of `depth`, "N: (" for variant
// N >= 0, the name, with a '_' before it when `renamed`, padded to 20
// columns, and " : "; put at `p`, with kHeadRoom bytes past the name's
// length there, for at most kTabs.size() levels. Returns its end.
[[gnu::always_inline]] inline char* put_head_at(char* p, int depth,
                                                int variant,
                                                std::string_view name,
                                                bool renamed) {
  std::memcpy(p, kTabs.data(), kTabs.size());
  p += depth;
  if (variant >= 0) p = put(put_number(p, variant), ": (");
  *p = '_';
  p += renamed;
  p = put_name(p, name);
  const size_t length = name.size() + renamed;
  const size_t from = length < kNameColumns ? length : kNameColumns;
  std::memcpy(p, kPadAndColon + from, kPadAndColonCopy);
  return p + (kPadAndColonLength - from);
}

// The same, at any depth and of any length: put together in one room but
// for a deep nesting or a long name.
template <class Out>
void put_head(int depth, int variant, std::string_view name, bool renamed,
              Out& out) {
  constexpr size_t kLongest = kMaxRoom - kHeadRoom;
  if (depth > int(kTabs.size()) || name.size() > kLongest) {
    add_tabs(out, depth);
    if (variant >= 0) {
      add_number(out, variant);
      add(out, ": (");
    }
    if (renamed) add(out, "_");
    out.append(name);
    const size_t length = name.size() + renamed;
    if (length < kNameColumns)
      out.append(std::string_view(kBlanks, kNameColumns - length));
    add(out, " : ");
    return;
  }
  out.commit(put_head_at(out.room(kHeadRoom + name.size()), depth, variant,
                         name, renamed));
}

// "array [0..", the upper bound `count` - 1 or `bound`, and "] of ", put
// at `p` with kDimensionRoom bytes past the bound's length there. Returns
// its end.
[[gnu::always_inline]] inline char* put_dimension_at(char* p, long count,
                                                    const std::string* bound) {
  p = put(p, "array [0..");
  p = bound ? put(p, *bound) : put_number(p, count - 1);
  return put(p, "] of ");
}

// The same, for a bound of any length.
template <class Out>
void put_dimension(long count, const std::string* bound, Out& out) {
  if (bound == nullptr || bound->size() <= kMaxRoom - kDimensionRoom) {
    out.commit(put_dimension_at(
        out.room(kDimensionRoom + (bound ? bound->size() : 0)), count, bound));
    return;
  }
  add(out, "array [0..");
  out.append(*bound);
  add(out, "] of ");
}

template <class Out>
void bytes_type(long bytes, Out& out) {
  if (bytes == 1) {
    add(out, "byte");
    return;
  }
  put_dimension(bytes, nullptr, out);
  add(out, "byte");
}

// The C types as Turbo Pascal writes them, by Scalar; ulong is written as
// the signed longint, as Turbo Pascal has no unsigned 32-bit type.
constexpr std::string_view kScalarNames[] = {
    "",          // kNone
    "char",      // kChar
    "shortint",  // kSignedChar
    "byte",      // kUnsignedChar
    "integer",   // kShort
    "word",      // kUnsignedShort
    "integer",   // kInt
    "word",      // kUnsigned
    "longint",   // kLong
    "longint",   // kUnsignedLong
    "single",    // kFloat
    "double",    // kDouble
    "extended",  // kLongDouble
    "integer",   // kEnum
    "word",      // kWord
    "byte",      // kByte
    "longint",   // kUlong
    "znnp",      // kZnnp
};
static_assert(sizeof kScalarNames / sizeof kScalarNames[0] ==
                  size_t(Scalar::kZnnp) + 1,
              "a Pascal name for every scalar");

// The same types as every Pascal compiler in use lays them out alike:
// Free Pascal and Delphi have the 16-bit smallint and the 1-byte ansichar
// whatever their mode, where their integer may have 32 bits and their char
// 16; the unit declares both names for Turbo Pascal. long double, whose
// extended has 8 bytes on some of them, is written as its bytes.
constexpr std::string_view kPortableScalarNames[] = {
    "",          // kNone
    "ansichar",  // kChar
    "shortint",  // kSignedChar
    "byte",      // kUnsignedChar
    "smallint",  // kShort
    "word",      // kUnsignedShort
    "smallint",  // kInt
    "word",      // kUnsigned
    "longint",   // kLong
    "longint",   // kUnsignedLong
    "single",    // kFloat
    "double",    // kDouble
    "",          // kLongDouble: its bytes
    "smallint",  // kEnum
    "word",      // kWord
    "byte",      // kByte
    "longint",   // kUlong
    "znnp",      // kZnnp
};
static_assert(std::extent_v<decltype(kPortableScalarNames)> ==
                  std::extent_v<decltype(kScalarNames)>,
              "a portable Pascal name for every scalar");

// The names of kScalarNames in slots of one width, so that a field line
// copies its type's name by a fixed number of bytes, each followed by the
// end of a field line, ";" CR LF, copied with it.
struct ScalarPiece {
  char text[16] = {};
  uint8_t size = 0;  ///< of the name, without the line's end
};
constexpr ScalarPiece make_piece(std::string_view name) {
  ScalarPiece piece{};
  const size_t n = name.size();
  for (size_t j = 0; j < n; ++j) piece.text[j] = name[j];
  piece.text[n] = ';';
  piece.text[n + 1] = '\r';
  piece.text[n + 2] = '\n';
  piece.size = uint8_t(n);
  return piece;
}
using ScalarPieces =
    std::array<ScalarPiece, std::extent_v<decltype(kScalarNames)>>;
constexpr ScalarPieces make_scalar_pieces(const std::string_view* names) {
  ScalarPieces pieces{};
  for (size_t i = 0; i < pieces.size(); ++i) pieces[i] = make_piece(names[i]);
  return pieces;
}
constexpr ScalarPieces kScalarPieces = make_scalar_pieces(kScalarNames);
constexpr ScalarPieces kPortableScalarPieces =
    make_scalar_pieces(kPortableScalarNames);
static_assert(sizeof "extended;\r\n" - 1 <= sizeof ScalarPiece::text,
              "the longest scalar name and a line's end fit its slot");

// A near pointer is written as its 2 bytes, a far one as its 4.
constexpr std::string_view kNearPointerName = "word";
constexpr std::string_view kFarPointerName = "longint";
constexpr ScalarPiece kNearPointerPiece = make_piece(kNearPointerName);
constexpr ScalarPiece kFarPointerPiece = make_piece(kFarPointerName);
// Padding is written as bytes, and a bit-field unit as the type of its
// size: byte, word or longint.
constexpr ScalarPiece kBytePiece = make_piece("byte");
constexpr ScalarPiece kWordPiece = make_piece("word");
constexpr ScalarPiece kLongintPiece = make_piece("longint");
const ScalarPiece& unit_piece(long bytes) {
  return bytes == 1 ? kBytePiece : bytes == 4 ? kLongintPiece : kWordPiece;
}

}  // namespace

std::string_view pascal_type_name(const Type& type) {
  switch (type.kind) {
    case TypeKind::kScalar:
      return kScalarNames[size_t(type.scalar)];
    case TypeKind::kPointer:
      return type.far ? kFarPointerName : kNearPointerName;
    case TypeKind::kUnknown:
      // A name the converter does not know passes through as it stands.
      return type.bare_name ? std::string_view(type.c_name) : std::string_view();
    default:
      return {};
  }
}

namespace {

// Whether `name` is a name of kScalarNames or kPortableScalarNames, its
// letters compared in either case when `any_case`. Every such name is of
// lower-case letters, and has a bit in kTypeNameStarts by its length and
// first letter: most names are let go on that alone.
constexpr size_t kLongestTypeName = 8;
using TypeNameStarts = std::array<uint32_t, kLongestTypeName + 1>;
constexpr TypeNameStarts make_type_name_starts() {
  TypeNameStarts starts{};
  for (const auto* names : {kScalarNames, kPortableScalarNames})
    for (size_t i = 0; i < std::extent_v<decltype(kScalarNames)>; ++i)
      if (!names[i].empty())
        starts[names[i].size()] |= uint32_t(1) << (uint8_t(names[i][0]) & 31);
  return starts;
}
constexpr TypeNameStarts kTypeNameStarts = make_type_name_starts();

bool names_pascal_type(std::string_view name, bool any_case) {
  const size_t n = name.size();
  if (n == 0 || n > kLongestTypeName ||
      !(kTypeNameStarts[n] >> (uint8_t(name[0]) & 31) & 1))
    return false;
  // `c | 0x20` is the lower-case letter of either case of a letter, and
  // no letter for any other byte.
  const auto same = [n, any_case, name](std::string_view word) {
    if (word.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
      if (name[i] != word[i] && !(any_case && char(name[i] | 0x20) == word[i]))
        return false;
    return true;
  };
  for (std::string_view w : kScalarNames)
    if (same(w)) return true;
  for (std::string_view w : kPortableScalarNames)
    if (same(w)) return true;
  return false;
}

}  // namespace

bool is_pascal_type_name(std::string_view name) {
  return names_pascal_type(name, false);
}

bool is_pascal_reserved_word(std::string_view name, PascalDialect dialect) {
  switch (reserved_in(name)) {
    case ReservedIn::kTurbo:
      return true;
    case ReservedIn::kPortable:
      return dialect == PascalDialect::kPortable;
    case ReservedIn::kNeither:
      break;
  }
  return false;
}

namespace {

// write_pascal_expression, the name of a whole macro expansion given by
// `macro_name`, any callable as MacroName, and `text` replaced in the room
// it has; when it returns false, `text` holds what was written before a
// part of no known value.
template <class NameOf>
bool write_expression(const Expr& expr, const std::vector<Token>& tokens,
                      const NameOf& macro_name, std::string& text,
                      PascalShape& shape) {
  if (expr.root < 0) return false;
  text.clear();
  Writer<NameOf> w{expr, tokens, macro_name, text};
  Written out;
  if (!w.write(expr.root, out)) return false;
  shape = out.shape;
  return true;
}

// Whether `a` and `b` are one name in lower case: A to Z alike with a to z.
bool same_in_lower_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (to_lower(a[i]) != to_lower(b[i])) return false;
  return true;
}

// Whether `name` in lower case is `lower`.
bool lower_case_is(std::string_view name, std::string_view lower) {
  if (name.size() != lower.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (to_lower(name[i]) != lower[i]) return false;
  return true;
}

}  // namespace

bool write_pascal_expression(const Expr& expr, const std::vector<Token>& tokens,
                             const MacroName& macro_name, std::string& text,
                             PascalShape& shape) {
  std::string written;
  if (!write_expression(expr, tokens, macro_name, written, shape)) return false;
  text = std::move(written);
  return true;
}

namespace {

// Why the name C gives a member would not do in Pascal.
enum class NameClash : uint8_t {
  kNone,
  kReserved,          ///< a reserved word of every unit
  kReservedPortable,  ///< a word reserved only for a portable unit
  kFiller,            ///< of the form of the unit's own filler names
};

NameClash name_clash(std::string_view name) {
  switch (reserved_in(name)) {
    case ReservedIn::kTurbo:
      return NameClash::kReserved;
    case ReservedIn::kPortable:
      return NameClash::kReservedPortable;
    case ReservedIn::kNeither:
      break;
  }
  // A filler name starts with '_', as no reserved word does.
  if (!name.empty() && name[0] == '_' && is_filler_name(name))
    return NameClash::kFiller;
  return NameClash::kNone;
}

// Whether a member whose name clashes so is written with a '_' before it
// in a unit for `dialect`.
bool renamed_for(NameClash clash, PascalDialect dialect) {
  return clash == NameClash::kReserved || clash == NameClash::kFiller ||
         (clash == NameClash::kReservedPortable &&
          dialect == PascalDialect::kPortable);
}

// A name's place in the filters of names by length and first byte: its
// length, 63 for any longer, and a bit for its first byte's low five bits,
// the same for a letter in either case.
size_t length_slot(std::string_view name) {
  return name.size() < 63 ? name.size() : 63;
}
uint32_t letter_bit(char c) { return uint32_t(1) << (uint8_t(c) & 31); }

// The text of a warning, its pieces joined in one string.
std::string joined(std::initializer_list<std::string_view> pieces) {
  size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  for (std::string_view piece : pieces) text += piece;
  return text;
}

// A number as a warning's text says it.
struct Decimal {
  explicit Decimal(long value)
      : size(size_t(std::to_chars(digits, digits + sizeof digits, value).ptr -
                    digits)) {}
  std::string_view view() const { return {digits, size}; }
  char digits[kNumberRoom];
  size_t size;
};

// The names of padding and of bit-field units, before their numbers.
constexpr std::string_view kPadName = "_pad";
constexpr std::string_view kBitsName = "_bits";

// An entry is written from a RecordItemView, or from the RecordItem that
// a record written out holds, read in place: its type by type_of(), the
// entry as a view by as_view() where its line is not one of the common
// ones.
inline const Type* type_of(const RecordItemView& item) { return item.type; }
inline const Type* type_of(const RecordItem& item) { return item.type.get(); }
inline const RecordItemView& as_view(const RecordItemView& item) {
  return item;
}
inline RecordItemView as_view(const RecordItem& item) { return item; }

// The name the unit gives an entry C leaves unnamed, made in place:
// "_pad1", "_bits2", "_union3", "_struct4"; empty for a member C names.
struct FillerName {
  template <class Item>
  explicit FillerName(const Item& item) {
    if (!item.name.empty() || item.ordinal == 0) return;
    make(item.kind == RecordItem::kPad    ? kPadName
         : item.kind == RecordItem::kBits ? kBitsName
         : type_of(item) && type_of(item)->is_union ? "_union"
                                                    : "_struct",
         item.ordinal);
  }
  FillerName(std::string_view kind, int ordinal) { make(kind, ordinal); }
  void make(std::string_view kind, int ordinal) {
    kind.copy(text, kind.size());
    size = size_t(std::to_chars(text + kind.size(), text + sizeof text,
                                ordinal).ptr - text);
  }
  std::string_view view() const { return {text, size}; }
  char text[24];
  size_t size = 0;
};

// The name the unit writes for `item` before any '_' Pascal asks for: its
// C name, or the filler name made in `filler`.
template <class Item>
std::string_view written_name(const Item& item, const FillerName& filler) {
  return item.name.empty() ? filler.view() : std::string_view(item.name);
}

// Whether the field `item`, a RecordItemView or a record's own RecordItem,
// is written with a '_' before its name in a unit for `dialect`: only a
// member C names is, when its name clashes.
template <class Item>
bool renamed_in(const Item& item, PascalDialect dialect) {
  return item.kind == RecordItem::kField && item.named_in_c &&
         renamed_for(name_clash(item.name), dialect);
}

}  // namespace

std::string pascal_field_name(const RecordItemView& item, PascalDialect dialect) {
  if (item.name.empty()) return filler_name(item);
  std::string name;
  if (renamed_in(item, dialect)) name += '_';
  return name.append(item.name);
}

std::string filler_name(const RecordItemView& item) {
  FillerName name(item);
  return std::string(name.view());
}

namespace {

// The `n` bytes at `p`, 1 to 7 of them, as the low bytes of a word, the
// first lowest: two loads that may overlap, neither past the last byte.
inline uint64_t short_word(const char* p, size_t n) {
  if (n >= 4) {
    uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    return first | uint64_t(last) << (8 * (n - 4));
  }
  if (n >= 2) {
    uint16_t first, last;
    std::memcpy(&first, p, 2);
    std::memcpy(&last, p + n - 2, 2);
    return first | uint64_t(last) << (8 * (n - 2));
  }
  return uint8_t(p[0]);
}

// A hash of the identifier `name` in which case does not count, eight
// bytes at a time: of the bytes of an identifier, | 0x20 folds the case
// of the letters and leaves digits and '_' apart. The bytes past the last
// whole eight are read by loads that end at the name's last byte, never
// past it.
inline uint64_t field_name_hash(std::string_view name) {
  constexpr uint64_t kFold = 0x2020202020202020u;
  const size_t n = name.size();
  const char* p = name.data();
  uint64_t h = n * 0x9E3779B97F4A7C15u;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ (w | kFold)) * 0xFF51AFD7ED558CCDu;
  }
  // The last n - i bytes, each folded, in the low bytes of `w`.
  uint64_t w = 0;
  if (const size_t rest = n - i; rest > 0) {
    const unsigned drop = unsigned(8 * (8 - rest));
    if (n >= 8) {
      std::memcpy(&w, p + n - 8, 8);
      w >>= drop;
    } else {
      w = short_word(p, rest);
    }
    w |= kFold >> drop;
  }
  h = (h ^ w) * 0xC4CEB9FE1A85EC53u;
  return h ^ (h >> 29);
}

// The two bits of a filter of `bits` bits that stand for `name`.
template <uint32_t bits>
inline std::pair<uint32_t, uint32_t> filter_bits(std::string_view name) {
  const uint64_t h = field_name_hash(name);
  return {uint32_t(h) % bits, uint32_t(h >> 32) % bits};
}

}  // namespace

bool PascalNames::may_be_field_name(std::string_view name) const {
  const auto [a, b] = filter_bits<kFieldFilterBits>(name);
  return (field_filter_[a / 64] >> (a % 64) & 1) &&
         (field_filter_[b / 64] >> (b % 64) & 1);
}

void PascalNames::member_declared(const Token& at, std::string_view name) {
  if (name.empty()) return;
  // A count after it that names a macro of this name, in any case, is
  // written out: Pascal would take the field for the constant.
  const auto [a, b] = filter_bits<kFieldFilterBits>(name);
  field_filter_[a / 64] |= uint64_t(1) << (a % 64);
  field_filter_[b / 64] |= uint64_t(1) << (b % 64);
  if (may_clash(name)) declare_if_clashing(at, name);
}

void PascalNames::declare_if_clashing(const Token& at, std::string_view name) {
  const NameClash clash = name_clash(name);
  if (clash == NameClash::kNone) return;
  // Marked whatever the dialect, so that the mark holds for any.
  clashing_names_[length_slot(name)] |= letter_bit(name[0]);
  if (renamed_for(clash, dialect))
    note_renamed(at, name, clash == NameClash::kFiller);
}

PascalNames::PascalNames(MacroSource& macros, const SizeofType* sizeof_type,
                         Diagnostics& diagnostics)
    : PascalNames(macros, sizeof_type,
                  [&diagnostics](uint32_t file, long line, std::string_view text,
                                 WarningKind kind, bool always) {
                    diagnostics.add(file, line, text, kind,
                                    always ? Concern::kUnit : Concern::kCode);
                  }) {
  diagnostics_ = &diagnostics;
}

void PascalNames::give_note(const Token& at, WarningKind kind) const {
  if (diagnostics_)
    diagnostics_->add(at.file, at.line, warning_text_, kind, Concern::kCode);
  else
    warn_(at.file, at.line, warning_text_.view(), kind, false);
}

void PascalNames::note_renamed(const Token& at, std::string_view name,
                               bool filler) const {
  WarningText& text = warning_text_;
  text.clear();
  text.put("field ").put_quoted(name);
  text.put(filler ? " is written as " : " is a Pascal reserved word; written as ");
  text.put_quoted(std::string("_").append(name));
  if (filler)
    text.put(": names of that form are kept for the unit's padding, "
             "bit-field units and anonymous members");
  give_note(at, WarningKind::kNote);
}

const std::string& PascalNames::pointer_note_end(const Type& type) const {
  if (!pointer_note_ends_)
    pointer_note_ends_ =
        std::make_unique<std::array<std::string, kPointerKinds>>();
  std::string& end =
      (*pointer_note_ends_)[(size_t(type.distance) * 2 + type.to_code) *
                                (size_t(MemoryModel::kHuge) + 1) +
                            size_t(type.model)];
  if (!end.empty()) return end;
  const std::string_view written = type.far ? kFarPointerName : kNearPointerName;
  const std::string_view model = model_name(type.model);
  // A near or far that the model would choose anyway says nothing more.
  if (type.distance != Distance::kDefault &&
      type.far != far_by_default(type.model, type.to_code)) {
    end = joined({" is a ", type.far ? "far" : "near", " pointer: written as ",
                  written, type.far ? ", 4 bytes" : ", 2 bytes", " (", model,
                  " memory model)"});
    return end;
  }
  // Where data and function pointers differ in size, the warning says
  // which one this is.
  const bool kinds_differ =
      far_by_default(type.model, false) != far_by_default(type.model, true);
  const char* what = !kinds_differ ? " is a pointer"
                     : type.to_code ? " is a function pointer"
                                    : " is a data pointer";
  end = joined({what, ": written as ", written,
                type.far ? ", the 4 bytes of a far pointer"
                         : ", the 2 bytes of a near pointer",
                " (", model, " memory model)"});
  return end;
}

void PascalNames::note_pointer(const Token& at, std::string_view name,
                               const Type& type) const {
  WarningText& text = warning_text_;
  text.clear();
  text.put("member ").put_quoted(name).put(pointer_note_end(type));
  give_note(at, WarningKind::kAssumed);
}

void PascalNames::member_type(const Token& at, std::string_view name,
                              const Type& type) {
  // Most members are of a type Pascal has: told apart before any text.
  if (type.kind == TypeKind::kUnknown || type.kind == TypeKind::kPointer ||
      type.kind == TypeKind::kOpaque)
    note_member_type(at, name, type);
}

void PascalNames::note_member_type(const Token& at, std::string_view name,
                                   const Type& type) const {
  if (type.kind == TypeKind::kPointer) return note_pointer(at, name, type);
  WarningText& text = warning_text_;
  text.clear();
  text.put("member ").put_quoted(name);
  switch (type.kind) {
    case TypeKind::kUnknown:
      text.put(": type ").put_quoted(type.c_name);
      text.put(" is not known here, nor is its size; written as ");
      text.put_quoted(type.c_name).put(", which is right only if Pascal's ");
      text.put_shown(type.c_name).put(" has the C size");
      give_note(at, WarningKind::kLayoutLost);
      return;
    case TypeKind::kOpaque:
      text.put(": ").put_shown(type.c_name);
      text.put({" (", Decimal(type.size).view(),
                " bytes) has no Pascal type; written as bytes"});
      give_note(at, WarningKind::kNote);
      return;
    default:
      return;
  }
}

std::string PascalNames::unnamed_member_name(bool is_union, int ordinal) const {
  return std::string(FillerName(is_union ? "_union" : "_struct", ordinal).view());
}

void PascalNames::anonymous_member(const Token& at, const std::string& name,
                                   const Type& type) {
  WarningText& text = warning_text_;
  text.clear();
  text.put("anonymous ").put_shown(type.c_name).put(" written as field ");
  text.put_quoted(name).put(", since Pascal has no anonymous fields: ");
  const size_t before_paths = text.view().size();
  for (const RecordItem& item : type.items) {
    if (item.kind == RecordItem::kPad) continue;
    text.put(text.view().size() == before_paths ? "its members are " : ", ");
    text.put_shown(name).put(renamed_in(item, dialect) ? "._" : ".");
    text.put_shown(written_name(item, FillerName(item)));
  }
  if (text.view().size() == before_paths) text.put("it has no members");
  give_note(at, WarningKind::kNote);
}

void PascalNames::table_name_resized(const Token& at, const std::string& name,
                                     const Type& type, const Type& table) {
  warn_(at.file, at.line,
        "typedef " + quoted(name) + " has " + std::to_string(type.size) +
            " bytes in C, but the unit writes Pascal's " +
            std::string(pascal_type_name(table)) + " of " +
            std::to_string(table.size) + " for it; the record does not match",
        WarningKind::kLayoutLost, true);
}

bool PascalNames::array_count(const Expr& expr,
                              const std::vector<Token>& tokens,
                              const Token& at, const std::string& member,
                              long count, uint32_t& spelling) {
  use_line_ = at.line;
  use_file_ = at.file;
  std::string& text = count_text_;
  PascalShape shape;
  const auto name = [this, &member](const Macro& m) {
    // A field of that name, this one or one before it, hides the
    // constant: the count is written out. The filter's hash folds case.
    if (same_in_lower_case(m.name, member) || may_be_field_name(m.name))
      return std::string();
    return macro_name(m);
  };
  if (!write_expression(expr, tokens, name, text, shape)) return false;
  spelling = 0;
  if (shape != PascalShape::kNumber || count < 0) {
    if (shape == PascalShape::kName) {
      text += "-1";
    } else {
      text.insert(0, 1, '(');
      text += ")-1";
    }
    // Most counts repeat one already spelled: looked up before a node is
    // made for it.
    auto it = bound_numbers_.find(text);
    if (it == bound_numbers_.end()) {
      it = bound_numbers_.emplace(text, uint32_t(bounds_.size() + 1)).first;
      bounds_.push_back(&it->first);
    }
    spelling = it->second;
  }
  // Each name is reported once; past a few thousand names, every time,
  // so that the set of names stays small whatever the input.
  for (const ExprNode& n : expr.nodes)
    if (n.kind == ExprKind::kName &&
        (unknown_count_names_.size() >= 4096 ||
         unknown_count_names_.insert(std::string(n.op)).second))
      warn_(at.file, at.line,
            "array count name " + quoted(n.op) +
                " has no #define: the unit needs a Pascal constant " +
                std::string(n.op) +
                " of the value C gives it",
            WarningKind::kAssumed, false);
  return true;
}

std::string PascalNames::macro_name(const Macro& m) {
  // A constant named like a type the unit uses, or the unit itself, would
  // hide it: such a macro is written out where it is used.
  if (names_pascal_type(m.name, true)) return std::string();
  for (const std::string& n : unit_names)
    if (lower_case_is(m.name, n)) return std::string();
  if (auto it = consts_.find(m.name); it != consts_.end())
    return it->second.macro == &m ? m.name : std::string();
  if (in_progress_.count(m.name)) return std::string();
  in_progress_.insert(m.name);
  std::vector<Token> body;
  macros_.expand_body(m, body);
  std::string text;
  PascalConst c;
  c.macro = &m;
  bool ok = false;
  if (!body.empty()) {
    Expr expr;
    std::string error;
    PascalShape shape;
    const auto inner = [this, &c](const Macro& im) {
      std::string n = macro_name(im);
      if (!n.empty()) c.needs.push_back(n);
      return n;
    };
    ok = parse_expression(body, expr, error, sizeof_type_) &&
         write_expression(expr, body, inner, text, shape);
  }
  in_progress_.erase(m.name);
  if (!ok) return std::string();
  c.text = std::move(text);
  if (is_pascal_reserved_word(m.name, dialect))
    warn_(use_file_, use_line_,
          "macro " + quoted(m.name) +
              " is a Pascal reserved word: the unit's constant of that name "
              "does not compile",
          WarningKind::kNote, true);
  for (const auto& [name, other] : consts_)
    if (same_in_lower_case(name, m.name))
      warn_(use_file_, use_line_,
            "macros " + quoted(name) + " and " + quoted(m.name) +
                " differ only in case: Pascal takes them for one constant "
                "and the unit does not compile",
            WarningKind::kNote, true);
  consts_[m.name] = std::move(c);
  return m.name;
}

std::vector<std::string> PascalNames::constant_names() const {
  std::vector<std::string> out;
  for (const auto& entry : consts_) out.push_back(entry.first);
  return out;
}

std::string PascalNames::const_section() const {
  if (consts_.empty()) return std::string();
  std::vector<const PascalConst*> order;
  for (const auto& entry : consts_) order.push_back(&entry.second);
  std::sort(order.begin(), order.end(),
            [](const PascalConst* a, const PascalConst* b) {
              return a->macro->order < b->macro->order;
            });
  std::string out = "const\r\n";
  std::unordered_set<std::string> written;
  // In the order of the #defines, each after the constants it names.
  std::function<void(const PascalConst&)> emit = [&](const PascalConst& c) {
    if (!written.insert(c.macro->name).second) return;
    for (const std::string& need : c.needs)
      if (auto it = consts_.find(need); it != consts_.end()) emit(it->second);
    out += "\t" + c.macro->name + " = " + c.text + ";\r\n";
  };
  for (const PascalConst* c : order) emit(*c);
  return out + "\r\n";
}

namespace {

using Bounds = std::vector<const std::string*>;

// What opens a record written out, in a slot of one width, so that it is
// copied by a fixed number of bytes.
struct RecordOpening {
  char text[32] = {};
  uint8_t size = 0;
};
constexpr RecordOpening make_opening(std::string_view text) {
  RecordOpening opening{};
  for (size_t i = 0; i < text.size(); ++i) opening.text[i] = text[i];
  opening.size = uint8_t(text.size());
  return opening;
}
// By dialect, what opens a structure's record and a union's variant
// record.
constexpr RecordOpening kOpenings[2][2] = {
    {make_opening("record\r\n"), make_opening("record case integer of\r\n")},
    {make_opening("packed record\r\n"),
     make_opening("packed record case integer of\r\n")},
};
static_assert(sizeof "packed record case integer of\r\n" <=
                  sizeof RecordOpening::text,
              "the longest opening fits its slot");

// How one unit spells its types and names.
struct Spelling {
  PascalDialect dialect;
  const Bounds& bounds;
  const ScalarPieces& scalars;
  // What opens a record, then a union's variant record: kOpenings[d].
  const RecordOpening* openings;
  // The filter of the names that member_declared found clashing, by
  // length_slot and letter_bit.
  const uint32_t* clashing_names;
};

// Whether the field `item` is written with a '_' before its name, as
// member_declared found. A name that no clashing name has the length and
// first letter of is not looked at again, as most are not; nor is an
// empty one, whose slot has no bits.
template <class Item>
inline bool renamed(const Item& item, const Spelling& spelling) {
  return (spelling.clashing_names[length_slot(item.name)] &
          letter_bit(item.name[0])) &&
         renamed_in(item, spelling.dialect);
}

template <class Item, class Out>
void put_item(const Item& item, int depth, int variant,
              const RecordNames* named, const Spelling& spelling, Out& out);

// The upper bound of the array `type` as the unit spells it, or null when
// it is written as its number.
const std::string* bound_of(const Type& type, const Spelling& spelling) {
  return type.count_spelling == 0 ? nullptr
                                  : spelling.bounds[type.count_spelling - 1];
}

// The Pascal text of a type that is no array: a record, spelled out or by
// its name, or the bytes, pointer or unknown name that stands for a type.
template <class Out>
void put_element(const Type& type, int depth, const RecordNames* named,
                 const Spelling& spelling, Out& out) {
  switch (type.kind) {
    case TypeKind::kRecord: {
      if (named)
        if (auto it = named->find(&type); it != named->end()) {
          out.append(it->second);
          return;
        }
      const RecordOpening& opening = spelling.openings[type.is_union];
      char* p = out.room(sizeof opening.text);
      std::memcpy(p, opening.text, sizeof opening.text);
      out.commit(p + opening.size);
      int variant = 0;
      for (const RecordItem& item : type.items)
        put_item(item, depth + 1, type.is_union ? variant++ : -1, named,
                 spelling, out);
      put_record_end(depth, out);
      return;
    }
    case TypeKind::kOpaque:
      bytes_type(type.size, out);
      return;
    case TypeKind::kScalar:
      // A scalar that Pascal has no type of its size for.
      bytes_type(type.size, out);
      return;
    default:
      out.append(pascal_type_name(type));
      return;
  }
}

// The name of `type` from the table of scalars, copied by a fixed number
// of bytes; false for a type that is no scalar of the table.
template <class Out>
bool put_scalar(const Type& type, const Spelling& spelling, Out& out) {
  if (type.kind != TypeKind::kScalar) return false;
  const ScalarPiece& piece = spelling.scalars[size_t(type.scalar)];
  if (piece.size == 0) return false;
  char* p = out.room(sizeof piece.text);
  std::memcpy(p, piece.text, sizeof piece.text);
  out.commit(p + piece.size);
  return true;
}

// The Pascal text of `outer`: its dimensions, if an array, each in turn,
// then a scalar's name from the table, or put_element's text.
template <class Out>
void put_type(const Type& outer, int depth, const RecordNames* named,
              const Spelling& spelling, Out& out) {
  const Type* t = &outer;
  for (; t->kind == TypeKind::kArray; t = t->element.get())
    put_dimension(t->count, bound_of(*t, spelling), out);
  if (!put_scalar(*t, spelling, out))
    put_element(*t, depth, named, spelling, out);
}

// The piece that writes `type`, no array, as it ends a field line: a
// scalar of the table, or a pointer, as its bytes; null for any other.
inline const ScalarPiece* element_piece(const Type& type,
                                        const Spelling& spelling) {
  if (type.kind == TypeKind::kScalar) {
    const ScalarPiece& piece = spelling.scalars[size_t(type.scalar)];
    return piece.size == 0 ? nullptr : &piece;
  }
  if (type.kind == TypeKind::kPointer)
    return type.far ? &kFarPointerPiece : &kNearPointerPiece;
  return nullptr;
}

// The type's name of `piece` and ";" CR LF, or for a variant ");" CR LF,
// put at `p` with sizeof ScalarPiece::text bytes there. Returns the
// line's end.
inline char* put_line_end(char* p, const ScalarPiece& piece, int variant) {
  std::memcpy(p, piece.text, sizeof piece.text);
  p += piece.size;
  return variant < 0 ? p + 3 : put(p, ");\r\n");
}

// The field line of a member C names whose type is a scalar of the
// table, a pointer, or arrays of one, put in one room: most lines are
// such. False, with nothing put, for any other line, or one too long or
// too deep for the room.
template <class Item, class Out>
[[gnu::always_inline]] inline bool put_field_line(const Item& item,
                                                  int depth, int variant,
                                                  const Spelling& spelling,
                                                  Out& out) {
  const size_t n = item.name.size();
  if (n == 0 || size_t(depth) > kTabs.size()) return false;
  // The room of the line: its head, its type's name and its end, and each
  // dimension.
  size_t room = kHeadRoom + n + sizeof ScalarPiece::text + 4;
  const Type* t = type_of(item);
  for (; t->kind == TypeKind::kArray; t = t->element.get()) {
    const std::string* bound = bound_of(*t, spelling);
    room += kDimensionRoom + (bound ? bound->size() : 0);
  }
  const ScalarPiece* piece = element_piece(*t, spelling);
  if (piece == nullptr || room > kMaxRoom) return false;
  char* p = put_head_at(out.room(room), depth, variant, item.name,
                        renamed(item, spelling));
  for (t = type_of(item); t->kind == TypeKind::kArray; t = t->element.get())
    p = put_dimension_at(p, t->count, bound_of(*t, spelling));
  out.commit(put_line_end(p, *piece, variant));
  return true;
}

// The room a line of padding or of a bit-field unit takes at most, but
// for the unit's comment.
constexpr size_t kFillerLineRoom = kHeadRoom + kBitsName.size() +
                                   kNumberRoom + kDimensionRoom +
                                   sizeof ScalarPiece::text + 9;

// The head of the line of `item`, padding or a bit-field unit, named
// `kind` and its number, put at `p` with kFillerLineRoom bytes there.
template <class Item>
[[gnu::always_inline]] inline char* put_filler_head(char* p, const Item& item,
                                                    int depth, int variant,
                                                    std::string_view kind) {
  char name[kBitsName.size() + kNumberRoom];
  std::memcpy(name, kind.data(), kind.size());
  const std::string_view filler(
      name, size_t(put_number(name + kind.size(), item.ordinal) - name));
  return put_head_at(p, depth, variant, filler, false);
}

// Whether `item`, padding or a bit-field unit, has a line put_pad_line or
// put_bits_line puts: one the unit names by its number, nested no deeper
// than the room allows.
template <class Item>
inline bool has_filler_line(const Item& item, int depth) {
  return size_t(depth) <= kTabs.size() && item.ordinal != 0 &&
         item.name.empty();
}

// The line of the padding `item`, "_padN", of its bytes: "byte" or an
// array of them. False, with nothing put, for one has_filler_line refuses.
template <class Item, class Out>
[[gnu::always_inline]] inline bool put_pad_line(const Item& item, int depth,
                                                int variant, Out& out) {
  if (!has_filler_line(item, depth)) return false;
  char* p = put_filler_head(out.room(kFillerLineRoom), item, depth, variant,
                            kPadName);
  if (item.bytes != 1) p = put_dimension_at(p, item.bytes, nullptr);
  out.commit(put_line_end(p, kBytePiece, variant));
  return true;
}

// The line of the bit-field unit `item`, "_bitsN", of its type of its
// size, and the comment that names its bit-fields. False, with nothing
// put, for one has_filler_line refuses or whose comment is too long for
// the room.
template <class Item, class Out>
[[gnu::always_inline]] inline bool put_bits_line(const Item& item, int depth,
                                                 int variant, Out& out) {
  if (!has_filler_line(item, depth) ||
      item.comment.size() > kMaxRoom - kFillerLineRoom)
    return false;
  char* p = put_filler_head(out.room(kFillerLineRoom + item.comment.size()),
                            item, depth, variant, kBitsName);
  const ScalarPiece& piece = unit_piece(item.bytes);
  std::memcpy(p, piece.text, sizeof piece.text);
  p += piece.size;
  *p = ')';
  p += variant >= 0;
  if (item.comment.empty()) {
    out.commit(put(p, ";\r\n"));
    return true;
  }
  out.commit(put(put(put(p, "; { "), item.comment), " }\r\n"));
  return true;
}

// The commonest line of all: the field C names, not renamed, of a scalar
// of the table or a pointer, or an array of one of at most 100 elements
// counted by a number, named by at most kShortCopy bytes, in no variant or
// one below 100, at most kTabs.size() deep, with room for it in `out`.
// Put with no call at all, so that a line costs no saving of registers.
// False, with nothing put, for any other, and for any variant unless
// `kVariants`.
template <bool kVariants, class Item>
[[gnu::always_inline]] inline bool put_plain_line(const Item& item,
                                                  int depth, int variant,
                                                  const ScalarPieces& scalars,
                                                  const uint32_t* clashing,
                                                  PascalText& out) {
  const size_t n = item.name.size();
  if (item.kind != RecordItem::kField || n - 1 >= kShortCopy ||
      variant >= (kVariants ? 100 : 0) || size_t(depth) > kTabs.size())
    return false;
  const Type* array = type_of(item);
  const Type& type = array->kind == TypeKind::kArray ? *array->element : *array;
  if (array == &type)
    array = nullptr;
  else if (array->count_spelling != 0 || array->count < 1 || array->count > 100)
    return false;
  const ScalarPiece* piece;
  if (type.kind == TypeKind::kScalar) {
    piece = &scalars[size_t(type.scalar)];
    if (piece->size == 0) return false;
  } else if (type.kind == TypeKind::kPointer) {
    piece = type.far ? &kFarPointerPiece : &kNearPointerPiece;
  } else {
    return false;
  }
  // A name that may be renamed goes the common way, which looks again.
  if (clashing[length_slot(item.name)] & letter_bit(item.name[0])) return false;
  if (!out.has_room(kHeadRoom + kShortCopy + kDimensionRoom +
                    sizeof ScalarPiece::text + 1))
    return false;
  char* p = out.end();
  std::memcpy(p, kTabs.data(), kTabs.size());
  p += depth;
  if (kVariants && variant >= 0) {
    const bool two = variant >= 10;
    std::memcpy(p, kDigitPairs + 2 * variant + !two, 2);
    p = put(p + 1 + two, ": (");
  }
  copy_short(p, item.name.data(), n);
  p += n;
  const size_t from = n < kNameColumns ? n : kNameColumns;
  std::memcpy(p, kPadAndColon + from, kPadAndColonCopy);
  p += kPadAndColonLength - from;
  if (array) {
    // The upper bound, below 100: its two digits, or for a bound below 10
    // its units and a byte that "] of " writes over.
    const size_t last = size_t(array->count - 1);
    const bool two = last >= 10;
    p = put(p, "array [0..");
    std::memcpy(p, kDigitPairs + 2 * last + !two, 2);
    p = put(p + 1 + two, "] of ");
  }
  out.commit(put_line_end(p, *piece, kVariants ? variant : -1));
  return true;
}

// Any entry but a line put_field_line puts.
template <class Out>
void put_other_item(const RecordItemView& item, int depth, int variant,
                    const RecordNames* named, const Spelling& spelling,
                    Out& out);

template <class Item, class Out>
void put_item(const Item& item, int depth, int variant,
              const RecordNames* named, const Spelling& spelling, Out& out) {
  if constexpr (std::is_same_v<Out, PascalText>)
    if (put_plain_line<true>(item, depth, variant, spelling.scalars,
                       spelling.clashing_names, out))
      return;
  if (item.kind == RecordItem::kField
          ? put_field_line(item, depth, variant, spelling, out)
          : item.kind == RecordItem::kPad
              ? put_pad_line(item, depth, variant, out)
              : put_bits_line(item, depth, variant, out))
    return;
  put_other_item(as_view(item), depth, variant, named, spelling, out);
}

template <class Out>
void put_other_item(const RecordItemView& item, int depth, int variant,
                    const RecordNames* named, const Spelling& spelling,
                    Out& out) {
  const FillerName filler(item);
  const bool unnamed = item.name.empty();
  put_head(depth, variant, unnamed ? filler.view() : item.name,
           !unnamed && renamed(item, spelling), out);
  switch (item.kind) {
    case RecordItem::kField:
      // Most fields are scalars, written without a call.
      if (!put_scalar(*item.type, spelling, out))
        put_type(*item.type, depth, named, spelling, out);
      break;
    case RecordItem::kBits: {
      const ScalarPiece& piece = unit_piece(item.bytes);
      out.append(std::string_view(piece.text, piece.size));
      break;
    }
    case RecordItem::kPad:
      bytes_type(item.bytes, out);
      break;
  }
  if (item.kind == RecordItem::kBits && !item.comment.empty()) {
    // The bit-fields of the unit, in a comment.
    if (variant >= 0) add(out, ")");
    if (item.comment.size() <= kMaxRoom - 9) {
      out.commit(put(put(put(out.room(9 + item.comment.size()), "; { "),
                         item.comment),
                     " }\r\n"));
      return;
    }
    add(out, "; { ");
    out.append(item.comment);
    add(out, " }\r\n");
    return;
  }
  char* p = out.room(4);
  *p = ')';
  p += variant >= 0;
  out.commit(put(p, ";\r\n"));
}

Spelling spelling_of(PascalDialect dialect, const Bounds& bounds,
                     const uint32_t* clashing_names) {
  if (dialect == PascalDialect::kPortable)
    return {dialect, bounds, kPortableScalarPieces, kOpenings[1],
            clashing_names};
  return {dialect, bounds, kScalarPieces, kOpenings[0], clashing_names};
}

}  // namespace

void PascalText::grow(size_t n) {
  size_t capacity = capacity_ < 4096 ? 4096 : 2 * capacity_;
  if (capacity - size_ < n) capacity = size_ + n;
  // realloc moves a large block by remapping its pages, not by copying
  // its bytes, and a small one often grows where it stands.
  char* data;
  while (!(data = static_cast<char*>(std::realloc(data_.get(), capacity)))) {
    // As operator new does: the new handler may make room, or end the run
    // as memory running out ends it anywhere else.
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
  data_.release();
  data_.reset(data);
  capacity_ = capacity;
}

void PascalNames::write_type(const Type& type, int depth, std::string& out,
                             const RecordNames* named) const {
  Appender appender(out);
  put_type(type, depth, named,
           spelling_of(dialect, bounds_, clashing_names_.data()), appender);
}

void PascalNames::write_type(const Type& type, int depth, PascalText& out,
                             const RecordNames* named) const {
  put_type(type, depth, named,
           spelling_of(dialect, bounds_, clashing_names_.data()), out);
}

void PascalNames::write_item(const RecordItemView& item, int depth,
                             int variant, std::string& out,
                             const RecordNames* named) const {
  Appender appender(out);
  put_item(item, depth, variant, named,
           spelling_of(dialect, bounds_, clashing_names_.data()), appender);
}

void PascalNames::write_item(const RecordItemView& item, int depth,
                             int variant, PascalText& out,
                             const RecordNames* named) const {
  if (put_plain_line<false>(item, depth, variant,
                     dialect == PascalDialect::kPortable ? kPortableScalarPieces
                                                         : kScalarPieces,
                     clashing_names_.data(), out))
    return;
  write_common_item(item, depth, variant, out, named);
}

void PascalNames::write_common_item(const RecordItemView& item, int depth,
                                    int variant, PascalText& out,
                                    const RecordNames* named) const {
  // Most entries are field lines of a scalar, a pointer or arrays of one,
  // padding or bit-field units: put here, without a further call.
  if (item.kind == RecordItem::kField
          ? put_field_line(item, depth, variant,
                           spelling_of(dialect, bounds_, clashing_names_.data()),
                           out)
          : item.kind == RecordItem::kPad
              ? put_pad_line(item, depth, variant, out)
              : put_bits_line(item, depth, variant, out))
    return;
  write_other_item(item, depth, variant, out, named);
}

void PascalNames::write_other_item(const RecordItemView& item, int depth,
                                   int variant, PascalText& out,
                                   const RecordNames* named) const {
  put_other_item(item, depth, variant, named,
                 spelling_of(dialect, bounds_, clashing_names_.data()), out);
}
