// Copyright 2026 The tovimar Authors.
//
// A recursive-descent reader of C declarations, one function per rule of
// the grammar, the rule written above it. It reads only what a header of
// records needs: declaration specifiers, declarators, record bodies and
// constant expressions in counts and bit-field widths. Function bodies and
// initializers at file scope are skipped with their brackets balanced;
// stray code is skipped the same way to its ';' or block, with a warning
// that says up to where, so that no declaration is lost unsaid.
//
// A function-like macro called at file scope is expanded here, as C
// expands it: the call is read to its ')', the arguments are put in for
// the parameters, and the replacement goes back to the preprocessor to be
// handed out before anything after the call. The call is always taken
// whole first, so the lookahead ring is empty when the replacement goes
// in; the rest of the line read ahead goes back to it, to come after.
// Calls that the replacement makes are expanded in turn, up to a bound
// on their number and their tokens.
//
// Tokens are read straight from the preprocessor's line of code, a run of
// them at a time with no copy, up to a name that may be a macro; past a
// run's end, they are pulled one at a time into a small ring of lookahead,
// enough to tell a parenthesized declarator from a parameter list a token
// ahead. A sizeof(type) in a count is read by the same rules over the
// count's own tokens, read as a run with the lookahead set aside, until the
// type name is read.

// File-scope code is read quietly: it is not this program's to judge, so
// its warnings are dropped, except those of a record's members, which are
// held with the record and given where struct _cfg uses it, and those
// about what file scope loses: code skipped, calls not expanded, a record
// defined twice.
//
// As each member is read it is laid out and handed on; nothing of the
// record is kept but the nested block being read.

#include "parse.h"

#include <deque>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <iterator>

#include "char_class.h"
#include "warning.h"

namespace {

constexpr int kMaxRecordDepth = 100;
constexpr int kMaxDeclaratorDepth = 64;
constexpr int kMaxHeadGap = 16;
// Macro calls made by the replacement of one call, each expanded in turn,
// and the tokens they give: beyond these the rest of them is skipped, so
// that calls that make calls end soon and in bounded memory.
constexpr int kMaxCallChain = 200;
constexpr size_t kMaxChainTokens = 1 << 16;
// Beyond these a member is left out with a warning: no real header comes
// near them, and memory stays bounded by them, not by the input.
constexpr size_t kMaxCountTokens = 4096;
constexpr size_t kMaxDimensions = 256;

// The tokens as the header spells them, for warnings.
std::string spelled(const std::vector<Token>& tokens) {
  std::string s;
  append_spelled(s, tokens.data(), tokens.data() + tokens.size());
  return s;
}

// The size for a warning; sizes saturate at the largest long.
std::string size_text(long size) {
  return (size == LONG_MAX ? "more than " : "") + std::to_string(size) +
         " bytes";
}

// Said of a record, an array or a member larger than kMaxObjectSize.
std::string too_large(long size) {
  return " has " + size_text(size) +
         ", more than the 65535 a 16-bit compiler and Turbo Pascal allow";
}

// The most digits of a plain decimal count or width: its value fits in a
// long.
constexpr size_t kPlainDigits = 18;

// A token's text, a view into the line it was read from, as a key of the
// tables of names.
std::string name_key(std::string_view text) { return std::string(text); }

}  // namespace

// Lends one buffer of a pool for the time of a scope, cleared, so that
// the buffers of one declaration serve the next without heap work. The
// rules nest (a sizeof in a count may hold a whole record), so each level
// of nesting has a buffer of its own.
template <class T>
class DeclParser::Lent {
 public:
  [[gnu::always_inline]] explicit Lent(Pool<T>& pool) : pool_(pool) {
    if (pool_.used == pool_.buffers.size())
      pool_.buffers.push_back(std::make_unique<T>());
    buffer_ = pool_.buffers[pool_.used++].get();
    clear(*buffer_);
  }
  Lent(const Lent&) = delete;
  Lent& operator=(const Lent&) = delete;
  ~Lent() { --pool_.used; }
  T& operator*() { return *buffer_; }
  T* operator->() { return buffer_; }

 private:
  static void clear(Declarator& d) {
    d.name.clear();
    d.derivations.clear();
    d.bad_count = false;
  }
  static void clear(std::vector<Token>& tokens) { tokens.clear(); }
  static void clear(std::vector<RecordItem>& items) { items.clear(); }
  static void clear(Expr&) {}  // parse_expression starts it afresh
  static void clear(std::string& text) { text.clear(); }

  Pool<T>& pool_;
  T* buffer_;
};

namespace {

// Every byte, each the text of the punctuator of that one byte.
constexpr std::array<char, 256> kOneByte = [] {
  std::array<char, 256> bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i);
  return bytes;
}();

// A token put in the ring of lookahead: the look ahead may read on past
// its line and drop it, so a punctuator of one byte, which the grammar
// tells by its text more than any other, is made to view a text that
// stays.
inline void keep_punct_text(Token& t) {
  if (t.kind == TokenKind::kPunct && t.text.size() == 1)
    t.text = std::string_view(&kOneByte[static_cast<unsigned char>(t.text[0])], 1);
}

}  // namespace

const Token* DeclParser::peek_slow(size_t k) {
  if (list_) return nullptr;
  // A group left out in any record body is told of: held with a
  // file-scope record, as what is wrong with its members is.
  const bool in_body = in_body_ || record_depth_ > 0;
  if (ring_count_ == 0 && run_ == run_end_ &&
      pp.next_run(run_, run_end_, in_body) && run_ + k < run_end_)
    return run_ + k;
  // Beyond the run: what is left of it goes into the ring, which is
  // filled up to `k` a token at a time. Lookahead never goes beyond a few
  // tokens; the ring holds far more.
  for (; run_ != run_end_; ++run_) {
    Token& slot = ring_[(ring_head_ + ring_count_++) % kRing];
    slot = *run_;
    keep_punct_text(slot);
  }
  while (ring_count_ <= k) {
    if (ring_count_ + 1 >= kRing) return nullptr;
    Token& slot = ring_[(ring_head_ + ring_count_) % kRing];
    if (!pp.next(slot, in_body)) return nullptr;
    keep_punct_text(slot);
    ++ring_count_;
  }
  return &ring_[(ring_head_ + k) % kRing];
}

const Token DeclParser::kNoToken;

void DeclParser::give_back_run() {
  if (run_ == run_end_ || list_) return;
  pp.unread_run(run_);
  run_ = run_end_;
}

void DeclParser::warn(uint32_t file, long line, std::string text,
                      WarningTail tail, Concern concern) {
  text += tail.text;
  pp.diagnostics().add(file, line, text, tail.kind, concern);
}

void DeclParser::pass_on_held(const Type& type, const Token& use,
                              std::string_view member) {
  if (type.held_warnings.empty()) return;
  if (pp.diagnostics().skipping()) {
    pp.diagnostics().hold(type.held_warnings);
    return;
  }
  if (!warned_types_.insert(&type).second) return;
  // Given at the member that uses the record, so that warnings keep the
  // order of lines; each names the place it is about.
  for (const HeldWarning& w : type.held_warnings) {
    const std::string& file = pp.file_names[w.file];
    const bool tagged = type.c_name.find(' ') != std::string::npos;
    warn(use,
         "member " + quoted(member) + ": in " +
             (tagged ? quoted(type.c_name) : "the " + type.c_name) + " of " +
             (file.empty() ? "line " : file + ":") + std::to_string(w.line) +
             ", " + w.text,
         WarningTail{{}, w.kind}, Concern::kUnit);
  }
}

long DeclParser::skip(unsigned stop) {
  int depth = 0;
  long line = 0;
  for (const Token* t; (t = peek());) {
    if (depth == 0) {
      if (is(*t, ";") && (stop & (kTakeSemicolon | kBeforeSemicolon))) {
        if (stop & kTakeSemicolon) line = take().line;
        return line;
      }
      if ((stop & kBeforeBrace) && is(*t, "}")) return line;
      if ((stop & kBeforeComma) && is(*t, ",")) return line;
      if ((stop & kBeforeHead) && is(*t, "struct") && !head_tag.empty()) {
        if (at(head_tag, 1)) return line;
        // The look ahead may have read on past the line of "struct",
        // which opens nothing.
        line = take().line;
        continue;
      }
    }
    if (is(*t, "(") || is(*t, "[") || is(*t, "{")) {
      ++depth;
    } else if (is(*t, ")") || is(*t, "]") || is(*t, "}")) {
      if (depth > 0) --depth;
      if (depth == 0 && (stop & kAfterBlock) && is(*t, "}")) return take().line;
    }
    line = take().line;
  }
  return line;
}

void DeclParser::skip_declaration(bool stop_at_comma) {
  const unsigned comma = stop_at_comma ? unsigned(kBeforeComma) : 0u;
  skip(kTakeSemicolon | kBeforeBrace | comma);
}

long DeclParser::skip_file_scope() {
  // Whatever came before, the head of struct _cfg is not skipped.
  return skip(kTakeSemicolon | kBeforeHead | kAfterBlock);
}

void DeclParser::skip_block() {
  int depth = 0;
  for (const Token* t; (t = peek());) {
    if (is(*t, "{")) ++depth;
    if (is(*t, "}") && --depth <= 0) {
      take();
      return;
    }
    take();
  }
}

// head = "struct" "_cfg" word* "{"
// (called after "struct _cfg"; the words between it and '{' are warned of
// and dropped)
bool DeclParser::head_follows() {
  if (at('{')) return true;
  int gap = 0;
  for (; gap < kMaxHeadGap; ++gap) {
    const Token* t = peek(size_t(gap));
    if (!t) return false;
    if (is(*t, "{")) break;
    for (std::string_view stop : {";", "*", "(", ")", ",", "=", "[", "}"})
      if (is(*t, stop)) return false;
  }
  if (gap == kMaxHeadGap) return false;
  for (int i = 0; i < gap; ++i) {
    const Token stray = take();
    warn(stray,
         "unexpected " + quoted(stray.text) +
             " between 'struct _cfg' and '{'; ignored",
         {}, Concern::kUnit);
  }
  return true;
}

// record-specifier = ("struct" | "union") ident? record-body?
TypeRef DeclParser::parse_record_specifier(bool file_scope,
                                           DeclPrefix& prefix) {
  const Token keyword = take();
  const bool is_union = keyword.word == Word::kUnion;
  std::string tag;
  if (const Token* t = peek(); t && t->kind == TokenKind::kIdent)
    tag = take().text;
  if (!is_union && !head_tag.empty() && tag == head_tag && file_scope &&
      record_depth_ == 0 && head_follows()) {
    prefix.head = true;
    head_file_ = keyword.file;
    head_line_ = keyword.line;
    return nullptr;
  }
  // The record's C name is put together in room kept for its depth.
  Lent<std::string> lent_name(c_names_);
  std::string& c_name = *lent_name;
  c_name.assign(keyword.text);
  if (!tag.empty()) c_name.append(" ").append(tag);
  if (at('{')) {
    prefix.defines_record = true;
    prefix.tagged = !tag.empty();
    if (!is_union && !head_tag.empty() && tag == head_tag &&
        record_depth_ > 0 && head_nested_line == 0)
      head_nested_line = keyword.line;
    return parse_record_body(keyword, is_union, tag, c_name);
  }
  if (tag.empty()) {
    prefix.error = "'" + std::string(keyword.text) + "' without a tag or a body";
    return nullptr;
  }
  if (auto it = tags.find(tag); it != tags.end()) return it->second;
  // Not defined (yet): a pointer to it is fine, and a typedef of it is
  // completed where it is used, once the definition has been read.
  auto t = new_type();
  t->kind = TypeKind::kUnknown;
  t->c_name = c_name;
  t->tag = tag;
  t->awaits_tag = true;
  return t;
}

// record-body = "{" members
// (the record is laid out as it is read and kept under its tag)
TypeRef DeclParser::parse_record_body(const Token& keyword, bool is_union,
                                      const std::string& tag,
                                      const std::string& c_name) {
  if (record_depth_ >= kMaxRecordDepth) {
    warn(keyword, "structures nested more than " +
                      std::to_string(kMaxRecordDepth) + " deep are not read",
         kLayoutLostTail);
    skip_block();
    auto t = std::make_unique<Type>();
    t->kind = TypeKind::kUnknown;
    t->c_name = c_name;
    return t;
  }
  const Token open = take();
  // A body read at file scope while bodies' warnings are kept: its
  // warnings, those of the preprocessor included, are counted as the
  // record's own.
  Diagnostics& diag = pp.diagnostics();
  const bool own_warnings = diag.keeping_bodies() && diag.skipping();
  const size_t first_warning = diag.owned().size();
  const bool owning = diag.body_begins();
  if (owning) in_body_ = true;
  ++record_depth_;
  RecordLayout layout;
  layout.is_union = is_union;
  layout.pack = pp.pack_of(open).pack;
  const std::string_view outer_name = record_name_;
  record_name_ = c_name;
  // The entries gather in a buffer of this depth, kept over the run, and
  // the record gets a copy of just their number, in the room of a record
  // given up before where it has enough.
  Lent<std::vector<RecordItem>> items(item_lists_);
  const auto keep = [&items](const RecordItemView& item) {
    items->emplace_back(item);
  };
  const ItemSink sink = keep;
  // A record defined at file scope is read quietly, but what is wrong
  // with its members matters to struct _cfg if it uses the record.
  std::vector<HeldWarning> held;
  const bool holding = diag.skipping();
  std::vector<HeldWarning>* const outer_held =
      holding ? diag.set_held(&held) : nullptr;
  if (!parse_members(layout, sink))
    warn(0, pp.lines_read,
         "end of input inside " + quoted(c_name) + " of line " +
             std::to_string(keyword.line),
         {}, Concern::kUnit);
  layout_finish(layout, sink);
  record_name_ = outer_name;
  --record_depth_;
  if (holding) diag.set_held(outer_held);
  std::unique_ptr<Type> made = new_type(true);
  made->items.assign(std::make_move_iterator(items->begin()),
                     std::make_move_iterator(items->end()));
  made->held_warnings = std::move(held);
  TypeRef record = record_type_from(layout, std::move(made), c_name);
  if (own_warnings) record_warnings[record.get()] = {first_warning, diag.owned().size()};
  diag.body_ends(owning);
  if (owning) in_body_ = false;
  if (tag.empty()) return record;
  return kept_definition(keyword, tag, c_name, std::move(record));
}

TypeRef DeclParser::kept_definition(const Token& keyword, const std::string& tag,
                                    const std::string& c_name, TypeRef record) {
  const auto [first, added] = tags.emplace(tag, record);
  if (added) {
    tag_places_[tag] = {keyword.file, keyword.line};
    record_names.push_back({tag, record, true, keyword.file, keyword.line});
    return record;
  }
  // C refuses a second definition of a tag and goes on with the first:
  // so does the unit, whichever record it is asked for.
  const auto [file, line] = tag_places_[tag];
  const std::string& name = pp.file_names[file];
  warn(keyword,
       "redefinition of " + quoted(c_name) + ", first defined at " +
           (name.empty() ? "line " : name + ":") + std::to_string(line),
       {"; the first definition is kept", WarningKind::kAssumed},
       Concern::kUnit);
  return first->second;
}

// enum-specifier = "enum" ident? ("{" enumerator-list "}")?
// (every enum is two bytes; its enumerators are kept as constants)
TypeRef DeclParser::parse_enum_specifier() {
  take();  // "enum"
  if (const Token* n = peek(); n && n->kind == TokenKind::kIdent) take();
  if (at('{')) parse_enumerator_list();
  return enum_type();
}

// enumerator-list = "{" enumerator ("," enumerator)* ","? "}"
// enumerator = ident ("=" constant-expression)?
// (each takes the value after the one before it, or its expression's,
// in which the enumerators before it stand for their values; an
// enumerator whose value is not known makes those after it unknown too)
void DeclParser::parse_enumerator_list() {
  take();  // "{"
  TextHold hold(pp.kept_lines);
  std::vector<Token> tokens;
  // The enumerators' values spelled as numbers, for the expressions that
  // name them: kept while those tokens view them.
  std::deque<std::string> spelled_values;
  CValue next;
  bool known = true;
  while (const Token* t = peek()) {
    if (is(*t, "}")) {
      take();
      return;
    }
    if (t->kind != TokenKind::kIdent) {
      skip_block_rest();
      return;
    }
    Enumerator e;
    e.name = std::string(t->text);
    e.file = t->file;
    e.line = t->line;
    take();
    tokens.clear();
    const bool given = at('=');
    if (given) take();
    int depth = 0;
    for (const Token* v; (v = peek());) {
      if (depth == 0 && (is(*v, ",") || is(*v, "}"))) break;
      if (is(*v, "(")) ++depth;
      if (is(*v, ")")) --depth;
      Token copy = take();
      auto it = copy.kind == TokenKind::kIdent
                    ? enumerator_values_.find(std::string(copy.text))
                    : enumerator_values_.end();
      if (it == enumerator_values_.end()) {
        tokens.push_back(copy);
        continue;
      }
      // A negative value goes in as "(-N)".
      const int64_t value = it->second;
      Token punct = copy;
      punct.kind = TokenKind::kPunct;
      if (value < 0) {
        punct.text = "(";
        tokens.push_back(punct);
        punct.text = "-";
        tokens.push_back(punct);
      }
      spelled_values.push_back(std::to_string(value < 0 ? -value : value));
      copy.text = spelled_values.back();
      copy.kind = TokenKind::kNumber;
      tokens.push_back(copy);
      if (value < 0) {
        punct.text = ")";
        tokens.push_back(punct);
      }
    }
    if (given) {
      Expr expr;
      std::string error;
      known = parse_expression(tokens, expr, error, &sizeof_type_) &&
              expr.nodes[size_t(expr.root)].known;
      if (known) next = expr.nodes[size_t(expr.root)].value;
    }
    e.known = known;
    e.value = next.value;
    if (known) enumerator_values_[e.name] = next.value;
    enumerators.push_back(std::move(e));
    // The next one is one more, as an int.
    next.value = next.value + 1;
    if (at(',')) take();
  }
}

void DeclParser::skip_block_rest() {
  int depth = 1;
  for (const Token* t; (t = peek());) {
    if (is(*t, "{")) ++depth;
    if (is(*t, "}") && --depth == 0) {
      take();
      return;
    }
    take();
  }
}

TypeRef DeclParser::completed(const TypeRef& type) {
  // Most types hold no tag to complete: they are not walked at all, so a
  // long chain of typedefs costs nothing here.
  if (!type->awaits_tag) return type;
  // Arrays of it, innermost last; the chain may be long, so no recursion.
  std::vector<const Type*> arrays;
  const Type* base = type.get();
  while (base->kind == TypeKind::kArray) {
    arrays.push_back(base);
    base = base->element.get();
  }
  if (base->kind != TypeKind::kUnknown || base->tag.empty()) return type;
  const auto it = tags.find(base->tag);
  if (it == tags.end()) return type;
  TypeRef t = it->second;
  for (auto a = arrays.rbegin(); a != arrays.rend(); ++a)
    t = array_of(t, (*a)->count, (*a)->count_spelling);
  return t;
}

// declaration-specifiers = ("typedef" | qualifier | "far" | "near" | type-word
//                           | record-specifier | enum-specifier
//                           | typedef-name | table-name | unknown-name)+
// (at most one type: type words, a record, an enum or a name; an unknown
// name is a type only when a declarator follows it)
void DeclParser::note_left_out_head(const LogicalLine& line) {
  if (head_tag.empty() || line.text.find(head_tag) == std::string_view::npos)
    return;
  // A definition: "struct TAG" before its '{' or at the line's end, where
  // the brace follows; not a pointer or a declaration of the tag alone.
  Lexer lexer;
  start_lexer(lexer, line);
  bool after_struct = false, after_head = false;
  for (Token t; lex_token(lexer, t);) {
    if (after_head && is(t, "{")) head_left_out = true;
    after_head = after_struct && t.kind == TokenKind::kIdent && t.text == head_tag;
    after_struct = is(t, "struct");
  }
  if (after_head) head_left_out = true;
}

// declaration-specifiers = (type-word | typedef-name | record-specifier
//                           | enum-specifier | "typedef" | qualifier)+
[[gnu::always_inline]] inline bool DeclParser::parse_declaration_specifiers(
    DeclPrefix& prefix, bool file_scope) {
  // Most declarations name their type by one type word or one of the
  // table's names, and a declarator's name follows: the type is that
  // word's alone. Told only when both words are in the run: a look ahead
  // past it may read on past the first word's line and drop it, which
  // the rest of the rule would then read again.
  if (run_ + 1 < run_end_ && run_[0].kind == TokenKind::kIdent &&
      run_[1].kind == TokenKind::kIdent && run_[1].word == Word::kNone) {
    const Token& t = run_[0];
    if (t.word == Word::kTypeWord) {
      if (const int number = type_word_number(t.text); number >= 0) {
        prefix.type = type_of_word(number);
        take();
        return true;
      }
    } else if (t.word == Word::kNone) {
      if (const int known = table_type_number(t.text); known >= 0) {
        prefix.type = table_type_of(known);
        take();
        return true;
      }
    }
  }
  return parse_declaration_specifiers_in_full(prefix, file_scope);
}

bool DeclParser::parse_declaration_specifiers_in_full(DeclPrefix& prefix,
                                                      bool file_scope) {
  TypeWords words;
  int last_word = -1;  // the number of the last type word
  bool have_words = false;
  auto two_types = [&] {
    prefix.error = "two types in one declaration";
    return false;
  };
  for (;;) {
    const Token* t = peek();
    if (!t || t->kind != TokenKind::kIdent) break;
    const std::string_view w = t->text;
    switch (t->word) {
      case Word::kTypeWord:
        if (prefix.type) return two_types();
        last_word = type_word_number(w);
        add_type_word(words, last_word);
        have_words = true;
        take();
        continue;
      case Word::kTypedef:
        prefix.is_typedef = true;
        take();
        continue;
      case Word::kDropped:
        take();
        continue;
      case Word::kFar:
      case Word::kNear:
        prefix.distance =
            t->word == Word::kFar ? Distance::kFar : Distance::kNear;
        take();
        continue;
      case Word::kStruct:
      case Word::kUnion:
        if (prefix.type || have_words) return two_types();
        prefix.type = parse_record_specifier(file_scope, prefix);
        if (prefix.head) return true;
        if (!prefix.type) return false;
        continue;
      case Word::kEnum:
        if (prefix.type || have_words) return two_types();
        prefix.type = parse_enum_specifier();
        continue;
      case Word::kNone:
      case Word::kSizeof:
        break;
    }
    if (prefix.type || have_words) break;  // the declarator's name
    // The names the converter knows as types (word byte ulong znnp) keep
    // their types even when typedefed.
    if (const int known = table_type_number(w); known >= 0) {
      prefix.type = table_type_of(known);
      take();
      continue;
    }
    if (auto it = typedefs.find(name_key(w)); it != typedefs.end()) {
      prefix.type = completed(it->second);
      take();
      continue;
    }
    if (const Macro* m = pp.macro_named(name_key(w)); m && m->function_like) {
      // At file scope a call is expanded, as C expands it, and read on.
      // Its name is copied before a look ahead may read on past its line.
      std::string name(w);
      if (file_scope && at('(', 1)) {
        expand_macro_call(*m);
        continue;
      }
      prefix.error = "function-like macro '" + name + "' is not expanded";
      return false;
    }
    // An unknown name is a type when a declarator follows it.
    std::string name(w);  // copied before the look ahead, as above
    const Token* n = peek(1);
    if (n && (n->kind == TokenKind::kIdent || is(*n, "*") || is(*n, "("))) {
      prefix.type = unknown_type(name);
      take();
      continue;
    }
    break;
  }
  if (have_words && words.all == 1 && last_word >= 0) {
    // Most declarations name their type by one word.
    prefix.type = type_of_word(last_word);
  } else if (have_words) {
    std::string error;
    prefix.type = type_of_words(words, error);
    if (!prefix.type) {
      prefix.error = error;
      return false;
    }
  }
  return true;
}

// array-count = "[" constant-expression "]"
// (false when the declarator cannot go on; `bad` when it can, but the
// member cannot be written: an empty, zero, negative or unwritable count)
[[gnu::always_inline]] inline bool DeclParser::parse_count(
    Derivation& d, std::string_view member, bool& bad) {
  // Most counts are one plain decimal number, written as its value: told
  // only when the '[', the number and the ']' are all in the run, since a
  // look ahead past it may read on past their line and drop it, which the
  // rest of the rule would then read again.
  if (run_ + 2 < run_end_ && run_[1].kind == TokenKind::kNumber &&
      run_[1].instance == 0 && punct_of(run_[2]) == ']') {
    if (const long v = plain_decimal(run_[1].text, kPlainDigits); v > 0) {
      take();
      take();
      take();
      d.count = v;
      return true;
    }
  }
  return parse_count_in_full(d, member, bad);
}

bool DeclParser::parse_count_in_full(Derivation& d, std::string_view member,
                                     bool& bad) {
  const Token open = take();
  // The count's tokens are kept past the lookahead: so is their text.
  TextHold hold(pp.kept_lines);
  Lent<std::vector<Token>> lent_tokens(token_lists_);
  std::vector<Token>& tokens = *lent_tokens;
  bool too_long = false;
  if (!read_count_tokens(hold, tokens, too_long)) {
    warn(open, "unclosed '[' in member declaration", kNothingWrittenTail);
    return false;
  }
  const auto who = [&member] { return "member " + quoted(member); };
  if (too_long) {
    warn(open, who() + ": array count longer than " +
                   std::to_string(kMaxCountTokens) + " tokens",
         kNothingWrittenTail);
    bad = true;
    return true;
  }
  if (tokens.empty()) {
    warn(open, who() + " has an empty array count", kNothingWrittenTail);
    bad = true;
    return true;
  }
  // One number of another form, such as 0x10 or 16u, is written as its
  // value too.
  if (tokens.size() == 1 && tokens[0].kind == TokenKind::kNumber &&
      tokens[0].instance == 0 && tokens[0].text[0] != '0') {
    uint64_t v;
    bool is_unsigned;
    if (parse_integer_literal(tokens[0].text, v, &is_unsigned) &&
        v <= uint64_t(INT64_MAX)) {
      d.count = long(v);
      return true;
    }
  }
  if (!count_value(d, member, open, tokens)) bad = true;
  return true;
}

bool DeclParser::read_count_tokens(TextHold& hold, std::vector<Token>& tokens,
                                   bool& too_long) {
  int depth = 0;
  for (;;) {
    const Token* t = peek();
    if (!t || (depth == 0 && (is(*t, ";") || is(*t, "{") || is(*t, "}"))))
      return false;
    if (is(*t, "[") || is(*t, "(")) ++depth;
    if (is(*t, ")") && depth > 0) --depth;
    if (is(*t, "]")) {
      if (depth == 0) {
        take();
        break;
      }
      --depth;
    }
    if (tokens.size() < kMaxCountTokens) {
      tokens.push_back(take());
    } else {
      take();
      // What is left of an expansion is not read, only dropped.
      if (!too_long) pp.cut_expansion();
      too_long = true;
      hold.end();  // only the '[' is needed now
    }
  }
  return true;
}

bool DeclParser::count_value(Derivation& d, std::string_view member,
                             const Token& open,
                             const std::vector<Token>& tokens) {
  const auto who = [&member] { return "member " + quoted(member); };
  Lent<Expr> lent_expr(exprs_);
  Expr& expr = *lent_expr;
  std::string error;
  if (!parse_expression(tokens, expr, error, &sizeof_type_)) {
    const std::string text = quoted(spelled(tokens));
    if (error.find("not a valid C integer literal") != std::string::npos)
      warn(open, who() + ": array count " + text +
                     " is not a valid C integer literal", kNothingWrittenTail);
    else
      warn(open, who() + ": array count " + text +
                     " is not a C constant expression (" + error +
                     ")", kNothingWrittenTail);
    return false;
  }
  const ExprNode& root = expr.nodes[size_t(expr.root)];
  // The first part of the count to overflow, as the compiler wraps it.
  for (const ExprNode& n : expr.nodes) {
    if (!n.overflow) continue;
    std::string part;
    append_spelled(part, tokens.data() + n.first, tokens.data() + n.last);
    warn(open, who() + ": array count " + quoted(spelled(tokens)) +
                   (n.last - n.first == tokens.size()
                        ? std::string()
                        : ": " + quoted(part)) +
                   " overflows the 16-bit int; the compiler takes it as " +
                   std::to_string(n.value.value));
    break;
  }
  if (root.known) {
    const CValue v = root.value;
    if (v.value <= 0) {
      warn(open, who() + (v.value == 0 ? " has a zero array count"
                                       : " has a negative array count"),
           kNothingWrittenTail);
      return false;
    }
    d.count = long(v.value);
    // A count that names no macro is written as its value.
    bool names_macro = false;
    for (const Token& t : tokens) names_macro = names_macro || t.instance != 0;
    if (!names_macro) return true;
  }
  // Without a listener, only the value of a count is written.
  if (listener ? !listener->array_count(expr, tokens, open, std::string(member),
                                        root.known ? d.count : -1, d.spelling)
               : !root.known) {
    warn(open, who() + ": array count " + quoted(spelled(tokens)) +
                   " cannot be written in Pascal", kNothingWrittenTail);
    return false;
  }
  return true;
}

// declarator = pointer* direct-declarator
// (its steps in `d` from the name outwards: the pointers bind last)
[[gnu::always_inline]] inline bool DeclParser::parse_declarator(
    Declarator& d, Distance distance, int depth, std::string_view member) {
  // Most declarators are a name, with no pointer or word before it: the
  // name, then its suffixes.
  if (const Token* t = peek(); t && t->kind == TokenKind::kIdent &&
                               t->word == Word::kNone &&
                               depth <= kMaxDeclaratorDepth) {
    take_name(d);
    // A punctuator that starts no suffix, such as ';', ',' or ':', ends it.
    if (const Token* n = peek();
        n && n->kind == TokenKind::kPunct && n->text[0] != '[' &&
        n->text[0] != '(')
      return true;
    return parse_declarator_suffixes(d, member);
  }
  return parse_declarator_in_full(d, distance, depth, member);
}

bool DeclParser::parse_declarator_in_full(Declarator& d, Distance distance,
                                          int depth, std::string_view member) {
  if (depth > kMaxDeclaratorDepth) {
    if (const Token* t = peek())
      warn(*t, "declarator nested too deeply", kNothingWrittenTail);
    return false;
  }
  const size_t first = d.derivations.size();
  parse_pointers(d, distance);
  const size_t pointers = d.derivations.size() - first;
  if (!parse_direct_declarator(d, depth, member)) return false;
  if (pointers == 0) return true;
  // Written outermost first; moved behind the direct declarator's steps,
  // the last written first.
  const auto begin = d.derivations.begin() + long(first);
  std::rotate(begin, begin + long(pointers), d.derivations.end());
  std::reverse(d.derivations.end() - long(pointers), d.derivations.end());
  return true;
}

[[gnu::always_inline]] inline void DeclParser::take_name(Declarator& d) {
  // Copied before anything after it is read.
  d.name.assign(take().text);
}

// pointer = ("far" | "near" | qualifier)* "*"
// (a near or far before the declarator, `distance`, is its first
// pointer's)
void DeclParser::parse_pointers(Declarator& d, Distance distance) {
  Distance pending = distance;
  for (const Token* t; (t = peek());) {
    if (is(*t, "*")) {
      Derivation p;
      p.kind = Derivation::kPointer;
      p.distance = pending;
      d.derivations.push_back(std::move(p));
      pending = Distance::kDefault;
      take();
    } else if (t->word == Word::kFar || t->word == Word::kNear) {
      pending = t->word == Word::kFar ? Distance::kFar : Distance::kNear;
      take();
    } else if (t->word == Word::kDropped) {
      take();
    } else {
      return;
    }
  }
}

// direct-declarator = (ident | "(" declarator ")")? declarator-suffix*
// (a '(' opens a declarator only when a pointer, a qualifier, another '('
// or a name that is no type follows it; otherwise it is a parameter list)
bool DeclParser::parse_direct_declarator(Declarator& d, int depth,
                                         std::string_view member) {
  const Token* t = peek();
  if (t && is(*t, "(")) {
    const Token* n = peek(1);
    const bool nested =
        n && (is(*n, "*") || is(*n, "(") ||
              (n->kind == TokenKind::kIdent && n->word == Word::kNone &&
               !table_type(n->text) && !typedefs.count(name_key(n->text))) ||
              n->word == Word::kFar || n->word == Word::kNear ||
              n->word == Word::kDropped);
    if (nested) {
      const Token open = take();
      if (!parse_declarator(d, Distance::kDefault, depth + 1, member))
        return false;
      if (!at(')')) {
        warn(open, "missing ')' in declarator", kNothingWrittenTail);
        return false;
      }
      take();
    }
  } else if (t && t->kind == TokenKind::kIdent) {
    take_name(d);
  }
  return parse_declarator_suffixes(d, member);
}

// (the suffixes of a direct declarator: declarator-suffix*)
bool DeclParser::parse_declarator_suffixes(Declarator& d,
                                           std::string_view member) {
  for (size_t suffixes = 0;; ++suffixes) {
    if (at('[')) {
      if (suffixes >= kMaxDimensions) {
        warn(*peek(), "member " + quoted(d.name.empty() ? member : d.name.view()) +
                          " has more than " + std::to_string(kMaxDimensions) +
                          " array dimensions", kNothingWrittenTail);
        return false;
      }
    } else if (!at('(')) {
      // At file scope a call is expanded here too: int f PROTO((int));
      const Macro* call = at_file_scope() ? file_scope_call() : nullptr;
      if (!call) return true;
      expand_macro_call(*call);
      continue;
    }
    if (!parse_declarator_suffix(d, member)) return false;
  }
}

// declarator-suffix = array-count | "(" parameter-list? ")"
// (a parameter list is skipped, its parentheses balanced)
[[gnu::always_inline]] inline bool DeclParser::parse_declarator_suffix(
    Declarator& d, std::string_view member) {
  Derivation step;
  if (at('[')) {
    step.kind = Derivation::kArray;
    if (!parse_count(step, d.name.empty() ? member : d.name.view(), d.bad_count))
      return false;
  } else {
    int level = 0;
    for (const Token* p; (p = peek());) {
      if (is(*p, "(")) ++level;
      if (is(*p, ")")) --level;
      if (is(*p, ";") || is(*p, "{") || is(*p, "}")) break;
      take();
      if (level == 0) break;
    }
    step.kind = Derivation::kFunction;
  }
  d.derivations.push_back(std::move(step));
  return true;
}

TypeRef DeclParser::build_type(const TypeRef& base, const Declarator& d) {
  // Most declarators that are more than a name are one array.
  if (d.derivations.size() == 1 && d.derivations[0].kind == Derivation::kArray)
    return array_of(base, d.derivations[0].count, d.derivations[0].spelling);
  TypeRef t = base;
  for (auto it = d.derivations.rbegin(); it != d.derivations.rend(); ++it) {
    switch (it->kind) {
      case Derivation::kPointer:
        t = pointer_type(it->distance, t->kind == TypeKind::kFunction, model);
        break;
      case Derivation::kArray:
        t = array_of(t, it->count, it->spelling);
        break;
      case Derivation::kFunction:
        t = function_type();
        break;
    }
  }
  return t;
}

inline size_t DeclParser::array_slot(const Type* element, long count,
                                     uint32_t spelling) const {
  const uint64_t key = (uint64_t(reinterpret_cast<uintptr_t>(element)) ^
                        uint64_t(count) * 0x9E3779B97F4A7C15u) +
                       spelling;
  return size_t((key * 0xBF58476D1CE4E5B9u) >> (64 - array_cache_bits_)) &
         ~(kArrayWays - 1);
}

[[gnu::always_inline]] inline TypeRef DeclParser::array_of(
    const TypeRef& element, long count, uint32_t spelling) {
  if (!array_cache_.empty()) {
    const ArrayEntry* e =
        &array_cache_[array_slot(element.get(), count, spelling)];
    for (const ArrayEntry* const end = e + kArrayWays; e != end; ++e)
      if (e->element == element.get() && e->count == count &&
          e->spelling == spelling && e->type)
        return e->type;
  }
  return new_array_of(element, count, spelling);
}

TypeRef DeclParser::new_array_of(const TypeRef& element, long count,
                                 uint32_t spelling) {
  if (array_cache_.empty() || (++arrays_made_ > array_cache_.size() / 4 &&
                               array_cache_.size() < kArrayCache))
    grow_array_cache();
  ArrayEntry made;
  made.type = array_type(element, count, spelling);
  made.element = element.get();
  made.count = count;
  made.spelling = spelling;
  TypeRef type = made.type;
  cache_array(std::move(made));
  return type;
}

void DeclParser::cache_array(ArrayEntry&& entry) {
  ArrayEntry* set =
      &array_cache_[array_slot(entry.element, entry.count, entry.spelling)];
  // The entries before the first empty one move down a place, the last
  // of a full set dropped.
  size_t used = 0;
  while (used + 1 < kArrayWays && set[used].type) ++used;
  for (size_t i = used; i > 0; --i) set[i] = std::move(set[i - 1]);
  set[0] = std::move(entry);
}

void DeclParser::grow_array_cache() {
  // 16 entries first, then four times as many: the entries are kept, the
  // oldest of each set put in first.
  std::vector<ArrayEntry> old = std::move(array_cache_);
  array_cache_bits_ =
      old.empty() ? 4 : std::min(array_cache_bits_ + 2, kArrayCacheBits);
  array_cache_ = std::vector<ArrayEntry>(size_t(1) << array_cache_bits_);
  for (size_t i = 0; i < old.size(); i += kArrayWays)
    for (size_t k = kArrayWays; k-- > 0;)
      if (old[i + k].type) cache_array(std::move(old[i + k]));
}

// type-name = declaration-specifiers declarator
// (the declarator abstract: no name; read over the tokens of a sizeof or a
// cast in a count, which must all be used)
NamedType DeclParser::sizeof_tokens(const std::vector<Token>& tokens,
                                    size_t first, size_t last) {
  // The list is read as a run, the lookahead set aside.
  const bool saved_list = list_;
  const Token* const saved_run = run_;
  const Token* const saved_run_end = run_end_;
  const size_t saved_ring = ring_count_;
  Diagnostics& diag = pp.diagnostics();
  std::vector<HeldWarning>* const saved_held = diag.set_held(nullptr);
  list_ = true;
  run_ = first < last ? tokens.data() + first : &kNoToken;
  run_end_ = first < last ? tokens.data() + last : &kNoToken;
  ring_count_ = 0;
  // Casts are tried on every parenthesis: what is no type says nothing.
  const bool saved_skipping = diag.set_skipping(true);
  NamedType named;
  DeclPrefix prefix;
  if (parse_declaration_specifiers(prefix, false) && prefix.type && !prefix.head) {
    Lent<Declarator> lent(declarators_);
    Declarator& d = *lent;
    if (parse_declarator(d, prefix.distance, 0, "sizeof") && d.name.empty() &&
        !d.bad_count && run_ == run_end_) {
      const TypeRef t = build_type(prefix.type, d);
      if (t->kind != TypeKind::kUnknown && t->kind != TypeKind::kFunction &&
          t->kind != TypeKind::kVoid) {
        named.size = t->size;
        named.is_integer = t->is_integer;
        named.is_unsigned = t->is_unsigned;
      }
    }
  }
  list_ = saved_list;
  run_ = saved_run;
  run_end_ = saved_run_end;
  ring_count_ = saved_ring;
  diag.set_skipping(saved_skipping);
  diag.set_held(saved_held);
  return named;
}

namespace {

// True when the zero-width bit-field of type `type` that closes the open
// unit of `layout` puts what follows where compilers agree. By Microsoft's
// rules, as clang follows them, it aligns what follows, and the record, to
// its type's size, past the alignment in force: 4 bytes is more than a
// 16-bit record aligns to. Of the size of the open unit, it cuts the unit
// to the bytes its bits use before it aligns: where that moves what
// follows, the unit would overlap it.
bool zero_width_laid_out_alike(const RecordLayout& layout, const Type& type) {
  if (type.size > 2) return false;
  if (type.size != layout.unit_bytes) return true;
  // Offsets stay at the largest long, as the layout's do.
  const auto plus = [](long a, long b) {
    long sum;
    return __builtin_add_overflow(a, b, &sum) ? LONG_MAX : sum;
  };
  const auto aligned = [&type, &plus](long offset) {
    return type.size == 2 ? plus(offset, offset % 2) : offset;
  };
  return aligned(plus(layout.offset, (layout.unit_bits + 7) / 8)) ==
         aligned(plus(layout.offset, layout.unit_bytes));
}

}  // namespace

[[gnu::always_inline]] inline void DeclParser::add_member(RecordLayout& layout, const ItemSink& sink,
                            const Token& first, const Declarator& d,
                            const TypeRef& type, bool is_bit_field,
                            int width) {
  // Warning texts are made only when a warning is given.
  const auto who = [&d] { return "member " + quoted(d.name); };
  if (d.bad_count) return;
  if (is_bit_field) {
    if (width < 0) return;
    const long bits = type->bit_field_ok ? 8 * type->size : 0;
    if (!type->bit_field_ok || width > bits) {
      warn(first, "bit-field " + quoted(d.name) + " of type " +
                      quoted(type->c_name) +
                      (type->bit_field_ok
                           ? " is wider than its " + std::to_string(bits) + " bits"
                           : std::string(" is not translated, only char, int "
                                         "and long bit-fields are")),
           kNothingWrittenLayoutLostTail);
      layout.offsets_known = false;
      return;
    }
    if (width == 0 && layout.unit_open && !layout.is_union &&
        layout.offsets_known && !zero_width_laid_out_alike(layout, *type)) {
      warn(first, "zero-width bit-field of type " + quoted(type->c_name) +
                      " after a bit-field: C compilers differ in where they "
                      "put what follows",
           kLayoutLostTail);
      layout.offsets_known = false;
    }
    layout_bit_field(layout, d.name, width, int(type->size), sink);
    return;
  }
  if (in_body_ && type->record_depth + record_depth_ > kMaxRecordDepth) {
    // Nested through typedefs, as deep as the header likes: written out,
    // such a record would nest its lines past any use. Typedefs may nest
    // deeper; only what the unit would write is refused.
    warn(first, who() + " nests records more than " +
                    std::to_string(kMaxRecordDepth) + " deep",
         kNothingWrittenLayoutLostTail);
    layout.offsets_known = false;
    return;
  }
  const Type* e = type.get();
  size_t dimensions = 0;
  for (; e->kind == TypeKind::kArray; e = e->element.get()) ++dimensions;
  if (e->kind == TypeKind::kRecord) pass_on_held(*e, first, d.name);
  if (in_body_ && dimensions > kMaxDimensions) {
    warn(first, who() + " has more than " + std::to_string(kMaxDimensions) +
                    " array dimensions",
         kNothingWrittenLayoutLostTail);
    layout.offsets_known = false;
    return;
  }
  switch (e->kind) {
    case TypeKind::kFunction:
      warn(first, who() + " is a function, which a structure cannot hold",
           kNothingWrittenTail);
      return;
    case TypeKind::kVoid:
      warn(first, who() + " has type void", kNothingWrittenTail);
      return;
    case TypeKind::kUnknown:
      if (e->tag.empty() && !e->bare_name) {
        // A body nested too deep to be read, and warned of as such.
        layout.offsets_known = false;
        return;
      }
      if (!e->bare_name) {
        warn(first, who() + ": " + quoted(e->c_name) +
                        " is not defined before it, so its size is not known",
             kNothingWrittenLayoutLostTail);
        layout.offsets_known = false;
        return;
      }
      break;
    default:
      break;
  }
  // Pointers, unknown names and types that have no Pascal type are
  // written in ways of the Pascal side's, which says so.
  const std::string_view name = d.name;
  if (listener) listener->member_type(first, name, *e);
  if (type->size > kMaxObjectSize)
    warn(first, who() + too_large(type->size), kLayoutLostTail);
  if (listener) listener->member_declared(first, name);
  layout_field(layout, name, type, sink, true);
}

void DeclParser::add_anonymous(RecordLayout& layout, const ItemSink& sink,
                               const Token& first, const TypeRef& type) {
  if (type->kind != TypeKind::kRecord) {
    // A body nested too deep to be read, and warned of as such.
    layout.offsets_known = false;
    return;
  }
  const int ordinal = anonymous_ordinal(layout, type->is_union);
  const std::string name =
      listener ? listener->unnamed_member_name(type->is_union, ordinal)
               : "unnamed " + type->c_name + " " + std::to_string(ordinal);
  pass_on_held(*type, first, name);
  if (listener) listener->anonymous_member(first, name, *type);
  if (type->size > kMaxObjectSize)
    warn(first, quoted(name) + too_large(type->size), kLayoutLostTail);
  layout_field(layout, std::string_view(), type, sink, false, ordinal);
}

void DeclParser::check_record_size(const RecordLayout& layout) {
  if (!layout.offsets_known || layout.size <= kMaxObjectSize) return;
  warn(close_file_, close_line_, "'struct _cfg'" + too_large(layout.size),
       kLayoutLostTail, Concern::kUnit);
}

// member-declaration = declaration-specifiers
//                      (member-declarator ("," member-declarator)*)? ";"
// (without declarators only an anonymous union or structure is a member)
void DeclParser::parse_member_declaration(RecordLayout& layout,
                                          const ItemSink& sink) {
  // Where the declaration starts, for its warnings: no text is needed.
  Token first;
  first.file = peek()->file;
  first.line = peek()->line;
  DeclPrefix prefix;
  const bool prefix_read = parse_declaration_specifiers(prefix, false);
  // After a nested block, warnings cite the line where it ends, so that
  // they follow the warnings about its own members.
  if (prefix.defines_record && peek()) first.line = peek()->line;
  if (!prefix_read) {
    warn(first, "member declaration: " + prefix.error, kNothingWrittenTail);
    skip_declaration(false);
    return;
  }
  if (!prefix.type) {
    skip_member_without_type(first);
    return;
  }
  if (prefix.is_typedef) {
    warn(first, "typedef inside the structure is not C", kNothingWrittenTail);
    skip_declaration(false);
    return;
  }
  if (const char next = punct_at(); next == ';' || next == '}') {
    if (prefix.defines_record && !prefix.tagged) {
      add_anonymous(layout, sink, first, prefix.type);
    } else if (prefix.defines_record) {
      warn(first, quoted(prefix.type->c_name) +
                      " defined inside the structure declares no member",
           kNothingWrittenNoRoomTail);
    } else {
      warn(first, "declaration of one word is not translated",
           kNothingWrittenTail);
    }
    if (at(';')) take();
    return;
  }
  for (bool first_declarator = true;; first_declarator = false) {
    if (!peek()) return;
    switch (parse_member_declarator(layout, sink, first, prefix,
                                    first_declarator)) {
      case DeclaratorEnd::kComma:
        take();
        continue;
      case DeclaratorEnd::kSemicolon:
        take();
        return;
      case DeclaratorEnd::kOther:
        return;
    }
  }
}

// A member declaration that names no type: one word, a declarator alone,
// or stray bytes, which are skipped up to what can start a declaration.
void DeclParser::skip_member_without_type(const Token& first) {
  const Token* t = peek();
  // Told before the look ahead, which may read past t's line.
  const bool word = t && t->kind == TokenKind::kIdent;
  if (word && (at(';', 1) || at('}', 1) || !peek(1))) {
    warn(first, "declaration of one word is not translated",
         kNothingWrittenTail);
  } else if (word || (t && is(*t, "["))) {
    warn(first, "member declaration without a type", kNothingWrittenTail);
  } else if (t) {
    warn(first, "unexpected " + quoted(t->text) + " in member declaration",
         kNothingWrittenTail);
    while ((t = peek()) && t->kind != TokenKind::kIdent && !is(*t, "}") &&
           !is(*t, ";"))
      take();
    return;
  }
  skip_declaration(false);
}

// member-declarator = declarator (":" bit-width)?
// (an unnamed declarator is a member only as a bit-field)
[[gnu::always_inline]] inline DeclParser::DeclaratorEnd
DeclParser::parse_member_declarator(
    RecordLayout& layout, const ItemSink& sink, const Token& first,
    const DeclPrefix& prefix, bool first_declarator) {
  Lent<Declarator> lent(declarators_);
  Declarator& d = *lent;
  bool ok = parse_declarator(
      d, first_declarator ? prefix.distance : Distance::kDefault, 0, "");
  if (ok && d.name.empty() && !at(':')) {
    const Token* t = peek();
    warn(first, t && is(*t, ",") && !first_declarator
                    ? "expected a member name after ','"
                    : "expected a member name",
         kNothingWrittenTail);
    ok = false;
  }
  if (!ok) {
    if (!at(',') && !at(';') && !at('}')) skip_declaration(true);
    if (at(',')) return DeclaratorEnd::kComma;
    if (at(';')) return DeclaratorEnd::kSemicolon;
    return DeclaratorEnd::kOther;
  }
  const bool is_bit_field = at(':');
  int width = -1;
  if (is_bit_field) {
    take();
    width = parse_bit_width(layout, first, d.name);
  }
  if (!d.bad_count || is_bit_field) {
    // A name alone has the prefix's type, which need not be copied.
    TypeRef built;
    const TypeRef& type = d.derivations.empty()
                              ? prefix.type
                              : (built = build_type(prefix.type, d));
    add_member(layout, sink, first, d, type, is_bit_field, width);
  }
  switch (punct_at()) {
    case ',':
      return DeclaratorEnd::kComma;
    case ';':
      return DeclaratorEnd::kSemicolon;
    case '}':
      warn(first, "missing ';' after member declaration");
      return DeclaratorEnd::kOther;
    default:
      if (!peek()) return DeclaratorEnd::kOther;
  }
  warn(first,
       "unexpected " + quoted(peek()->text) + " after member " + quoted(d.name),
       {"; the rest of the declaration is skipped", WarningKind::kLayoutLost});
  skip_declaration(false);
  return DeclaratorEnd::kOther;
}

// bit-width = constant-expression
// (up to the ',', ';' or '}' after it; -1, with a warning, when it is not
// a known constant, and the record's offsets are then no longer known)
int DeclParser::parse_bit_width(RecordLayout& layout, const Token& first,
                                std::string_view member) {
  // Most widths are one plain decimal number that fits in an unsigned
  // long, the widest type a width may be: told only when the number and
  // what ends it are both in the run, as a count is.
  if (run_ + 1 < run_end_ && run_[0].kind == TokenKind::kNumber &&
      run_[0].instance == 0) {
    const char end = punct_of(run_[1]);
    if (const long v = plain_decimal(run_[0].text, kPlainDigits);
        v >= 0 && v <= long(UINT32_MAX) &&
        (end == ',' || end == ';' || end == '}')) {
      take();
      return int(std::min<long>(v, 99));
    }
  }
  TextHold hold(pp.kept_lines);  // the width's tokens keep their text
  Lent<std::vector<Token>> lent_tokens(token_lists_);
  std::vector<Token>& tokens = *lent_tokens;
  for (const Token* t; (t = peek()) && !is(*t, ",") && !is(*t, ";") &&
                       !is(*t, "}");)
    tokens.push_back(take());
  Lent<Expr> lent_expr(exprs_);
  Expr& expr = *lent_expr;
  std::string error;
  if (!parse_expression(tokens, expr, error)) {
    warn(first, "bit-field " + quoted(member) + ": width " +
                    quoted(spelled(tokens)) + " is not a constant (" + error +
                    ")",
         kNothingWrittenLayoutLostTail);
    layout.offsets_known = false;
    return -1;
  }
  const ExprNode& root = expr.nodes[size_t(expr.root)];
  if (!root.known || root.value.value < 0) {
    warn(first, "bit-field " + quoted(member) + ": width " +
                    quoted(spelled(tokens)) + " is not known",
         kNothingWrittenLayoutLostTail);
    layout.offsets_known = false;
    return -1;
  }
  return int(std::min<int64_t>(root.value.value, 99));
}

// members = (";" | member-declaration)* "}"
// (false when the input ends first)
bool DeclParser::parse_members(RecordLayout& layout, const ItemSink& sink) {
  bool pack_warned = false;
  // An alignment of the preprocessor's known to be the record's: most
  // members carry the same one.
  uint32_t same_pack = UINT32_MAX;
  for (;;) {
    const Token* t = peek();
    if (!t) {
      close_file_ = 0;
      close_line_ = pp.lines_read;
      return false;
    }
    const char punct = punct_of(*t);
    if (punct == '}') {
      close_file_ = t->file;
      close_line_ = t->line;
      take();
      return true;
    }
    if (!pack_warned && t->pack != same_pack &&
        pp.pack_of(*t).pack == layout.pack)
      same_pack = t->pack;
    if (!pack_warned && t->pack != same_pack) {
      // Compilers differ: clang keeps the alignment in effect at the '{',
      // gcc takes the one at the '}'. The unit keeps the first.
      pack_warned = true;
      warn(*t, quoted(pp.pack_of(*t).directive) + " inside " + quoted(record_name_) +
                   " would change its alignment for the members after it, "
                   "where C compilers differ (clang keeps the alignment at "
                   "the '{', gcc takes the one at the '}'); the unit keeps "
                   "pack(" + std::to_string(layout.pack) + ") of the '{'");
    }
    if (punct == ';') {
      take();
      continue;
    }
    if (record_depth_ == 0 && at_declaration && t->file == 0)
      at_declaration->declaration_starts(t->line);
    const size_t before = taken_;
    parse_member_declaration(layout, sink);
    if (taken_ == before && peek() && !at('}')) take();  // always go on
  }
}

// head-body = members
// (after find_head has taken the '{' of struct _cfg)
bool DeclParser::parse_head_body(RecordLayout& layout, const ItemSink& sink) {
  layout.pack = head_pack;
  const bool closed = parse_members(layout, sink);
  layout_finish(layout, sink);
  check_record_size(layout);
  if (!closed)
    warn(0, pp.lines_read,
         "end of input before the closing '}' of struct _cfg; unit completed",
         {}, Concern::kUnit);
  return closed;
}

// file-scope = (";" | "}" | file-scope-declaration)* head
// (false at the end of the input: there is no head, or none is sought)
bool DeclParser::find_head() {
  for (;;) {
    if (!peek()) return false;
    if (at(';') || at('}')) {
      take();
      continue;
    }
    const size_t before = taken_;
    const Token first = *peek();
    // Quoted if the declaration cannot be read: copied before its words
    // are, which may read on past its line.
    NameCopy first_text;
    first_text.assign(first.text);
    DeclPrefix prefix;
    pp.diagnostics().set_skipping(true);
    const bool ok = parse_declaration_specifiers(prefix, true);
    pp.diagnostics().set_skipping(false);
    if (prefix.head) {
      head_pack = pp.pack_of(take()).pack;  // the '{'
      head_is_typedef_ = prefix.is_typedef;
      head_distance_ = prefix.distance;
      in_body_ = true;
      return true;
    }
    if (!ok || !prefix.type) {
      skip_unread(first.file, first.line, quoted(first_text));
      if (taken_ == before && peek()) take();
      continue;
    }
    pp.diagnostics().set_skipping(!prefix.is_typedef);
    parse_file_scope_declarators(prefix);
    pp.diagnostics().set_skipping(false);
  }
}

void DeclParser::finish_head(const RecordLayout& layout) {
  // Its fields went to the unit as they were read: the record keeps its
  // size and alignment, which sizeof and the records that hold it need.
  const std::string c_name = "struct " + head_tag;
  Token keyword;
  keyword.file = head_file_;
  keyword.line = head_line_;
  DeclPrefix prefix;
  prefix.type = kept_definition(keyword, head_tag, c_name,
                                record_type(layout, {}, c_name));
  prefix.is_typedef = head_is_typedef_;
  prefix.distance = head_distance_;
  prefix.defines_record = true;
  prefix.tagged = true;
  pp.diagnostics().set_skipping(!prefix.is_typedef);
  parse_file_scope_declarators(prefix);
  pp.diagnostics().set_skipping(false);
}

// Whatever it is, what follows its end is read again: a declaration
// after it is lost only as far as the warning says.
void DeclParser::skip_unread(uint32_t file, long line, std::string what) {
  // What is quoted is copied before the skipping reads on.
  const long end = skip_file_scope();
  // Cut short by the end of the input, it hides nothing after it.
  if (!peek()) return;
  warn(file, line,
       std::move(what) + " at file scope is not read here; skipped" +
           (end > line ? " up to line " + std::to_string(end) : ""),
       {}, Concern::kUnit);
}

const Macro* DeclParser::file_scope_call() {
  const Token* t = peek();
  if (!t || t->kind != TokenKind::kIdent) return nullptr;
  const Macro* m = pp.macro_named(t->text);
  return m && m->function_like && at('(', 1) ? m : nullptr;
}

// macro-call = name "(" (argument ("," argument)*)? ")"
// (a function-like macro called at file scope, where C expands it: the
// arguments put in for the parameters, its replacement is read in its
// place, the macros in it expanded)
void DeclParser::expand_macro_call(const Macro& macro) {
  TextHold hold(pp.kept_lines);  // the arguments keep their text
  // A call that comes from another's replacement is a step of a chain,
  // whose calls and tokens are counted.
  if (!pp.handing_out_expansion()) {
    call_chain_ = 0;
    chain_tokens_ = 0;
  } else {
    ++call_chain_;
  }
  // A directive between the arguments may change the macro: what is read
  // of it is read first.
  const std::string macro_name = macro.name;
  const long macro_order = macro.order;
  const size_t named = macro.params.size();
  const Token name = take();
  take();  // '('
  Lent<std::vector<Token>> lent_args(token_lists_);
  CallArguments args;
  if (!read_call_arguments(named, macro.variadic, name, hold, *lent_args, args)) {
    warn(name, "end of input inside the call of macro " + quoted(macro_name),
         {}, Concern::kUnit);
    return;
  }
  const Macro* found = pp.macro_named(macro_name);
  if (!found || found->order != macro_order) {
    warn(name, "macro " + quoted(macro_name) + " is redefined inside its call; "
         "the call is skipped", {}, Concern::kUnit);
    return;
  }
  const Macro& m = *found;
  const auto skipped = [&](const std::string& why) {
    warn(name, "call of macro " + quoted(m.name) + " " + why + "; skipped", {},
         Concern::kUnit);
  };
  if (!args.cut.empty()) return skipped(args.cut);
  if (call_chain_ > kMaxCallChain || chain_tokens_ > kMaxChainTokens) {
    // Said once a chain: the calls after it in the replacement go too.
    if (!chain_cut_)
      skipped("after " + std::to_string(kMaxCallChain) + " calls or " +
              std::to_string(kMaxChainTokens) +
              " tokens from one call's replacement, as every call after it "
              "there is");
    chain_cut_ = true;
    return;
  }
  chain_cut_ = false;
  if (args.count < named || (args.count > named && !m.variadic))
    return skipped("with " + std::to_string(args.count) + " arguments for " +
                   std::to_string(named) + " parameters");
  Lent<std::vector<Token>> lent_out(token_lists_);
  std::vector<Token>& out = *lent_out;
  const std::vector<Token>& given = *lent_args;
  Lent<std::vector<Token>> lent_body(token_lists_);
  std::vector<Token>& body = *lent_body;
  pp.replacement_tokens(m, body, false);
  for (const Token& b : body) {
    if (is(b, "#") || is(b, "##"))
      return skipped("needs '#' or '##', which are not expanded here");
    size_t arg = named + 1;  // none: the token stands for itself
    if (b.kind == TokenKind::kIdent) {
      arg = size_t(std::find(m.params.begin(), m.params.end(), b.text) -
                   m.params.begin());
      if (arg == named && !(m.variadic && is(b, "__VA_ARGS__"))) arg = named + 1;
    }
    if (arg > named) {
      out.push_back(b);
    } else if (arg < args.count) {  // else __VA_ARGS__ of no arguments
      const size_t first = arg == 0 ? 0 : args.ends[arg - 1];
      out.insert(out.end(), given.begin() + long(first),
                 given.begin() + long(args.ends[arg]));
    }
    if (out.size() > kMaxCountTokens)
      return skipped("expands to more than " + std::to_string(kMaxCountTokens) +
                     " tokens");
  }
  chain_tokens_ += out.size();
  give_back_run();  // the rest of the line comes after the replacement
  if (!pp.hand_out_next(out, name))
    return skipped("gives more text than the calls being read may hold");
}

// call-arguments = (argument ("," argument)*)? ")"
// (after the '(' of a call of the macro `name` with `named` parameters;
// false at the end of the input)
bool DeclParser::read_call_arguments(size_t named, bool variadic,
                                     const Token& name, TextHold& hold,
                                     std::vector<Token>& tokens,
                                     CallArguments& args) {
  int depth = 0;
  for (;;) {
    const Token* t = peek();
    if (!t) return false;
    // The arguments past the named parameters of a variadic macro are one.
    const bool splits = !variadic || args.count < named;
    if (depth == 0 && (is(*t, ")") || (is(*t, ",") && splits))) {
      // Only as many ends are kept as there can be arguments.
      if (++args.count <= named + 1) args.ends.push_back(tokens.size());
      if (is(take(), ")")) break;
      continue;
    }
    if (is(*t, "(")) ++depth;
    if (is(*t, ")")) --depth;
    // The arguments' text must outlast the call by the lines a token is
    // kept for: they lie close to the call, in its file.
    const bool spread = t->file != name.file ||
                        t->line - name.line >= long(LineStore::kKeptLines / 2);
    if (args.cut.empty() && spread)
      args.cut = "spread over " + std::to_string(LineStore::kKeptLines / 2) +
                 " lines or more";
    if (args.cut.empty() && tokens.size() >= kMaxCountTokens)
      args.cut = "longer than " + std::to_string(kMaxCountTokens) + " tokens";
    if (args.cut.empty()) {
      tokens.push_back(take());
    } else {
      take();
      hold.end();  // none of them is used now
    }
  }
  if (args.count == 1 && args.ends[0] == 0 && named == 0) args.count = 0;
  return true;
}

// file-scope-declaration = declaration-specifiers
//                          (init-declarator ("," init-declarator)*)?
//                          (";" | compound-statement)
// init-declarator = declarator ("=" initializer)?
// (the specifiers read by find_head; a typedef's declarators are kept,
// everything else is skipped, initializers and function bodies too)
void DeclParser::parse_file_scope_declarators(const DeclPrefix& prefix) {
  for (bool first = true;; first = false) {
    if (at(';')) {
      take();
      return;
    }
    const Token* start = peek();
    if (!start) return;
    const Token start_token = *start;
    Lent<Declarator> lent(declarators_);
    Declarator& d = *lent;
    if (!parse_declarator(d, first ? prefix.distance : Distance::kDefault, 0,
                          "")) {
      skip_unread(peek() ? *peek() : start_token);
      return;
    }
    if (prefix.is_typedef && !d.name.empty() && !d.bad_count)
      define_typedef(start_token, d, build_type(prefix.type, d));
    if (at('=')) skip(kBeforeComma | kBeforeSemicolon);  // an initializer
    if (at('{')) {
      skip_block();  // a function body
      return;
    }
    if (at(',')) {
      take();
      continue;
    }
    if (at(';')) {
      take();
      return;
    }
    if (const Token* t = peek()) skip_unread(*t);
    return;
  }
}

void DeclParser::define_typedef(const Token& at, const Declarator& d,
                                const TypeRef& type) {
  const TypeRef table = table_type(d.name);
  if (table && type->size >= 0 && type->size != table->size && listener)
    listener->table_name_resized(at, std::string(d.name.view()), *type,
                                 *table);
  typedefs[std::string(d.name.view())] = type;
  if (type->kind == TypeKind::kRecord ||
      (type->kind == TypeKind::kUnknown && !type->tag.empty()))
    record_names.push_back(
        {std::string(d.name.view()), type, false, at.file, at.line});
}
