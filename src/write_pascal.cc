// Copyright 2026 The tovimar Authors.

#include "write_pascal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "char_class.h"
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

// For each length, the first letters of the reserved words of that length,
// a bit for each letter: most names are turned away by one look.
constexpr size_t kLongestReservedWord = 14;
constexpr std::array<uint32_t, kLongestReservedWord + 1> make_first_letters() {
  std::array<uint32_t, kLongestReservedWord + 1> letters{};
  for (std::string_view word : kReservedWords)
    letters[word.size()] |= uint32_t(1) << (word[0] - 'a');
  return letters;
}
constexpr std::array<uint32_t, kLongestReservedWord + 1> kFirstLetters =
    make_first_letters();

bool equal_ignoring_case(std::string_view a, std::string_view lower_b) {
  if (a.size() != lower_b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (to_lower(a[i]) != lower_b[i]) return false;
  return true;
}

// Below this distance from the root, each part of a count is written as
// its value: a chain such as 1+1+...+1 is a tree as deep as it is long.
constexpr int kMaxDepth = 256;

// Writing Pascal. Levels: 3 a factor, 2 a term (* div mod and shl shr),
// 1 a simple expression (+ - or xor).
struct Written {
  std::string text;
  int level = 3;
  bool sign = false;  // a leading + or -: never an operand as it stands
  PascalShape shape = PascalShape::kOther;
};

struct Writer {
  const Expr& expr;
  const std::vector<Token>& tokens;
  const MacroName& macro_name;

  const ExprNode& node(int i) const { return expr.nodes[size_t(i)]; }
  std::string space_before(size_t token) const {
    return token < tokens.size() && tokens[token].space_before ? " " : "";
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

  static Written value_of(const CValue& v) {
    Written w;
    char digits[24];
    auto r = v.is_unsigned
                 ? std::to_chars(digits, digits + sizeof digits, uint64_t(v.value))
                 : std::to_chars(digits, digits + sizeof digits, v.value);
    w.text.assign(digits, r.ptr);
    w.sign = w.text[0] == '-';
    w.shape = w.sign ? PascalShape::kOther : PascalShape::kNumber;
    return w;
  }

  static std::string operand(const Written& w, int min_level) {
    if (w.sign || w.level < min_level) return "(" + w.text + ")";
    return w.text;
  }

  // `depth` is the node's distance from the root: a long chain such as
  // 1+1+...+1 is a tree as deep as it is long, and below kMaxDepth each
  // part is written as its value.
  bool write(int i, Written& out, int depth = 0) {
    const ExprNode& n = node(i);
    if (depth >= kMaxDepth) {
      if (!n.known) return false;
      out = value_of(n.value);
      return true;
    }
    if (const Macro* m = whole_macro(n)) {
      std::string name = macro_name(*m);
      if (!name.empty()) {
        out.text = std::move(name);
        out.shape = PascalShape::kName;
        return true;
      }
    }
    // Where Pascal would compute another value, C's value is written.
    if (n.known && n.pascal_differs) {
      out = value_of(n.value);
      return true;
    }
    switch (n.kind) {
      case ExprKind::kNumber:
      case ExprKind::kSizeof:
        out = value_of(n.value);
        return true;
      case ExprKind::kName:
        out.text = n.op;
        out.shape = PascalShape::kName;
        return true;
      case ExprKind::kParen: {
        Written inner;
        if (!write(n.a, inner, depth + 1)) return false;
        out.text = "(" + space_before(node(n.a).first) + inner.text +
                   space_before(n.last - 1) + ")";
        return true;
      }
      case ExprKind::kUnary: {
        if (n.op == "!") break;
        Written a;
        if (!write(n.a, a, depth + 1)) return false;
        if (n.op == "~") {
          out.text = "not " + operand(a, 3);
        } else {
          out.text = std::string(n.op) + space_before(node(n.a).first) + operand(a, 3);
          out.sign = true;
        }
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
        Written a, b;
        if (!write(n.a, a, depth + 1) || !write(n.b, b, depth + 1))
          return false;
        const bool word = is_ident_start((*pas)[0]);
        out.text = operand(a, level);
        out.text += word ? " " : space_before(n.op_token);
        out.text += *pas;
        out.text += word ? " " : space_before(node(n.b).first);
        out.text += operand(b, level + 1);
        out.level = level;
        return true;
      }
      case ExprKind::kTernary:
      case ExprKind::kCast:
        break;
    }
    // Pascal has no such operator: the part is written as its value.
    if (!n.known) return false;
    out = value_of(n.value);
    return true;
  }
};


constexpr size_t kNameColumns = 20;

constexpr std::string_view kTabs = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";

// Gathers the pieces of field lines in a buffer on the stack and appends
// them to a string a buffer at a time: a piece costs a copy of its bytes,
// not a string append of its own. The fixed pieces are copied at their
// full length into room asked for first, and only their bytes count.
class Appender {
 public:
  /// The most that `room` gives.
  static constexpr size_t kMaxRoom = 128;

  explicit Appender(std::string& out) : out_(out) {}
  Appender(const Appender&) = delete;
  Appender& operator=(const Appender&) = delete;
  ~Appender() { flush(); }

  // Space for `n` <= kMaxRoom bytes at the end of what is gathered; the
  // bytes written there are kept by `commit` with the end of them.
  char* room(size_t n) {
    if (n > sizeof buffer_ - used_) flush();
    return buffer_ + used_;
  }
  void commit(const char* end) { used_ = size_t(end - buffer_); }

  // A piece known when compiled: copied by a few moves, not a call.
  template <size_t N>
  void add(const char (&text)[N]) {
    static_assert(N - 1 <= kMaxRoom, "a short piece");
    char* p = room(N - 1);
    std::memcpy(p, text, N - 1);
    commit(p + N - 1);
  }
  void add(std::string_view text) {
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
  void number(long value) {
    char* p = room(24);
    commit(std::to_chars(p, p + 24, value).ptr);
  }
  void tabs(int depth) {
    for (size_t left = size_t(depth); left > 0;) {
      const size_t n = left < kTabs.size() ? left : kTabs.size();
      char* p = room(kTabs.size());
      std::memcpy(p, kTabs.data(), kTabs.size());
      commit(p + n);
      left -= n;
    }
  }

 private:
  void flush() {
    out_.append(buffer_, used_);
    used_ = 0;
  }

  std::string& out_;
  size_t used_ = 0;
  char buffer_[1024];
};

// The name, with a '_' before it when `prefixed`, padded to 20 columns,
// and " : ".
void name_part(std::string_view name, bool prefixed, Appender& out) {
  // The blanks past the name are copied whole and written over.
  static constexpr char kBlanks[kNameColumns + 1] = "                    ";
  static_assert(sizeof kBlanks - 1 == kNameColumns, "a blank a column");
  constexpr size_t kLongest = Appender::kMaxRoom - kNameColumns - 4;
  if (name.size() > kLongest) {
    if (prefixed) out.add("_");
    out.add(name);
    out.add(" : ");
    return;
  }
  char* p = out.room(1 + name.size() + kNameColumns + 3);
  *p = '_';
  p += prefixed;
  std::memcpy(p, name.data(), name.size());
  p += name.size();
  const size_t length = name.size() + prefixed;
  std::memcpy(p, kBlanks, kNameColumns);
  p += length < kNameColumns ? kNameColumns - length : 0;
  std::memcpy(p, " : ", 3);
  out.commit(p + 3);
}

void bytes_type(long bytes, Appender& out) {
  if (bytes == 1) {
    out.add("byte");
    return;
  }
  out.add("array [0..");
  out.number(bytes - 1);
  out.add("] of byte");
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
static_assert(std::size(kPortableScalarNames) == std::size(kScalarNames),
              "a portable Pascal name for every scalar");

// The names of kScalarNames in slots of one width, so that a field line
// copies its type's name by a fixed number of bytes.
struct ScalarPiece {
  char text[8] = {};
  uint8_t size = 0;
};
using ScalarPieces = std::array<ScalarPiece, std::size(kScalarNames)>;
constexpr ScalarPieces make_scalar_pieces(const std::string_view* names) {
  ScalarPieces pieces{};
  for (size_t i = 0; i < pieces.size(); ++i) {
    for (size_t j = 0; j < names[i].size(); ++j)
      pieces[i].text[j] = names[i][j];
    pieces[i].size = uint8_t(names[i].size());
  }
  return pieces;
}
constexpr ScalarPieces kScalarPieces = make_scalar_pieces(kScalarNames);
constexpr ScalarPieces kPortableScalarPieces =
    make_scalar_pieces(kPortableScalarNames);
static_assert(std::string_view("extended").size() <= sizeof ScalarPiece::text,
              "the longest scalar name fits its slot");

// A near pointer is written as its 2 bytes, a far one as its 4.
constexpr std::string_view kNearPointerName = "word";
constexpr std::string_view kFarPointerName = "longint";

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

bool is_pascal_type_name(std::string_view name) {
  if (name.empty()) return false;
  for (std::string_view n : kScalarNames)
    if (n == name) return true;
  for (std::string_view n : kPortableScalarNames)
    if (n == name) return true;
  return false;
}

namespace {

bool is_turbo_reserved_word(std::string_view name) {
  // Reserved words are 2 to 14 letters; names with a digit or '_' (most
  // field names) are turned away before the list is searched, and so are
  // names whose length and first letter no reserved word has.
  if (name.size() < 2 || name.size() > kLongestReservedWord) return false;
  const char first = to_lower(name[0]);
  if (first < 'a' || first > 'z' ||
      !(kFirstLetters[name.size()] >> (first - 'a') & 1))
    return false;
  for (char c : name)
    if (!(char_class(c) & kLetter)) return false;
  for (std::string_view word : kReservedWords)
    if (equal_ignoring_case(name, word)) return true;
  return false;
}

}  // namespace

bool is_pascal_reserved_word(std::string_view name, PascalDialect dialect) {
  if (is_turbo_reserved_word(name)) return true;
  if (dialect != PascalDialect::kPortable) return false;
  for (std::string_view word : kPortableReservedWords)
    if (equal_ignoring_case(name, word)) return true;
  return false;
}

bool write_pascal_expression(const Expr& expr, const std::vector<Token>& tokens,
                             const MacroName& macro_name, std::string& text,
                             PascalShape& shape) {
  if (expr.root < 0) return false;
  Writer w{expr, tokens, macro_name};
  Written out;
  if (!w.write(expr.root, out)) return false;
  text = std::move(out.text);
  shape = out.shape;
  return true;
}

namespace {

// Said of a member whose name Pascal or the unit would take: why it is
// written with a '_' before it; "" when it is written as it is.
const char* why_prefixed(std::string_view name, PascalDialect dialect) {
  if (is_pascal_reserved_word(name, dialect)) return "reserved";
  if (is_filler_name(name)) return "filler";
  return "";
}

}  // namespace

namespace {

// Whether the field `item` is written with a '_' before its name: only a
// member C names is written under another name.
bool prefixed(const RecordItem& item, PascalDialect dialect) {
  return item.kind == RecordItem::kField && item.named_in_c &&
         *why_prefixed(item.name, dialect);
}

}  // namespace

std::string pascal_field_name(const RecordItem& item, PascalDialect dialect) {
  return prefixed(item, dialect) ? "_" + item.name : item.name;
}

void PascalNames::learn_macro_names() {
  const std::vector<std::string_view>& names = macros_.names_ever_defined();
  for (; macro_names_learnt_ < names.size(); ++macro_names_learnt_) {
    const std::string_view name = names[macro_names_learnt_];
    macro_names_.insert(lower_case(name));
    macro_name_lengths_ |= uint64_t(1) << (name.size() < 63 ? name.size() : 63);
  }
}

void PascalNames::member_declared(const Token& at, const std::string& name) {
  learn_macro_names();
  // Only a name as long as some macro's can be one, in another case.
  if (macro_name_lengths_ >> (name.size() < 63 ? name.size() : 63) & 1) {
    if (std::string low = lower_case(name); macro_names_.count(low))
      hidden_.insert(std::move(low));
  }
  const std::string_view why = why_prefixed(name, dialect);
  if (why == "reserved")
    warn_(at.file, at.line,
          "field " + quoted(name) + " is a Pascal reserved word; written as " +
              quoted("_" + name),
          WarningKind::kNote, false);
  else if (why == "filler")
    warn_(at.file, at.line,
          "field " + quoted(name) + " is written as " + quoted("_" + name) +
              ": names of that form are kept for the unit's padding, "
              "bit-field units and anonymous members",
          WarningKind::kNote, false);
}

namespace {

// What a pointer member's warning says of it after its name: what kind
// of pointer it is, how it is written and the memory model in force.
std::string pointer_said(const Type& type) {
  const std::string model =
      std::string(" (") + model_name(type.model) + " memory model)";
  const std::string_view written = type.far ? kFarPointerName : kNearPointerName;
  // A near or far that the model would choose anyway says nothing more.
  if (type.distance != Distance::kDefault &&
      type.far != far_by_default(type.model, type.to_code))
    return std::string(" is a ") + (type.far ? "far" : "near") +
           " pointer: written as " + std::string(written) +
           (type.far ? ", 4 bytes" : ", 2 bytes") + model;
  // Where data and function pointers differ in size, the warning says
  // which one this is.
  const bool kinds_differ = far_by_default(type.model, false) !=
                            far_by_default(type.model, true);
  const char* what = !kinds_differ ? " is a pointer"
                     : type.to_code ? " is a function pointer"
                                    : " is a data pointer";
  return std::string(what) + ": written as " + std::string(written) +
         (type.far ? ", the 4 bytes of a far pointer"
                   : ", the 2 bytes of a near pointer") +
         model;
}

}  // namespace

void PascalNames::member_type(const Token& at, const std::string& name,
                              const Type& type) {
  const auto who = [&name] { return "member " + quoted(name); };
  switch (type.kind) {
    case TypeKind::kUnknown:
      warn_(at.file, at.line,
            who() + ": type " + quoted(type.c_name) +
                " is not known here, nor is its size; written as " +
                quoted(type.c_name) + ", which is right only if Pascal's " +
                type.c_name + " has the C size",
            WarningKind::kLayoutLost, false);
      return;
    case TypeKind::kPointer:
      warn_(at.file, at.line, who() + pointer_said(type),
            WarningKind::kAssumed, false);
      return;
    case TypeKind::kOpaque:
      warn_(at.file, at.line,
            who() + ": " + type.c_name + " (" + std::to_string(type.size) +
                " bytes) has no Pascal type; written as bytes",
            WarningKind::kNote, false);
      return;
    default:
      return;
  }
}

void PascalNames::anonymous_member(const Token& at, const std::string& name,
                                   const Type& type) {
  std::string paths;
  for (const RecordItem& item : type.items) {
    if (item.kind == RecordItem::kPad) continue;
    if (!paths.empty()) paths += ", ";
    paths += name + "." + pascal_field_name(item, dialect);
  }
  warn_(at.file, at.line,
        "anonymous " + type.c_name + " written as field " + quoted(name) +
            ", since Pascal has no anonymous fields: " +
            (paths.empty() ? "it has no members" : "its members are " + paths),
        WarningKind::kNote, false);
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
  std::string text;
  PascalShape shape;
  learn_macro_names();
  if (!macro_names_.empty()) member_ = lower_case(member);
  const MacroName name = [this](const Macro& m) {
    // A field of that name hides the constant: the count is written out.
    const std::string low = lower_case(m.name);
    if (low == member_ || hidden_.count(low)) return std::string();
    return macro_name(m);
  };
  if (!write_pascal_expression(expr, tokens, name, text, shape)) return false;
  spelling = 0;
  if (shape != PascalShape::kNumber || count < 0) {
    std::string bound =
        shape == PascalShape::kName ? text + "-1" : "(" + text + ")-1";
    const auto [it, added] =
        bound_numbers_.emplace(std::move(bound), uint32_t(bounds_.size() + 1));
    if (added) bounds_.push_back(&it->first);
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
  const std::string low_name = lower_case(m.name);
  if (is_pascal_type_name(low_name)) return std::string();
  for (const std::string& n : unit_names)
    if (low_name == n) return std::string();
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
    const MacroName inner = [this, &c](const Macro& im) {
      std::string n = macro_name(im);
      if (!n.empty()) c.needs.push_back(n);
      return n;
    };
    ok = parse_expression(body, expr, error, sizeof_type_) &&
         write_pascal_expression(expr, body, inner, text, shape);
  }
  in_progress_.erase(m.name);
  if (!ok) return std::string();
  c.text = std::move(text);
  const std::string& low = low_name;
  if (is_pascal_reserved_word(m.name, dialect))
    warn_(use_file_, use_line_,
          "macro " + quoted(m.name) +
              " is a Pascal reserved word: the unit's constant of that name "
              "does not compile",
          WarningKind::kNote, true);
  for (const auto& [name, other] : consts_)
    if (lower_case(name) == low)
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

// How one unit spells its types.
struct Spelling {
  PascalDialect dialect;
  const Bounds& bounds;
  const ScalarPieces& scalars;
  std::string_view record;  // what opens a record
  std::string_view variant_record;  // what opens a union's variant record
};

void put_item(const RecordItem& item, int depth, int variant,
              const RecordNames* named, const Spelling& spelling,
              Appender& out);

void put_type(const Type& outer, int depth, const RecordNames* named,
              const Spelling& spelling, Appender& out) {
  // Arrays of arrays are written in a loop, however many dimensions.
  const Type* t = &outer;
  for (; t->kind == TypeKind::kArray; t = t->element.get()) {
    out.add("array [0..");
    if (t->count_spelling == 0)
      out.number(t->count - 1);
    else
      out.add(*spelling.bounds[t->count_spelling - 1]);
    out.add("] of ");
  }
  const Type& type = *t;
  switch (type.kind) {
    case TypeKind::kRecord: {
      if (named)
        if (auto it = named->find(&type); it != named->end()) {
          out.add(it->second);
          return;
        }
      out.add(type.is_union ? spelling.variant_record : spelling.record);
      int variant = 0;
      for (const RecordItem& item : type.items)
        put_item(item, depth + 1, type.is_union ? variant++ : -1, named,
                 spelling, out);
      out.tabs(depth);
      out.add("end");
      return;
    }
    case TypeKind::kOpaque:
      bytes_type(type.size, out);
      return;
    case TypeKind::kScalar: {
      const ScalarPiece& piece = spelling.scalars[size_t(type.scalar)];
      if (piece.size == 0) {
        bytes_type(type.size, out);
        return;
      }
      char* p = out.room(sizeof piece.text);
      std::memcpy(p, piece.text, sizeof piece.text);
      out.commit(p + piece.size);
      return;
    }
    default:
      out.add(pascal_type_name(type));
      return;
  }
}

void put_item(const RecordItem& item, int depth, int variant,
              const RecordNames* named, const Spelling& spelling,
              Appender& out) {
  out.tabs(depth);
  if (variant >= 0) {
    out.number(variant);
    out.add(": (");
  }
  name_part(item.name, prefixed(item, spelling.dialect), out);
  switch (item.kind) {
    case RecordItem::kField:
      put_type(*item.type, depth, named, spelling, out);
      break;
    case RecordItem::kBits:
      // A unit has its type's size: byte, word or longint.
      out.add(item.bytes == 1 ? "byte" : item.bytes == 4 ? "longint" : "word");
      break;
    case RecordItem::kPad:
      bytes_type(item.bytes, out);
      break;
  }
  if (variant >= 0) out.add(")");
  if (item.kind == RecordItem::kBits && !item.comment.empty()) {
    out.add("; { ");
    out.add(item.comment);
    out.add(" }\r\n");
  } else {
    out.add(";\r\n");
  }
}

Spelling spelling_of(PascalDialect dialect, const Bounds& bounds) {
  if (dialect == PascalDialect::kPortable)
    return {dialect, bounds, kPortableScalarPieces, "packed record\r\n",
            "packed record case integer of\r\n"};
  return {dialect, bounds, kScalarPieces, "record\r\n",
          "record case integer of\r\n"};
}

}  // namespace

void PascalNames::write_type(const Type& type, int depth, std::string& out,
                             const RecordNames* named) const {
  Appender appender(out);
  put_type(type, depth, named, spelling_of(dialect, bounds_), appender);
}

void PascalNames::write_item(const RecordItem& item, int depth, int variant,
                             std::string& out,
                             const RecordNames* named) const {
  Appender appender(out);
  put_item(item, depth, variant, named, spelling_of(dialect, bounds_),
           appender);
}
