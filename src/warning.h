// Copyright 2026 The tovimar Authors.
// Warnings about the header, handed out as soon as they are found.

#ifndef TOVIMAR_WARNING_H_
#define TOVIMAR_WARNING_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

/// What a warning means for the unit written.
enum class WarningKind : uint8_t {
  kNote,     ///< the unit still has the C layout
  kAssumed,  ///< written on an assumption the warning names
  /// A declaration or member that had room in C is left out of the unit.
  kNothingWritten,
  /// The record no longer matches the C layout from the warning's place on.
  kLayoutLost,
};

/// One warning about the header: where it is and what it says.
struct Warning {
  long line;         ///< 1-based line number in `file`
  std::string text;  ///< what is wrong and what was done about it
  std::string file;  ///< an included file's name; empty for cfgdef.h
  WarningKind kind = WarningKind::kNote;  ///< what it means for the unit
};

/// A warning as it is handed on: its text and file name are views that
/// hold only for the call that hands it on.
struct WarningView {
  long line;              ///< as Warning::line
  std::string_view text;  ///< as Warning::text
  std::string_view file;  ///< as Warning::file
  WarningKind kind;
};

/// Receives each warning as soon as it is found, in input order: either
/// as a Warning, by any callable that takes one, or as a WarningView, by a
/// function and the object it writes to, which costs no copy of the text.
class WarningSink {
 public:
  using PutView = void (*)(void* to, const WarningView& w);

  WarningSink() = default;
  WarningSink(std::nullptr_t) {}  // none, as a std::function is
  template <class F, class = std::enable_if_t<
                         !std::is_same_v<std::decay_t<F>, WarningSink> &&
                         std::is_invocable_v<F&, const Warning&>>>
  WarningSink(F f) : whole_(std::move(f)) {}  // as a std::function is
  /// Hands each warning to `put` with `to`, which outlives this.
  WarningSink(PutView put, void* to) : put_view_(put), to_(to) {}

  explicit operator bool() const { return put_view_ || whole_; }
  void operator()(const WarningView& w) const {
    if (put_view_) return put_view_(to_, w);
    put_whole(w);
  }
  void operator()(const Warning& w) const {
    if (put_view_) return put_view_(to_, {w.line, w.text, w.file, w.kind});
    whole_(w);
  }

 private:
  /// Hands `w` on as a Warning, made in room kept from one to the next.
  void put_whole(const WarningView& w) const;

  PutView put_view_ = nullptr;
  void* to_ = nullptr;
  std::function<void(const Warning&)> whole_;
  mutable Warning made_{0, {}, {}, WarningKind::kNote};
};

/// True when a warning of kind `kind` means that the unit's record no
/// longer has the C layout from some field on: a member left out that had
/// room in C, or one whose size or place is not known. The unit is then
/// still written, but a build must not go on with it.
constexpr bool breaks_layout(WarningKind kind) {
  return kind == WarningKind::kNothingWritten ||
         kind == WarningKind::kLayoutLost;
}

/// The end of a warning that recurs, spelled once, with the kind it gives.
struct WarningTail {
  std::string_view text;
  WarningKind kind = WarningKind::kNote;
};

/// "; nothing written": the member is left out of the unit, and it had
/// room in C.
extern const WarningTail kNothingWrittenTail;
/// "; nothing written" of a declaration that takes no room in C either,
/// so the record keeps the C layout.
extern const WarningTail kNothingWrittenNoRoomTail;
/// "; the record no longer matches the C layout from here on".
extern const WarningTail kLayoutLostTail;
/// "; nothing written, and the record no longer matches the C layout from
/// here on": a member left out that had room in C.
extern const WarningTail kNothingWrittenLayoutLostTail;

/// Appends `text` to `out`, each control byte (and, unless `keep_high`,
/// each byte from 0x7f up) written as a \xNN escape.
void append_escaped(std::string& out, std::string_view text, bool keep_high);

/// Quotes input text for a warning, showing bytes that are not printable
/// as \xNN escapes and cutting very long text, so a warning is one line.
std::string quoted(std::string_view text);
/// Appends quoted(text) to `out`.
void append_quoted(std::string& out, std::string_view text);

/// The text of a warning, put together from pieces in room kept from one
/// warning to the next. Text of the header goes in quoted or with its
/// control bytes escaped, as it is copied: the text holds no control byte,
/// so that whoever gives it need not look for one.
class WarningText {
 public:
  /// Empties the text; its room stays.
  void clear() { size_ = 0; }
  /// Puts `pieces` in, in order: text of the program's own, which holds no
  /// control byte.
  WarningText& put(std::initializer_list<std::string_view> pieces) {
    size_t n = 0;
    for (std::string_view piece : pieces) n += piece.size();
    char* at = room_for(n);
    for (std::string_view piece : pieces) {
      std::memcpy(at, piece.data(), piece.size());
      at += piece.size();
    }
    size_ += n;
    return *this;
  }
  WarningText& put(std::string_view piece) {
    std::memcpy(room_for(piece.size()), piece.data(), piece.size());
    size_ += piece.size();
    return *this;
  }
  /// Puts `text`, of the header, in as quoted() writes it.
  WarningText& put_quoted(std::string_view text);
  /// Puts `text`, of the header, in as it stands, each control byte
  /// written as a \xNN escape, as append_escaped(out, text, true) writes it.
  WarningText& put_shown(std::string_view text);

  std::string_view view() const { return {room_.data(), size_}; }

  /// Where the next `n` bytes go, with room made for them: written there
  /// by the caller, they are put in by end_at().
  char* room_for(size_t n) {
    if (room_.size() - size_ < n) grow(n);
    return room_.data() + size_;
  }
  /// Ends the text at `end`, in the room room_for() gave.
  void end_at(const char* end) { size_ = size_t(end - room_.data()); }

 private:
  void grow(size_t n);
  /// Puts `text` in with each byte not shown as it is (see append_escaped)
  /// written as a \xNN escape.
  void put_escaped(std::string_view text, bool keep_high);

  std::string room_;  // every byte of it is room; the text is the first size_
  size_t size_ = 0;
};

#endif  // TOVIMAR_WARNING_H_
