// Copyright 2026 The tovimar Authors.
// The Pascal side of the unit, all of it: the names it writes (reserved
// words, the '_' prefixes, constants a field would hide), array counts
// spelled as Pascal bounds, the const section and the field lines. The
// parser hands it C declarations and tells it, as it reads them, of the
// members' names and the counts; nothing else writes Pascal text.

#ifndef TOVIMAR_WRITE_PASCAL_H_
#define TOVIMAR_WRITE_PASCAL_H_

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "declaration_listener.h"
#include "diagnostics.h"
#include "expr.h"
#include "macro.h"
#include "type.h"

/// Which Pascal compilers a unit is written for.
enum class PascalDialect : uint8_t {
  /// Turbo Pascal's own types and records: Free Pascal lays them out alike
  /// only with -Mtp -CPPACKRECORD=1.
  kTurbo,
  /// Packed records of types that have one size under Turbo Pascal 7, Free
  /// Pascal in every mode and Delphi: smallint, ansichar, longint.
  kPortable,
};

/// Returns true when `name` is a Turbo Pascal 7 reserved word, or one Free
/// Pascal refuses as a field name in its tp and fpc modes, compared without
/// regard to case; for a portable unit, also one that Delphi or another
/// mode of Free Pascal reserves.
bool is_pascal_reserved_word(std::string_view name,
                             PascalDialect dialect = PascalDialect::kTurbo);

/// The Pascal name of a scalar, pointer or unknown type, from the one table
/// of C types to Pascal's; "" for a type that has no such name.
std::string_view pascal_type_name(const Type& type);

/// Returns true when `name`, in lower case, is the Pascal name of a type
/// the unit writes.
bool is_pascal_type_name(std::string_view name);


/// How a Pascal expression reads at its top.
enum class PascalShape : uint8_t {
  kNumber,  ///< one decimal number
  kName,    ///< one identifier
  kOther,   ///< anything else
};

/// Gives the name to write for a whole macro expansion, or "" to write
/// the expansion itself.
using MacroName = std::function<std::string(const Macro& macro)>;

/// Writes the expression as Pascal: literals in decimal, C operators as
/// Pascal's (div mod shl shr and or xor not), parentheses where Pascal's
/// precedence differs, the source's spacing, and each whole macro
/// expansion as the name `macro_name` gives. A part that Pascal cannot
/// express is written as its value. Returns false when that value is not
/// known.
bool write_pascal_expression(const Expr& expr, const std::vector<Token>& tokens,
                             const MacroName& macro_name, std::string& text,
                             PascalShape& shape);

/// A macro that the unit declares as a Pascal constant.
struct PascalConst {
  const Macro* macro = nullptr;
  std::string text;                ///< its value as a Pascal expression
  std::vector<std::string> needs;  ///< constants its value names
};

/// The Pascal name of the field `item`: its C name, with a '_' before it
/// when Pascal or the unit's own names would take it.
std::string pascal_field_name(const RecordItemView& item,
                              PascalDialect dialect = PascalDialect::kTurbo);

/// The text of a unit as it is written, gathered to be written out a large
/// piece at a time: field lines are put together straight into it. Its
/// storage grows to the most it held and is kept when it is cleared.
class PascalText {
 public:
  PascalText() = default;
  PascalText(const PascalText&) = delete;
  PascalText& operator=(const PascalText&) = delete;

  const char* data() const { return data_.get(); }
  size_t length() const { return size_; }
  std::string_view view() const { return {data_.get(), size_}; }
  void clear() { size_ = 0; }

  void append(std::string_view text) {
    if (text.empty()) return;
    std::memcpy(room(text.size()), text.data(), text.size());
    size_ += text.size();
  }
  PascalText& operator+=(std::string_view text) {
    append(text);
    return *this;
  }

  /// Space for `n` more bytes at the end, whose bytes commit() keeps up
  /// to `end`; anything added before that call takes the space back.
  char* room(size_t n) {
    if (capacity_ - size_ < n) grow(n);
    return data_.get() + size_;
  }
  void commit(const char* end) { size_ = size_t(end - data_.get()); }
  /// Whether room(n) would give its space without growing the text.
  bool has_room(size_t n) const { return capacity_ - size_ >= n; }
  /// The end of the text: room(n) when has_room(n).
  char* end() { return data_.get() + size_; }

 private:
  void grow(size_t n);

  struct Free {
    void operator()(char* data) const { std::free(data); }
  };
  std::unique_ptr<char, Free> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

/// The name the unit gives an entry that C leaves unnamed: "_pad1",
/// "_bits2", "_union3", "_struct4", by its kind and number; empty for a
/// member C names.
std::string filler_name(const RecordItemView& item);

/// Returns true when `name` has the form of a name the unit gives to
/// padding, bit-field units and unnamed members ("_pad1", "_bits2",
/// "_union3", "_struct4", any case, any number of leading underscores),
/// which a member must not take.
bool is_filler_name(std::string_view name);

/// The records a unit declares by name, by their C type: a field of such a
/// type is written by the record's name.
using RecordNames = std::unordered_map<const Type*, std::string>;

/// The names the unit writes, the constants it declares and the spelling
/// of its array counts, over the run; and the field lines.
class PascalNames : public DeclarationListener {
 public:
  /// Gives a warning of kind `kind` at line `line` of file `file`;
  /// `always` when it concerns the unit wherever it is found, false when it
  /// is about the code being read, which the parser may be reading only to
  /// skip it.
  using Warn = std::function<void(uint32_t file, long line,
                                  std::string_view text, WarningKind kind,
                                  bool always)>;

  /// Macros come from `macros`; their bodies are read with `sizeof_type`,
  /// which knows the header's types.
  PascalNames(MacroSource& macros, const SizeofType* sizeof_type, Warn warn)
      : macros_(macros), sizeof_type_(sizeof_type), warn_(std::move(warn)) {}
  /// The same, its warnings made in `diagnostics`: `always` as
  /// Concern::kUnit, else Concern::kCode.
  PascalNames(MacroSource& macros, const SizeofType* sizeof_type,
              Diagnostics& diagnostics);
  PascalNames(const PascalNames&) = delete;
  PascalNames& operator=(const PascalNames&) = delete;

  /// Decides whether the member `name` is written under another name, as
  /// a reserved word or a name of the form of the unit's fillers is, and
  /// warns when it is; a macro of that name in any case is no longer
  /// written as its constant in later counts, since Pascal would take the
  /// field for the constant.
  void member_declared(const Token& at, std::string_view name) override;

  /// Warns of how the member `name` of `type` is written when Pascal has no
  /// type of its own for it: a pointer, an unknown name, a type of C that
  /// Turbo Pascal lacks.
  void member_type(const Token& at, std::string_view name,
                   const Type& type) override;

  /// Warns that the anonymous `type` is written as the field `name`, and
  /// names its members as Pascal reaches them.
  /// "_union1", "_struct2", ...
  std::string unnamed_member_name(bool is_union, int ordinal) const override;

  void anonymous_member(const Token& at, const std::string& name,
                        const Type& type) override;

  /// Spells the array count `expr` as a Pascal upper bound: each whole
  /// macro expansion as its constant, where Pascal can have one, and
  /// `count`, when known (>= 0), where the count names no constant. Warns
  /// of names the unit needs constants for. Returns false when Pascal
  /// cannot express the count.
  bool array_count(const Expr& expr, const std::vector<Token>& tokens,
                   const Token& at, const std::string& member, long count,
                   uint32_t& spelling) override;

  /// Warns that the unit writes the table's Pascal type for `name`, of
  /// another size than C's.
  void table_name_resized(const Token& at, const std::string& name,
                          const Type& type, const Type& table) override;

  /// The names, in lower case, that the unit gives its records and itself:
  /// a constant of such a name would hide them.
  std::vector<std::string> unit_names = {"_cfg", "cfgdef"};

  /// The compilers the field lines are written for.
  PascalDialect dialect = PascalDialect::kTurbo;

  /// The unit's const section ("const" and a line per constant, each after
  /// those it names, then an empty line), or "" when no count names a
  /// macro.
  std::string const_section() const;

  /// The names of the constants of const_section().
  std::vector<std::string> constant_names() const;

  /// Appends the field line of `item` at nesting `depth` (1 for the fields
  /// of _cfg itself), ended by CR LF: a tab per level, the name padded to
  /// 20 columns, " : ", the type and ";". A nested record spans several
  /// lines, its fields one tab deeper, unless `named` gives its name.
  /// `variant` >= 0 writes the item as that variant of a union's variant
  /// record. A member C names is written with a '_' before its name when
  /// member_declared found that Pascal or the unit would take the name:
  /// each member is declared before it is written.
  void write_item(const RecordItemView& item, int depth, int variant,
                  std::string& out, const RecordNames* named = nullptr) const;
  /// The same, written straight into the unit's text: a field line costs
  /// one copy of its bytes.
  void write_item(const RecordItemView& item, int depth, int variant,
                  PascalText& out, const RecordNames* named = nullptr) const;

  /// Appends the Pascal text of `type` as it stands after "name : ", at
  /// nesting `depth`; a record of `named` as its name. Its members are
  /// named as write_item names them.
  void write_type(const Type& type, int depth, std::string& out,
                  const RecordNames* named = nullptr) const;
  void write_type(const Type& type, int depth, PascalText& out,
                  const RecordNames* named = nullptr) const;

 private:
  /// The name to write for a macro's whole expansion, making its constant;
  /// "" to write the expansion out.
  std::string macro_name(const Macro& m);

  /// The part of write_item for any line but the commonest, out of line
  /// so that the commonest saves no registers for it.
  [[gnu::noinline]] void write_common_item(const RecordItemView& item,
                                           int depth, int variant,
                                           PascalText& out,
                                           const RecordNames* named) const;
  /// The part of write_item for any entry but a plain field line, out of
  /// line for the same reason.
  [[gnu::noinline]] void write_other_item(const RecordItemView& item,
                                          int depth, int variant,
                                          PascalText& out,
                                          const RecordNames* named) const;
  /// The part of member_declared for a name that may clash: marks it in
  /// `clashing_names_` and warns when it is renamed. Kept out of line, so
  /// that the common path saves no registers for it.
  [[gnu::noinline]] void declare_if_clashing(const Token& at,
                                             std::string_view name);
  /// Warns that the member `name` is written with a '_' before it, as a
  /// name of the form of the unit's fillers when `filler`, else as a
  /// reserved word.
  void note_renamed(const Token& at, std::string_view name, bool filler) const;
  /// Warns of how the member `name` of `type`, a pointer, an unknown name
  /// or a type of C that Turbo Pascal lacks, is written.
  void note_member_type(const Token& at, std::string_view name,
                        const Type& type) const;
  /// The same for a pointer.
  void note_pointer(const Token& at, std::string_view name,
                    const Type& type) const;

  /// True when a field of the name `name`, in any case, may have been
  /// declared: false only when none was.
  bool may_be_field_name(std::string_view name) const;

  /// Gives the warning in warning_text_, of kind `kind`, at `at`, about
  /// the code being read.
  void give_note(const Token& at, WarningKind kind) const;
  /// The end of the warning about the member of pointer type `type`, after
  /// its name: made once for each kind of pointer.
  const std::string& pointer_note_end(const Type& type) const;

  MacroSource& macros_;
  const SizeofType* sizeof_type_;
  Warn warn_;
  // The diagnostics the notes are made in, when it was made with them;
  // null: they go to warn_.
  Diagnostics* diagnostics_ = nullptr;
  // The text of the warning being made, reused from warning to warning.
  mutable WarningText warning_text_;
  // pointer_note_end() by distance, by pointer to code or data, and by
  // memory model, each empty until first needed; made at the first
  // pointer, so that a header without one pays nothing for them.
  static constexpr size_t kPointerKinds =
      (size_t(Distance::kFar) + 1) * 2 * (size_t(MemoryModel::kHuge) + 1);
  mutable std::unique_ptr<std::array<std::string, kPointerKinds>>
      pointer_note_ends_;
  std::map<std::string, PascalConst> consts_;
  std::unordered_set<std::string> unknown_count_names_;  // warned about
  std::unordered_set<std::string> in_progress_;  // constants being made
  // A filter of the names of every field declared so far, in any case:
  // two bits set for each, so that a count of a macro named like one is
  // written out. A name it holds by chance is written out too, which is
  // never wrong; its size bounds what it costs for any header.
  static constexpr uint32_t kFieldFilterBits = uint32_t(1) << 16;
  std::array<uint64_t, kFieldFilterBits / 64> field_filter_{};
  // By the length of a name (63: longer), a bit for its first letter,
  // either case alike, of each member name that member_declared found to
  // be a reserved word of any dialect or of a filler's form: write_item
  // looks again only at a name that has a bit here, and most have none.
  std::array<uint32_t, 64> clashing_names_{};
  // Where the count being spelled stands, for the warnings about its
  // constants.
  uint32_t use_file_ = 0;
  long use_line_ = 0;
  // The count being spelled, its room kept from count to count.
  std::string count_text_;
  // The upper bounds of counts not written as their number, each once: a
  // count's spelling is its place here, counted from 1.
  std::vector<const std::string*> bounds_;
  std::unordered_map<std::string, uint32_t> bound_numbers_;
};

#endif  // TOVIMAR_WRITE_PASCAL_H_
