// Copyright 2026 The tovimar Authors.
// The run's warnings as values: each made by one call, with its place and
// kind, sent where what is being read says, and handed on in the order of
// the header's lines.

#ifndef TOVIMAR_DIAGNOSTICS_H_
#define TOVIMAR_DIAGNOSTICS_H_

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "type.h"
#include "warning.h"

/// Whom a warning concerns.
enum class Concern : uint8_t {
  /// What is read: dropped in code read only to be skipped, or held with
  /// the file-scope record whose body holds it.
  kCode,
  /// The unit, wherever it is found: always given.
  kUnit,
};

/// A warning with the place it is sorted by: its line, or, for an
/// included file, the line of the header read when it was found.
using PlacedWarning = std::pair<long, Warning>;

/// Every warning of the run. A warning is given, held with a record, kept
/// as a record body's own, or dropped, by what is being read when it is
/// made; those given are handed on sorted by place once the reader is past
/// them.
class Diagnostics {
 public:
  /// Hands on to `out`: in order of lines when `in_line_order`, as each
  /// is made otherwise.
  explicit Diagnostics(WarningSink out, bool in_line_order = false)
      : out_(std::move(out)), in_line_order_(in_line_order) {}
  Diagnostics(const Diagnostics&) = delete;
  Diagnostics& operator=(const Diagnostics&) = delete;

  /// Names the files by their indexes, 0 the header (an empty name), and
  /// tells how many lines of the header are read: both outlive this.
  void read_from(const std::vector<std::string>& file_names,
                 const long& lines_read) {
    file_names_ = &file_names;
    lines_read_ = &lines_read;
  }

  /// The one way a warning is made: `text` at line `line` of file `file`,
  /// of kind `kind`. The text is copied: it need not outlive the call.
  void add(uint32_t file, long line, std::string_view text, WarningKind kind,
           Concern concern = Concern::kUnit);
  /// The same for a text put together as a WarningText, which holds no
  /// control byte: it is not looked through for one.
  void add(uint32_t file, long line, const WarningText& text, WarningKind kind,
           Concern concern = Concern::kUnit) {
    if (held_back(concern)) return hold(file, line, text.view(), kind);
    give(file_name(file), line, text.view(), kind);
  }

  /// Hands on every warning given of a place before line `line` of the
  /// header (all of them by default).
  void flush(long line = LONG_MAX) {
    if (any_given_) flush_given(line);
  }

  // What is being read, set by the reader of declarations for a scope.

  /// Code read only to be skipped: its warnings of concern kCode are
  /// dropped, or held (see held).
  bool skipping() const { return skipping_; }
  /// Sets skipping, and returns what it was.
  bool set_skipping(bool on) { return std::exchange(skipping_, on); }
  /// Where the warnings of kCode about the code skipped go instead of
  /// being dropped: the members of a file-scope record; null drops them.
  std::vector<HeldWarning>* set_held(std::vector<HeldWarning>* held) {
    return std::exchange(held_, held);
  }

  /// Holds `warnings`, those of a record read at file scope, where the
  /// warnings of code skipped are held now; drops them when none are.
  void hold(const std::vector<HeldWarning>& warnings) {
    if (held_) held_->insert(held_->end(), warnings.begin(), warnings.end());
  }

  /// Keeps every record body's warnings as its own, for the records asked
  /// for by name: given only when their record is written.
  void keep_bodies() { keeps_bodies_ = true; }
  bool keeping_bodies() const { return keeps_bodies_; }
  /// A record body is read from here to the matching body_ends(); returns
  /// true when it is the outermost body of code skipped and bodies are
  /// kept: the warnings from here to its end, those of the preprocessor
  /// too, are kept as bodies' own.
  bool body_begins();
  /// The body begun last ends; `owned` is what body_begins() returned.
  void body_ends(bool owned);
  /// The warnings kept as bodies' own so far, in the order made.
  const std::vector<PlacedWarning>& owned() const { return owned_; }
  /// Gives the kept warning `i` after all.
  void give_owned(size_t i) { give_placed(owned_[i]); }

  /// Keeps the warnings given while `*while_true` holds, for the reader
  /// to tell why a layout was lost; null stops.
  void watch(const bool* while_true) { watch_ = while_true; }
  /// The warnings kept by watch() since clear_watched().
  std::vector<Warning>& watched() {
    watched_.resize(watched_count_);
    return watched_;
  }
  void clear_watched() { watched_count_ = 0; }

 private:
  /// flush() once there is something to hand on.
  void flush_given(long line);
  static constexpr size_t kMaxHeld = 4096;

  /// True when a warning of concern `concern` is about code read only to
  /// be skipped (see skipping()): dropped or held by hold(). Inside a
  /// record body read for its own warnings, what is said of the code is
  /// the body's too.
  bool held_back(Concern concern) const {
    return concern == Concern::kCode && skipping_ &&
           !(keeps_bodies_ && body_depth_ > 0);
  }
  /// Holds the warning of the arguments where set_held() says, if anywhere.
  void hold(uint32_t file, long line, std::string_view text, WarningKind kind);
  /// The name of the file of index `file`: "" for the header.
  const std::string& file_name(uint32_t file) const {
    return file_names_ ? (*file_names_)[file] : no_name_;
  }

  /// The place a warning of file `file` at line `line` is sorted by.
  long place_of(const std::string& file, long line) const {
    // A warning about an included file keeps its place among the others.
    return file.empty() ? line : lines_read_ ? *lines_read_ : 0;
  }
  /// Gives the warning `text` at line `line` of the file named `file`:
  /// kept as a body's own, or to be handed on in order.
  void give(const std::string& file, long line, std::string_view text,
            WarningKind kind) {
    if (owning_ || watch_ || !in_line_order_)
      return give_otherwise(file, line, text, kind);
    queue(place_of(file, line), line, text, file, kind);
  }
  /// give() when the warning is a body's own, watched, or handed on as
  /// made.
  void give_otherwise(const std::string& file, long line,
                      std::string_view text, WarningKind kind);
  void give_placed(const PlacedWarning& w);
  /// Queues the warning of the other arguments, to be handed on in order
  /// of `place`.
  void queue(long place, long line, std::string_view text,
             std::string_view file, WarningKind kind);
  /// The next slot of `slots`, of which `count` are used: one reused, its
  /// strings keeping their room, or a new one.
  template <class T>
  static T& next_slot(std::vector<T>& slots, size_t& count);

  WarningSink out_;
  bool in_line_order_;
  const std::vector<std::string>* file_names_ = nullptr;
  const std::string no_name_;  // the header's, with no file names read
  const long* lines_read_ = nullptr;
  // A warning not yet handed on: its text and file name are in
  // given_text_, which, like given_, keeps its room from one to the next,
  // so that a warning costs no allocation.
  struct Given {
    long place;
    long line;
    uint32_t text_at, text_size;
    uint32_t file_at, file_size;
    WarningKind kind;
  };
  std::vector<Given> given_;
  bool any_given_ = false;  // !given_.empty(), tested with one load
  WarningText given_text_;
  WarningText spare_text_;  // given_text_ rebuilt with those left
  std::string escaped_;     // a text with its control bytes escaped
  bool skipping_ = false;
  std::vector<HeldWarning>* held_ = nullptr;
  bool keeps_bodies_ = false;
  int body_depth_ = 0;
  bool owning_ = false;
  std::vector<PlacedWarning> owned_;
  const bool* watch_ = nullptr;
  std::vector<Warning> watched_;  // the first watched_count_, as given_
  size_t watched_count_ = 0;
};

#endif  // TOVIMAR_DIAGNOSTICS_H_
