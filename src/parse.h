// Copyright 2026 The tovimar Authors.
// C declarations read from the preprocessor's tokens: file-scope typedefs
// and tags up to the head of struct _cfg, then its members, each handed
// on laid out as soon as it is read.

#ifndef TOVIMAR_PARSE_H_
#define TOVIMAR_PARSE_H_

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "declaration_listener.h"
#include "expr.h"
#include "preprocess.h"
#include "short_copy.h"
#include "type.h"

/// What the words before the declarators of one declaration say.
struct DeclPrefix {
  TypeRef type;                 ///< null when no type was named
  bool is_typedef = false;
  /// near, far or huge stood among them: the first pointer's distance.
  Distance distance = Distance::kDefault;
  bool defines_record = false;  ///< a struct or union body stood here
  bool tagged = false;          ///< that struct or union has a tag
  bool head = false;            ///< struct _cfg followed by '{' at file scope
  std::string error;            ///< why they name no type
};

/// One step from a declarator's name outwards.
struct Derivation {
  enum Kind { kPointer, kArray, kFunction } kind = kPointer;
  Distance distance = Distance::kDefault;  ///< of a pointer, as written
  long count = -1;      ///< array elements, -1 when not known
  /// How the count is written: 0 as its number, else the number that the
  /// listener gave it.
  uint32_t spelling = 0;
};

/// A declarator's name, copied out of its line: what follows the name may
/// be read over more lines than are kept. A name of up to kRoom bytes is
/// kept in the copy's own room, copied without a call; a longer one on the
/// heap.
class NameCopy {
 public:
  static constexpr size_t kRoom = kShortCopy;

  [[gnu::always_inline]] void assign(std::string_view name) {
    size_ = name.size();
    if (size_ > kRoom)
      long_.assign(name);
    else
      copy_short(room_, name.data(), size_);
  }
  void clear() { size_ = 0; }
  bool empty() const { return size_ == 0; }
  [[gnu::always_inline]] std::string_view view() const {
    return size_ > kRoom ? std::string_view(long_)
                         : std::string_view(room_, size_);
  }
  [[gnu::always_inline]] operator std::string_view() const { return view(); }

 private:
  char room_[kRoom];
  size_t size_ = 0;
  std::string long_;  // a name longer than kRoom bytes
};

/// One declarator: a name and what it is.
struct Declarator {
  /// Empty for an abstract one.
  NameCopy name;
  std::vector<Derivation> derivations;  ///< from the name outwards
  bool bad_count = false;  ///< an array count that cannot be written
};

/// The declaration reader: typedefs and tags over the run.
struct DeclParser {
  /// Reads the tokens of `preprocessor`, and looks for the head in the
  /// code it leaves out.
  explicit DeclParser(Preprocessor& preprocessor) : pp(preprocessor) {
    pp.left_out_code = [this](const LogicalLine& line) {
      if (!head_left_out) note_left_out_head(line);
    };
  }
  ~DeclParser() { pp.left_out_code = nullptr; }
  DeclParser(const DeclParser&) = delete;
  DeclParser& operator=(const DeclParser&) = delete;

  /// Reads file-scope declarations, keeping typedefs and tags, until the
  /// head of struct `head_tag`; returns true with its '{' taken, false at
  /// the end of the input (always, when `head_tag` is empty).
  bool find_head();

  /// Reads the body of struct _cfg once find_head has found its '{': lays
  /// out its members in `layout`, handing each entry to `sink`, finishes
  /// the layout and warns when the record is larger than a 16-bit compiler
  /// allows or the input ends before its '}'. Returns false in that case.
  bool parse_head_body(RecordLayout& layout, const ItemSink& sink);

  /// After parse_head_body, for reading on: keeps struct _cfg as a tag,
  /// of the size and alignment of `layout`, and reads the declarators
  /// after its '}', such as the typedef names it is given.
  void finish_head(const RecordLayout& layout);

  /// sizeof(type) as the header's typedefs and tags answer it.
  const SizeofType& sizeof_type() const { return sizeof_type_; }

  Preprocessor& pp;
  /// Told of names, counts and typedefs as they are read; may be null.
  DeclarationListener* listener = nullptr;
  /// The memory model that sizes the pointers a declarator leaves to it.
  MemoryModel model = MemoryModel::kSmall;
  /// The alignment in force at the '{' where find_head stopped.
  int head_pack = 1;
  /// The tag of the record whose body find_head stops at; empty for none.
  std::string head_tag = "_cfg";
  /// "struct `head_tag`" stood in code that a conditional group left out.
  bool head_left_out = false;
  /// Where "struct `head_tag`" was first defined inside another record's
  /// body, which find_head does not stop at; 0 when it was not.
  long head_nested_line = 0;
  /// For each record read while the diagnostics keep bodies' warnings:
  /// the range of Diagnostics::owned() that its body raised.
  std::unordered_map<const Type*, std::pair<size_t, size_t>> record_warnings;
  /// Told before each member declaration of struct _cfg itself, with
  /// the line where it starts.
  class DeclarationWatch {
   public:
    virtual void declaration_starts(long line) = 0;

   protected:
    ~DeclarationWatch() = default;
  };
  /// The watch of struct _cfg's declarations; may be null.
  DeclarationWatch* at_declaration = nullptr;
  std::unordered_map<std::string, TypeRef> typedefs;
  std::unordered_map<std::string, TypeRef> tags;
  /// Every name a struct or union is given, as a tag where its body is
  /// read or as a typedef, in the order of the header; a typedef of a tag
  /// not yet defined holds the incomplete type.
  std::vector<RecordName> record_names;
  /// Every enumerator of the header, in order.
  std::vector<Enumerator> enumerators;

 private:
  // The tests and steps of the grammar run several times a token: kept
  // inline, with only their rare paths called.

  /// The token `k` ahead, or null at the end of the input.
  [[gnu::always_inline]] const Token* peek(size_t k = 0) {
    if (run_ + k < run_end_) return run_ + k;  // no division by a size
    if (k < ring_count_) return &ring_[(ring_head_ + k) % kRing];
    return peek_slow(k);
  }
  /// Reads ahead up to `k`: the preprocessor's next run of tokens, or the
  /// ring filled; null at the end of the input.
  const Token* peek_slow(size_t k);
  /// Takes the next token; it stays valid while 64 more are read, or, of
  /// a run, until the next run is read.
  [[gnu::always_inline]] const Token& take() {
    ++taken_;
    if (run_ == run_end_ && ring_count_ == 0 && !peek_slow(0)) return kNoToken;
    if (run_ != run_end_) return *run_++;
    const Token& t = ring_[ring_head_];
    ring_head_ = (ring_head_ + 1) % kRing;
    --ring_count_;
    return t;
  }
  /// What take() gives past the end of the input: an empty token.
  static const Token kNoToken;
  /// Gives the preprocessor back the tokens of the run not taken, so that
  /// what it hands out next comes before them.
  void give_back_run();
  /// Returns true when the token `k` ahead is `text`.
  bool at(std::string_view text, size_t k = 0) {
    const Token* t = peek(k);
    return t && is(*t, text);
  }
  /// Returns true when the token `k` ahead is the one-character punctuator
  /// `punct`: told by length and byte, as most tests of the grammar are. A
  /// token of one byte that is a punctuator's is that punctuator.
  [[gnu::always_inline]] bool at(char punct, size_t k = 0) {
    return punct_at(k) == punct;
  }
  /// The byte of the token `k` ahead when it is one byte long, else 0: a
  /// single look that tells each of the punctuators at(char) tells.
  [[gnu::always_inline]] char punct_at(size_t k = 0) {
    const Token* t = peek(k);
    return t ? punct_of(*t) : '\0';
  }
  /// The byte of `t` when it is one byte long, else 0.
  [[gnu::always_inline]] static char punct_of(const Token& t) {
    return t.text.size() == 1 ? t.text[0] : '\0';
  }
  /// The one way the parser warns: `text`, then `tail`, one of the
  /// recurring tails of warning.h or an end of its own, at line `line` of
  /// file `file`; the tail gives the warning its kind.
  void warn(uint32_t file, long line, std::string text, WarningTail tail = {},
            Concern concern = Concern::kCode);
  /// Warns at `at`'s place.
  void warn(const Token& at, std::string text, WarningTail tail = {},
            Concern concern = Concern::kCode) {
    warn(at.file, at.line, std::move(text), tail, concern);
  }
  /// Gives the held warnings of record `type` (once) at `use`, the member
  /// `member` that holds it, or holds them with the record being read
  /// quietly.
  void pass_on_held(const Type& type, const Token& use,
                    std::string_view member);

  /// Sets `head_left_out` when "struct `head_tag`" stands on `line`, a
  /// line of code left out.
  void note_left_out_head(const LogicalLine& line);
  /// Reads the type words, qualifiers and the one type they name; false
  /// with `prefix.error` set.
  bool parse_declaration_specifiers(DeclPrefix& prefix, bool file_scope);
  /// parse_declaration_specifiers past its first look: more than one word
  /// or a name that is no type word nor the table's.
  bool parse_declaration_specifiers_in_full(DeclPrefix& prefix,
                                            bool file_scope);
  /// Reads "struct"/"union" [tag] [{ members }], or finds the head.
  TypeRef parse_record_specifier(bool file_scope, DeclPrefix& prefix);
  /// Reads a record's body from its '{', laid out; keeps it under `tag`.
  TypeRef parse_record_body(const Token& keyword, bool is_union,
                            const std::string& tag, const std::string& c_name);
  /// Keeps `record`, defined at `keyword` as `c_name`, under `tag`, and
  /// returns it; when the tag is defined already, warns and returns the
  /// first definition, which stays.
  TypeRef kept_definition(const Token& keyword, const std::string& tag,
                          const std::string& c_name, TypeRef record);
  /// Reads "enum" [tag] [{ enumerators }]: the two-byte enum type.
  TypeRef parse_enum_specifier();
  /// Reads "{ enumerators }" into `enumerators`.
  void parse_enumerator_list();
  /// Skips to the '}' that closes a block whose '{' is taken.
  void skip_block_rest();
  /// After "struct _cfg": true when '{' follows (stray words warned).
  bool head_follows();
  /// Reads one declarator, appending its steps to `d`; false, with a
  /// warning, when it is malformed.
  bool parse_declarator(Declarator& d, Distance distance, int depth,
                        std::string_view member);
  /// parse_declarator past its first look: pointers, a nested declarator,
  /// a declarator nested too deeply.
  bool parse_declarator_in_full(Declarator& d, Distance distance, int depth,
                                std::string_view member);
  /// Takes the name of the declarator `d`, which is next.
  void take_name(Declarator& d);
  /// Reads the pointers before a direct declarator, in the order written.
  void parse_pointers(Declarator& d, Distance distance);
  /// Reads a name or a parenthesized declarator, then the suffixes.
  bool parse_direct_declarator(Declarator& d, int depth,
                               std::string_view member);
  /// Reads the array counts and parameter lists after a declarator's
  /// name or parenthesized declarator.
  bool parse_declarator_suffixes(Declarator& d, std::string_view member);
  /// Reads one array count or parameter list after a declarator's name.
  bool parse_declarator_suffix(Declarator& d, std::string_view member);
  /// Reads "[count]" into `d`; `bad` when the member cannot be written.
  bool parse_count(Derivation& d, std::string_view member, bool& bad);
  /// parse_count for a count that is more than a plain decimal number.
  bool parse_count_in_full(Derivation& d, std::string_view member,
                           bool& bad);
  /// Takes the tokens of a count up to and with its ']' into `tokens`,
  /// brackets balanced; `too_long` when there were more than it keeps.
  /// False when a ';', '{' or '}' outside brackets, or the end of the
  /// input, comes first.
  bool read_count_tokens(TextHold& hold, std::vector<Token>& tokens,
                         bool& too_long);
  /// Works out the count of `tokens`, read at `open` for `member`, into
  /// `d`; false, with a warning, when the member cannot be written.
  bool count_value(Derivation& d, std::string_view member,
                   const Token& open, const std::vector<Token>& tokens);
  /// The type a declarator makes of the prefix's type.
  TypeRef build_type(const TypeRef& base, const Declarator& d);
  /// An array of `count` elements of `element`, its count written as
  /// `spelling` says: arrays alike are one type, while the cache has it.
  TypeRef array_of(const TypeRef& element, long count, uint32_t spelling);
  /// Reads one member declaration, laying out each of its declarators.
  void parse_member_declaration(RecordLayout& layout, const ItemSink& sink);
  /// Warns of a member declaration that names no type and skips it.
  void skip_member_without_type(const Token& first);
  /// What follows a member declarator: a ',' or ';' still to be taken, or
  /// anything else, after which the declaration has been read or skipped.
  enum class DeclaratorEnd { kComma, kSemicolon, kOther };
  /// Reads one member declarator and lays it out; `first` is where the
  /// declaration starts.
  DeclaratorEnd parse_member_declarator(RecordLayout& layout,
                                        const ItemSink& sink,
                                        const Token& first,
                                        const DeclPrefix& prefix,
                                        bool first_declarator);
  /// Reads a bit-field's width after its ':'; -1 when it is not known.
  int parse_bit_width(RecordLayout& layout, const Token& first,
                      std::string_view member);
  /// Reads the declarators of a file-scope declaration after `prefix`.
  void parse_file_scope_declarators(const DeclPrefix& prefix);
  /// Keeps the typedef `d` of `type`, declared at `at`.
  void define_typedef(const Token& at, const Declarator& d,
                      const TypeRef& type);
  /// Lays out an anonymous union or structure as a field of its own name.
  void add_anonymous(RecordLayout& layout, const ItemSink& sink,
                     const Token& first, const TypeRef& type);
  /// Lays out one member, or warns why it cannot be.
  void add_member(RecordLayout& layout, const ItemSink& sink,
                  const Token& first, const Declarator& d, const TypeRef& type,
                  bool is_bit_field, int width);
  /// Where `skip` stops; only outside brackets, which it skips whole.
  enum SkipStop : unsigned {
    kTakeSemicolon = 1,    ///< after a ';', taken
    kBeforeSemicolon = 2,  ///< before a ';'
    kBeforeComma = 4,      ///< before a ','
    kBeforeBrace = 8,      ///< before a '}' that closes no bracket skipped
    kBeforeHead = 16,      ///< before "struct _cfg"
    kAfterBlock = 32,      ///< after the '}' that closes a block skipped
  };
  /// Reads member declarations up to the closing '}', laying each out in
  /// `layout` and handing its entries to `sink`. Returns false when the
  /// input ended first.
  bool parse_members(RecordLayout& layout, const ItemSink& sink);
  /// Warns when the record whose members `parse_members` read, laid out
  /// and finished, is larger than a 16-bit compiler allows.
  void check_record_size(const RecordLayout& layout);
  /// Skips tokens, brackets balanced, up to where `stop` says; returns
  /// the line of the last token skipped, 0 when none was.
  long skip(unsigned stop);
  /// Skips to the end of a declaration (or to a ',' when asked).
  void skip_declaration(bool stop_at_comma);
  /// Skips file-scope code up to its ';' or block, never past the head;
  /// returns the line where skipping stopped, 0 when nothing was skipped.
  long skip_file_scope();
  /// Skips file-scope code that the grammar cannot read, from `from` on,
  /// as skip_file_scope does, and warns up to where.
  void skip_unread(const Token& from) {
    skip_unread(from.file, from.line, quoted(from.text));
  }
  /// skip_unread for code from line `line` of file `file` on, whose first
  /// token is `what`, quoted.
  void skip_unread(uint32_t file, long line, std::string what);
  /// A macro call's arguments as read.
  struct CallArguments {
    std::vector<size_t> ends;  ///< where each argument ends in its tokens
    size_t count = 0;          ///< the arguments given
    std::string cut;           ///< why they are not all kept, or ""
  };
  /// Reads the arguments of a call of the macro named at `name`, which has
  /// `named` parameters, to its ')': their tokens into `tokens`, the rest
  /// into `args`. Ends `hold` once they are not kept whole. False at the
  /// end of the input.
  bool read_call_arguments(size_t named, bool variadic, const Token& name,
                           TextHold& hold, std::vector<Token>& tokens,
                           CallArguments& args);
  /// True when file-scope code is being read: no record's body, no
  /// sizeof's tokens.
  bool at_file_scope() const { return record_depth_ == 0 && !in_body_ && !list_; }
  /// The function-like macro whose call is next, or null; asked only at
  /// file scope (see at_file_scope).
  const Macro* file_scope_call();
  /// Expands the call of the function-like macro `macro`, whose name is
  /// next, at file scope: its replacement is read in its place. A call
  /// that cannot be expanded is skipped with a warning.
  void expand_macro_call(const Macro& macro);
  /// Skips a balanced { ... } block.
  void skip_block();
  /// The type named by tokens [first, last); size -1 when none.
  NamedType sizeof_tokens(const std::vector<Token>& tokens, size_t first,
                          size_t last);
  /// `type`, or an array of it, with a structure or union that was not
  /// defined when it was named replaced by its definition, once read.
  TypeRef completed(const TypeRef& type);

  /// Buffers of one kind kept over the run, one for each level of nesting
  /// of the rules that use them; `used` are lent out.
  template <class T>
  struct Pool {
    // Each on the heap of its own: lent buffers stay where they are.
    std::vector<std::unique_ptr<T>> buffers;
    size_t used = 0;
  };
  /// One buffer of a pool, lent for the time of a scope.
  template <class T>
  class Lent;
  Pool<Declarator> declarators_;
  Pool<std::vector<RecordItem>> item_lists_;  // of the records being read
  Pool<std::vector<Token>> token_lists_;  // of counts and bit widths
  Pool<Expr> exprs_;
  Pool<std::string> c_names_;  // of the records being read

  // Tokens read ahead: a run of the preprocessor's own, [run_, run_end_),
  // which it hands out with no copy, or tokens one by one in a ring whose
  // slots keep their buffers; never both. A sizeof(type) in a count is
  // read from its list as a run, the ring set aside. The run is never
  // null, so that peek() may add its look ahead to it.
  const Token* run_ = &kNoToken;
  const Token* run_end_ = &kNoToken;
  static constexpr size_t kRing = 64;
  // A token's text lives for the preprocessor's kept lines: more than the
  // ring holds tokens.
  static_assert(kRing < LineStore::kKeptLines, "ring outlives its text");
  Token ring_[kRing];
  size_t ring_head_ = 0, ring_count_ = 0;
  // A sizeof(type) is being read: nothing comes after its tokens.
  bool list_ = false;
  // The values of the enumerators known so far, by name.
  std::unordered_map<std::string, int64_t> enumerator_values_;
  // sizeof(type) in counts, answered by this parser's typedefs and tags.
  const SizeofType sizeof_type_ = [this](const std::vector<Token>& list,
                                         size_t first, size_t last) {
    return sizeof_tokens(list, first, last);
  };
  // The array types made last, by element, count and spelling: members
  // are many, their array types few. Each entry holds its element, so an
  // element's address names no other type while it is here.
  struct ArrayEntry {
    const Type* element = nullptr;
    long count = 0;
    uint32_t spelling = 0;
    TypeRef type;
  };
  // The cache starts small and grows with the array types made, up to
  // kArrayCache entries: a header of few arrays makes and destroys few.
  // A type has kArrayWays places, a set of entries, the newest first: a
  // few types that fall in one set do not push each other out.
  static constexpr int kArrayCacheBits = 12;
  static constexpr size_t kArrayCache = size_t(1) << kArrayCacheBits;
  static constexpr size_t kArrayWays = 4;
  std::vector<ArrayEntry> array_cache_;  // made at the first array
  int array_cache_bits_ = 0;             // its size, as a power of two
  size_t arrays_made_ = 0;               // array types made so far
  // The first entry of the type's set.
  size_t array_slot(const Type* element, long count, uint32_t spelling) const;
  // Puts `entry` first in its set, the others moved down a place.
  void cache_array(ArrayEntry&& entry);
  // array_of for a type not in the cache: made, and cached.
  TypeRef new_array_of(const TypeRef& element, long count, uint32_t spelling);
  void grow_array_cache();
  int record_depth_ = 0;
  // In the body of the record the unit writes: from the head's '{' on, or
  // in a file-scope record's body read for its own warnings.
  bool in_body_ = false;
  size_t taken_ = 0;       // tokens taken so far, to be sure of progress
  // The macro calls expanded from a call's replacement, the tokens they
  // gave, and whether the rest of them is being skipped.
  int call_chain_ = 0;
  size_t chain_tokens_ = 0;
  bool chain_cut_ = false;
  // The record being read: its C name, which lives while it is read.
  std::string_view record_name_ = "struct _cfg";
  std::unordered_set<const Type*> warned_types_;  // held warnings given
  // Where each tag of `tags` is defined: file and line.
  std::unordered_map<std::string, std::pair<uint32_t, long>> tag_places_;
  // The head find_head stopped at: where its keyword stands, and what the
  // words before it said.
  uint32_t head_file_ = 0;
  long head_line_ = 0;
  bool head_is_typedef_ = false;
  Distance head_distance_ = Distance::kDefault;
  uint32_t close_file_ = 0;  // where the last record read was closed
  long close_line_ = 0;
};

#endif  // TOVIMAR_PARSE_H_
