// Copyright 2026 The tovimar Authors.

#include "preprocess.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "char_class.h"
#include "expr.h"

namespace {

constexpr size_t kMaxIncludeDepth = 16;
// A header that includes itself several times opens files by the power of
// the depth; these bound the run however the includes are arranged.
constexpr size_t kMaxIncludes = 10000;
constexpr uint64_t kMaxIncludedBytes = uint64_t(64) << 20;
constexpr int kMaxMacroDepth = 200;
// The bytes of a directive that warnings quote: the quote stops before a
// token once it holds as many.
constexpr size_t kQuotedBytes = 80;
// Tokens enough to spell a directive as warnings quote it: each token
// adds a byte at least.
constexpr size_t kQuotedTokens = kQuotedBytes + 2;
// A directive's tokens are '#', its name, then what it works on.
constexpr size_t kOperands = 2;
// The text of one call's replacement, and of the calls whose tokens may
// still be read, all told: the arguments put in many times over must not
// fill memory.
constexpr size_t kMaxCallText = size_t(1) << 20;
constexpr size_t kMaxCallTextKept = size_t(8) << 20;

// Appends the directive as written, for warnings: "#ifdef ISDN".
void append_directive_text(std::string& s, const std::vector<Token>& tokens) {
  s += '#';
  if (tokens.size() > 1)
    append_spelled(s, &tokens[1], tokens.data() + tokens.size(), kQuotedBytes);
}

// Sets `out` to the pieces of `head`, then those of `tail`: measured,
// then copied into room made once, which a text reused from one warning
// to the next mostly has.
template <size_t kHead, size_t kTail>
void assign_pieces(std::string& out, const std::string_view (&head)[kHead],
                   const std::string_view (&tail)[kTail]) {
  size_t size = 0;
  for (const std::string_view piece : head) size += piece.size();
  for (const std::string_view piece : tail) size += piece.size();
  out.resize(size);
  char* at = out.data();
  for (const std::string_view piece : head) {
    std::memcpy(at, piece.data(), piece.size());
    at += piece.size();
  }
  for (const std::string_view piece : tail) {
    std::memcpy(at, piece.data(), piece.size());
    at += piece.size();
  }
}

// The directive as written.
std::string directive_text(const std::vector<Token>& tokens) {
  std::string s;
  append_directive_text(s, tokens);
  return s;
}

// Owns an included file's reader and reads it up to the point where all
// includes together have given kMaxIncludedBytes: a huge include must not
// fill memory or time.
class CappedReader : public ByteReader {
 public:
  CappedReader(std::unique_ptr<ByteReader> in, uint64_t& left)
      : in_(std::move(in)), left_(left) {}
  size_t read(char* into, size_t size) override {
    if (left_ == 0) return 0;
    const size_t got = in_->read(into, size_t(std::min<uint64_t>(size, left_)));
    left_ -= got;
    return got;
  }

 private:
  std::unique_ptr<ByteReader> in_;
  uint64_t& left_;
};

// Reads a number whose value is certain without the evaluator into
// `value`: "0", or up to nine decimal digits, the first no 0, whatever
// the width of the integers. False for any other text.
bool certain_decimal(std::string_view text, long& value) {
  const long v = plain_decimal(text, 9);
  if (v < 0) return false;
  value = v;
  return true;
}

// True when `a` and `b` compare as the comparison `op` says; sets `known`
// false when `op` is none.
bool compares(long a, const Token& op, long b, bool& known) {
  known = true;
  if (op.kind == TokenKind::kPunct) {
    if (is(op, "<")) return a < b;
    if (is(op, ">")) return a > b;
    if (is(op, "<=")) return a <= b;
    if (is(op, ">=")) return a >= b;
    if (is(op, "==")) return a == b;
    if (is(op, "!=")) return a != b;
  }
  known = false;
  return false;
}

// True when the directive whose text after the '#' is `rest` is one of
// those that open, go on with or close a conditional group: the only
// directives that matter inside a group left out. Its name is read as
// the lexer would read it.
bool names_group_directive(std::string_view rest) {
  size_t i = 0;
  while (i < rest.size() && is_blank(rest[i])) ++i;
  size_t end = i;
  if (end < rest.size() && (char_class(rest[end]) & kIdentStart))
    while (end < rest.size() && is_ident_char(rest[end])) ++end;
  const std::string_view name = rest.substr(i, end - i);
  return name == "if" || name == "ifdef" || name == "ifndef" ||
         name == "elif" || name == "else" || name == "endif";
}

Token number_token(const Token& at, bool value) {
  Token t = at;
  t.kind = TokenKind::kNumber;
  t.text = value ? "1" : "0";
  t.macro = nullptr;
  t.instance = 0;
  return t;
}

// True when `a` written straight before `b` would not lex as the two of
// them: "-" and "-", or a name and a number.
bool joins(std::string_view a, std::string_view b) {
  const std::string both = std::string(a) + std::string(b);
  LogicalLine line;
  line.text = both;
  Lexer lexer;
  start_lexer(lexer, line);
  Token t;
  return !lex_token(lexer, t) || t.text.size() != a.size() ||
         !lex_token(lexer, t) || t.text.size() != b.size() ||
         lex_token(lexer, t);
}

// Spells `tokens` into `text` with their blanks, and a blank where two
// would lex as one; every token apart when that still lexes otherwise.
void spell_apart(const std::vector<Token>& tokens, std::string& text) {
  size_t bytes = 0;
  for (const Token& t : tokens) bytes += t.text.size() + 1;
  text.reserve(bytes);
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0 && (tokens[i].space_before ||
                  joins(tokens[i - 1].text, tokens[i].text)))
      text += ' ';
    text += tokens[i].text;
  }
  // Three may still make one, as ". . ." does.
  LogicalLine line;
  line.text = text;
  Lexer lexer;
  start_lexer(lexer, line);
  size_t n = 0;
  bool same = true;
  for (Token t; same && lex_token(lexer, t); ++n)
    same = n < tokens.size() && t.text == tokens[n].text;
  if (same && n == tokens.size()) return;
  text.clear();
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0) text += ' ';
    text += tokens[i].text;
  }
}

// Whether two macros have the same replacement, as C judges a
// redefinition: the same kind, the same tokens, white space between the
// same ones. Both texts are lexed again, token by token.
bool same_replacement(const Macro& a, const Macro& b) {
  if (a.function_like != b.function_like) return false;
  Lexer la, lb;
  start_lexer(la, a.body);
  start_lexer(lb, b.body);
  for (bool first = true;; first = false) {
    Token ta, tb;
    const bool more = lex_token(la, ta);
    if (more != lex_token(lb, tb)) return false;
    if (!more) return true;
    if (ta.text != tb.text || (!first && ta.space_before != tb.space_before))
      return false;
  }
}

}  // namespace

Preprocessor::DirectiveName Preprocessor::directive_named(std::string_view name) {
  // Told by the length first: a name is compared with those of its
  // length, each compare a few loads.
  const char* const p = name.data();
  const auto same = [p](const char* word, size_t n) {
    return std::memcmp(p, word, n) == 0;
  };
  switch (name.size()) {
    case 2:
      if (same("if", 2)) return DirectiveName::kIf;
      break;
    case 4:
      if (same("else", 4)) return DirectiveName::kElse;
      if (same("elif", 4)) return DirectiveName::kElif;
      if (same("line", 4)) return DirectiveName::kLine;
      break;
    case 5:
      if (same("endif", 5)) return DirectiveName::kEndif;
      if (same("ifdef", 5)) return DirectiveName::kIfdef;
      if (same("undef", 5)) return DirectiveName::kUndef;
      if (same("error", 5)) return DirectiveName::kError;
      break;
    case 6:
      if (same("ifndef", 6)) return DirectiveName::kIfndef;
      if (same("define", 6)) return DirectiveName::kDefine;
      if (same("pragma", 6)) return DirectiveName::kPragma;
      break;
    case 7:
      if (same("include", 7)) return DirectiveName::kInclude;
      if (same("warning", 7)) return DirectiveName::kWarning;
      break;
    default:
      break;
  }
  return DirectiveName::kOther;
}

Preprocessor::Preprocessor(ByteSource header, IncludeOpener open,
                           WarningSink warn)
    : Preprocessor(std::make_unique<Diagnostics>(std::move(warn)), header,
                   std::move(open)) {}

Preprocessor::Preprocessor(std::unique_ptr<Diagnostics> own,
                           ByteSource header, IncludeOpener open)
    : Preprocessor(header, std::move(open), *own) {
  own_diagnostics_ = std::move(own);
}

Preprocessor::Preprocessor(ByteSource header, IncludeOpener open,
                           Diagnostics& diagnostics)
    : opener(std::move(open)),
      include_bytes_left(kMaxIncludedBytes),
      diagnostics_(&diagnostics) {
  diagnostics_->read_from(file_names, lines_read);
  no_line_.text = std::string_view("", 0);
  start_lexer(line_lexer_, no_line_);
  start_lexer(directive_lexer_, no_line_);
  auto f = std::make_unique<OpenFile>();
  f->reader = std::make_unique<SourceReader>(header, kept_lines.chunks());
  files.push_back(std::move(f));
  file_names.push_back("");
  pack_settings.emplace_back();
}

void Preprocessor::warn_at(uint32_t file, long line, std::string text,
                           WarningKind kind) {
  diagnostics_->add(file, line, text, kind);
}

void Preprocessor::warn_at(const Token& token, std::string text,
                           WarningKind kind) {
  warn_at(token.file, token.line, std::move(text), kind);
}

const Macro* Preprocessor::macro_named(std::string_view name) const {
  // Most identifiers are no macro: most are turned away without a hash.
  if (name.empty() || !first_bytes[static_cast<unsigned char>(name[0])])
    return nullptr;
  auto it = macros.find(name);
  return it == macros.end() ? nullptr : it->second.get();
}

uint32_t Preprocessor::file_index(const std::string& name) {
  for (size_t i = 0; i < file_names.size(); ++i)
    if (file_names[i] == name) return uint32_t(i);
  file_names.push_back(name);
  return uint32_t(file_names.size() - 1);
}

void Preprocessor::begin_expansion(Expansion& ex, const Macro& m,
                                   const Token& site, uint32_t instance,
                                   const Macro* tag, bool hand_out,
                                   size_t budget) {
  ex.frames.clear();
  ex.expanded = &m;
  ex.site = site;
  ex.around = nullptr;
  ex.instance = instance;
  ex.tag = tag;
  ex.budget = budget;
  ex.hand_out = hand_out;
  ex.cut = false;
  ex.space_pending = false;
  open_frame(ex, m, site.space_before);
}

void Preprocessor::open_frame(Expansion& ex, const Macro& m, bool space) {
  const size_t depth = ex.frames.size() + (ex.around ? 1 : 0);
  if (depth > size_t(kMaxMacroDepth)) {
    warn_at(ex.site, "macro '" + m.name + "' nests more than " +
                         std::to_string(kMaxMacroDepth) + " deep; expansion cut",
            WarningKind::kLayoutLost);
    ex.budget = 0;
    ex.cut = true;
    return;
  }
  // Its tokens view its text: once they leave, it stays to the end.
  if (ex.hand_out) m.handed_out = true;
  // A macro opened in a call's replacement is an expansion of its own,
  // as on a line; any other inner one is part of the frame it is read in.
  const ExpansionFrame* below = ex.frames.empty() ? nullptr : &ex.frames.back();
  const Macro* tag = ex.tag;
  uint32_t instance = ex.instance;
  if (m.made_for_call) {
    tag = nullptr;
    instance = 0;
  } else if (below && below->macro->made_for_call) {
    tag = &m;
    instance = next_instance++;
  } else if (below) {
    tag = below->tag;
    instance = below->instance;
  }
  ex.frames.push_back({&m, Lexer{}, tag, instance, 0, 0});
  start_lexer(ex.frames.back().lexer, m.body);
  // The first token it gives stands where its name stood, unless an
  // outer macro's first token is still to come.
  if (!ex.space_pending) {
    ex.space_pending = true;
    ex.space = space;
    ex.space_owner = ex.frames.size();
  }
}

bool Preprocessor::expansion_next(Expansion& ex, Token& t) {
  for (;;) {
    if (ex.frames.empty()) return false;
    if (ex.budget == 0 || (work_done_ >= work_bound_ && work_spent())) {
      if (ex.budget != 0) warn_work_spent(ex.site);
      ex.cut = true;
      ex.frames.clear();
      return false;
    }
    ExpansionFrame& f = ex.frames.back();
    if (!lex_token(f.lexer, t)) {
      if (ex.space_pending && ex.space_owner == ex.frames.size())
        ex.space_pending = false;
      ex.frames.pop_back();
      continue;
    }
    const Macro* tag = f.tag;
    uint32_t instance = f.instance;
    if (f.macro->made_for_call) {
      // An argument that was an expansion stays one.
      const uint32_t index = f.given++;
      const std::vector<Macro::CallTag>& tags = f.macro->call_tags;
      while (f.call_tag < tags.size() && tags[f.call_tag].last < index)
        ++f.call_tag;
      if (f.call_tag < tags.size() && tags[f.call_tag].first <= index) {
        tag = tags[f.call_tag].tag;
        instance = tags[f.call_tag].instance;
      }
    }
    if (t.kind == TokenKind::kIdent) {
      const Macro* inner = macro_named(t.text);
      // C never expands a macro again inside its own expansion.
      if (inner && !inner->function_like && inner != ex.around &&
          std::find_if(ex.frames.begin(), ex.frames.end(),
                       [inner](const ExpansionFrame& o) {
                         return o.macro == inner;
                       }) == ex.frames.end()) {
        open_frame(ex, *inner, t.space_before);
        continue;
      }
    }
    --ex.budget;
    ++work_done_;
    // Every token stands where the expansion does: its warnings are cited
    // at the use, not at a #define it goes through.
    t.line = ex.site.line;
    t.file = ex.site.file;
    t.pack = 0;
    t.instance = instance;
    t.macro = tag;
    if (ex.space_pending) {
      t.space_before = ex.space;
      ex.space_pending = false;
    }
    return true;
  }
}

void Preprocessor::drain(Expansion& ex, std::vector<Token>& out) {
  for (Token t; expansion_next(ex, t);) out.push_back(t);
}

bool Preprocessor::work_spent() {
  // The bound grows with the code read: a header long enough to name a
  // macro many times may expand it as often.
  work_bound_ = limits.in_all + limits.per_byte_of_code * code_bytes_;
  return work_done_ >= work_bound_;
}

void Preprocessor::warn_work_spent(const Token& at) {
  if (work_warned_) return;
  work_warned_ = true;
  warn_at(at, "the header's macro expansions give more than " +
                  std::to_string(work_bound_) +
                  " tokens in all: this and every later expansion cut",
          WarningKind::kLayoutLost);
}

void Preprocessor::expand_body(const Macro& m, std::vector<Token>& out) {
  // The replacement's own tokens keep their places; each macro it names
  // is an expansion of its own, tagged with that macro.
  size_t budget = limits.per_expansion;
  std::vector<Token> replacement;
  replacement_tokens(m, replacement, false);
  for (const Token& b : replacement) {
    const Macro* inner = b.kind == TokenKind::kIdent ? macro_named(b.text) : nullptr;
    if (inner && inner != &m && !inner->function_like) {
      Expansion ex;
      begin_expansion(ex, *inner, b, next_instance++, inner, true, budget);
      ex.around = &m;
      // Opened before `around` was set: the depth counts it from here on.
      drain(ex, out);
      budget = ex.budget;
      continue;
    }
    if (budget == 0) break;
    --budget;
    out.push_back(b);
  }
}

void Preprocessor::take_settings(const CompilerSettings& settings) {
  pack_ = default_pack_ = settings.align;
  pack_settings.front().pack = settings.align;
  predefine(settings.macros);
  command_line_definitions_ = size_t(defines_seen);
  if (settings.includes.empty()) return;
  // Each is opened as an #include at the header's top would open it: the
  // first read first, so the last goes under it on the stack of files.
  Token at;
  at.file = file_index("<command line>");
  at.line = 1;
  for (auto it = settings.includes.rbegin(); it != settings.includes.rend(); ++it)
    include_file(at, *it);
}

void Preprocessor::replacement_tokens(const Macro& m, std::vector<Token>& out,
                                      bool hand_out) const {
  if (hand_out) m.handed_out = true;
  Lexer lexer;
  start_lexer(lexer, m.body);
  bool first = true;
  for (Token t; lex_token(lexer, t); first = false) {
    t.file = m.file;
    t.pack = 0;
    if (first) t.space_before = m.space_before;
    out.push_back(t);
  }
}

bool Preprocessor::hand_out_next(const std::vector<Token>& tokens,
                                 const Token& at) {
  if (tokens.empty()) return true;
  if (work_done_ >= work_bound_ && work_spent()) {
    // Cut as every expansion is once the run's bound is reached: its text
    // is not even made.
    warn_work_spent(at);
    return true;
  }
  size_t bytes = 0;
  for (const Token& t : tokens) bytes += t.text.size();
  if (bytes > kMaxCallText || call_bytes_ + bytes > kMaxCallTextKept)
    return false;
  // The tokens become the text of a macro of their own, spelled with their
  // blanks, and a blank where two would lex as one: it is read as any
  // expansion is, the macros in it expanded and the bounds applying.
  auto made = std::make_unique<Macro>();
  Macro& m = *made;
  m.name = at.text;
  m.made_for_call = true;
  m.file = at.file;
  m.order = -1;
  spell_apart(tokens, m.text);
  m.space_before = at.space_before;
  m.body.text = m.text;
  m.body.line = at.line;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (!t.macro) continue;
    std::vector<Macro::CallTag>& tags = m.call_tags;
    if (!tags.empty() && tags.back().last + 1 == i && tags.back().tag == t.macro &&
        tags.back().instance == t.instance)
      ++tags.back().last;
    else
      tags.push_back({uint32_t(i), uint32_t(i), t.macro, t.instance});
  }
  call_bytes_ += m.text.size();
  call_macros_.emplace_back(std::move(made), code_lines_);
  if (call_macros_.size() == 1) free_calls_at_ = code_lines_ + LineStore::kKeptLines;
  if (expanding_) {
    // A call read from an expansion: its replacement comes before the
    // rest of that expansion.
    open_frame(expansion_, m, at.space_before);
    return true;
  }
  begin_expansion(expansion_, m, at, 0, nullptr, true, limits.per_expansion);
  // While the replacement is handed out, the rest of the line waits.
  expanding_ = true;
  inline_file_ = nullptr;
  held_end_ = line_end_;
  line_end_ = line_next_;
  return true;
}

void Preprocessor::free_call_macros() {
  // A token's text lives as long as the line it came with would.
  if (kept_lines.held()) return;
  while (!call_macros_.empty() &&
         code_lines_ - call_macros_.front().second >= LineStore::kKeptLines) {
    call_bytes_ -= call_macros_.front().first->text.size();
    call_macros_.pop_front();
  }
  free_calls_at_ = call_macros_.empty()
                       ? UINT64_MAX
                       : call_macros_.front().second + LineStore::kKeptLines;
}

void Preprocessor::predefine(const std::vector<MacroOption>& options) {
  if (options.empty()) return;
  const uint32_t file = file_index("<command line>");
  for (const MacroOption& m : options) {
    if (!m.define) undefined_by_option.insert(m.name);
    TextReader text(m.define ? "#define " + m.name + " " + m.value + "\n"
                             : "#undef " + m.name + "\n");
    SourceReader reader(text);
    LogicalLine line;
    if (!read_logical_line(reader, line)) continue;
    for (auto& w : reader.warnings) warn_at(file, w.first, std::move(w.second));
    directive(line, file);
  }
}

bool Preprocessor::next(Token& t, bool in_body) {
  in_body_ = in_body;
  // Most tokens are taken straight from the line; the rest, and the next
  // line, cost a call of their own.
  if (line_next_ != line_end_) {
    const Token& s = *line_next_;
    if (!may_name_macro(s)) {
      ++line_next_;
      t = s;
      keep_line_read();
      return true;
    }
  }
  return next_slow(t);
}

bool Preprocessor::cut_expansion() {
  if (!expanding_) return false;
  std::vector<const Macro*> open;
  for (const ExpansionFrame& f : expansion_.frames)
    if (gives_closers(*f.macro, open)) return false;
  expanding_ = false;
  line_end_ = held_end_;
  allow_inline();
  expansion_.frames.clear();
  return true;
}

bool Preprocessor::gives_closers(const Macro& m,
                                 std::vector<const Macro*>& open) {
  if (m.closers_generation == generation_) return m.closers != 0;
  // A macro met again inside itself is not expanded there: it adds
  // nothing beyond what is being looked at. A "no" found so holds only
  // for the macros open, and is not remembered.
  if (std::find(open.begin(), open.end(), &m) != open.end()) {
    cycle_met_ = true;
    return false;
  }
  const bool cycle_before = cycle_met_;
  cycle_met_ = false;
  bool gives = m.text.find_first_of("];{}") != std::string::npos;
  open.push_back(&m);
  Lexer lexer;
  start_lexer(lexer, m.body);
  for (Token t; !gives && lex_token(lexer, t);) {
    if (t.kind != TokenKind::kIdent) continue;
    const Macro* inner = macro_named(t.text);
    gives = inner && !inner->function_like && gives_closers(*inner, open);
  }
  open.pop_back();
  if (gives || !cycle_met_) {
    m.closers = gives ? 1 : 0;
    m.closers_generation = generation_;
  }
  cycle_met_ = cycle_met_ || cycle_before;
  return gives;
}

bool Preprocessor::begins_expansion(const Token& t) {
  if (t.kind != TokenKind::kIdent || !may_name_macro(t)) return false;
  const Macro* m = macro_named(t.text);
  if (!m || m->function_like) return false;
  begin_expansion(expansion_, *m, t, next_instance++, m, true, limits.per_expansion);
  // While the expansion is handed out, the rest of the line waits.
  expanding_ = true;
  inline_file_ = nullptr;
  held_end_ = line_end_;
  line_end_ = line_next_;
  return true;
}

bool Preprocessor::next_slow(Token& t) {
  for (;;) {
    if (expanding_) {
      if (expansion_next(expansion_, t)) {
        t.pack = pack_in_force();
        keep_line_read();
        return true;
      }
      // The rest of the line comes after the expansion.
      expanding_ = false;
      line_end_ = held_end_;
      allow_inline();
      if (expansion_.cut && expansion_.budget == 0)
        warn_at(expansion_.site,
                "expansion of macro '" + expansion_.expanded->name + "' is too large; cut",
                WarningKind::kLayoutLost);
    }
    if (line_next_ != line_end_) {
      const Token& s = *line_next_++;
      if (begins_expansion(s)) continue;
      t = s;
      keep_line_read();
      return true;
    }
    if (!line_lexed_ && lex_more()) continue;
    if (!next_line()) return false;
  }
}

[[gnu::always_inline]] inline void Preprocessor::keep_code_line(OpenFile& f) {
  // A line in its chunk is kept once a token of it is handed out: one
  // whose names all expand to nothing is viewed by none, and never pushes
  // out a line that tokens still view. A copied line is kept at once, for
  // its tokens to view the copy.
  if (f.line.in_chunk) {
    unkept_line_ = &f.line;
  } else {
    kept_lines.keep(f.line);
  }
  count_code_line(f.line);
}

bool Preprocessor::next_line() {
  // The line read last is done with: kept if it gave a token.
  unkept_line_ = nullptr;
  plain_file_ = inline_file_ = nullptr;
  start_lexer(line_lexer_, no_line_);
  line_next_ = line_end_ = nullptr;
  for (;;) {
    if (files.empty()) return false;
    OpenFile& f = *files.back();
    // A directive on a plain line, as most are, is lexed as it is read:
    // told first, since the lexer of plain lines would turn it away only
    // after a call.
    Token* const into = lexing_room();
    const size_t lexed =
        lex_directive_line(*f.reader, f.line, f.file, into, kLexedAtOnce);
    if (lexed != kNotPlain) {
      if (f.file == 0) lines_read = f.reader->line_no;
      directive(f.line, f.file, into, lexed);
      continue;
    }
    // So is a plain line of code, in one pass.
    const size_t plain = active() ? lex_plain_line(*f.reader, f.line, f.file,
                                                   pack_in_force(), into, kLexedAtOnce)
                                  : kNotPlain;
    if (plain != kNotPlain) {
      // Active code, no directive, no warning of the reader's: its tokens
      // are handed out as views into the line, which is kept.
      if (f.file == 0) lines_read = f.reader->line_no;
      if (plain == 0) continue;
      keep_code_line(f);
      line_lexed_ = true;
      lexed_next_ = into + plain;
      lexed_begin_ = line_next_ = into;
      line_end_ = into + plain;
      set_plain_file(f);
      return true;
    }
    const bool got = read_logical_line(*f.reader, f.line);
    for (auto& w : f.reader->warnings) warn_at(f.file, w.first, std::move(w.second));
    f.reader->warnings.clear();
    if (f.file == 0) lines_read = f.reader->line_no;
    if (!got) {
      if (conds.size() > f.cond_base) {
        // Reported at the end of the file, where the #endif is missing.
        const CondGroup& g = conds[f.cond_base];
        const size_t open = conds.size() - f.cond_base;
        const std::string where = " of line " + std::to_string(g.line);
        warn_at(f.file, f.reader->line_no,
                open == 1 ? "'" + g.condition + "'" + where +
                                " not closed by #endif"
                          : std::to_string(open) +
                                " conditional groups not closed by #endif, the "
                                "first '" + g.condition + "'" + where);
        conds.resize(f.cond_base);
      }
      if (f.file != 0 && files.size() > 1) check_include_end(f);
      files.pop_back();
      continue;
    }
    // A line of blanks is skipped; one whose first token is '#' (not
    // '##') is a directive.
    const std::string_view text = f.line.text;
    size_t first = 0;
    while (is_blank(text.data()[first])) ++first;  // stops at the end mark
    if (first == text.size()) continue;
    if (text[first] == '#' && (first + 1 == text.size() || text[first + 1] != '#')) {
      // In a group left out only the directives of groups matter.
      if (active() || names_group_directive(text.substr(first + 1)))
        directive(f.line, f.file);
      continue;
    }
    if (!active()) {
      if (left_out_code) left_out_code(f.line);
      continue;
    }
    // Its tokens are handed out as views into the line: it is kept.
    keep_code_line(f);
    start_lexer(line_lexer_, f.line);
    line_file_ = f.file;
    line_pack_ = pack_in_force();
    line_lexed_ = false;
    if (lex_more()) {
      set_plain_file(f);
      return true;
    }
  }
}


bool Preprocessor::lex_more() {
  Token* const into = lexing_room();
  const size_t n =
      lex_tokens(line_lexer_, line_file_, line_pack_, into, kLexedAtOnce);
  // Fewer than asked for: the line is lexed to its end.
  line_lexed_ = n < kLexedAtOnce;
  allow_inline();
  if (n == 0) {
    line_next_ = line_end_;
    return false;
  }
  lexed_next_ = into + n;
  lexed_begin_ = line_next_ = into;
  line_end_ = into + n;
  return true;
}

bool Preprocessor::next_run_slow(const Token*& begin, const Token*& end) {
  for (;;) {
    if (expanding_) return false;
    if (line_next_ != line_end_) {
      const Token* const p = first_macro_name(line_next_, line_end_);
      if (p == line_next_) return false;
      begin = line_next_;
      end = line_next_ = p;
      keep_line_read();
      pin_run();
      return true;
    }
    if (!line_lexed_ && lex_more()) continue;
    if (!next_line()) return false;
  }
}

void Preprocessor::unread_run(const Token* from) {
  if (from >= lexed_begin_ && from < line_next_)
    line_next_ = from;
}

void Preprocessor::warn_left_out(CondGroup& g, const Token& at) {
  if (!in_body_ || g.undefined_name.empty() || g.warned) return;
  g.warned = true;
  using namespace std::string_view_literals;  // spelled with no strlen
  const std::string_view name = g.undefined_name;
  const std::string_view tail[] = {
      " left out because the header never defines "sv, name,
      "; if the C side is compiled with -D"sv, name, ", give tovimar -D"sv, name,
      " too, or the record does not match"sv};
  // Cited at the directive that leaves the group out; made in a text
  // reused from warning to warning.
  std::string& text = left_out_text_;
  if (at.line == g.line) {
    const std::string_view head[] = {"group of '"sv, g.condition, "'"sv};
    assign_pieces(text, head, tail);
  } else {
    char digits[24];
    const std::string_view line(
        digits, size_t(std::to_chars(digits, digits + sizeof digits, g.line).ptr - digits));
    const std::string_view head[] = {"group after '#"sv, at.text,  "' of '"sv,
                                     g.condition,       "' (line "sv, line,
                                     ")"sv};
    assign_pieces(text, head, tail);
  }
  // Of the code read: held with a record read at file scope, for where
  // the unit uses it.
  diagnostics_->add(at.file, at.line, text, WarningKind::kNote, Concern::kCode);
}

bool Preprocessor::evaluate(const std::vector<Token>& tokens,
                            std::string& undefined_name) {
  auto note_undefined = [&](std::string_view name) {
    if (undefined_name.empty() && never_decided(name))
      undefined_name = name;
  };
  if (const int plain = plain_condition(tokens, undefined_name); plain >= 0)
    return plain != 0;
  std::vector<Token>& expanded = condition_tokens_;
  expanded.clear();
  for (size_t i = kOperands; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (is(t, "defined")) {
      size_t j = i + 1;
      const bool paren = j < tokens.size() && is(tokens[j], "(");
      if (paren) ++j;
      if (j >= tokens.size() || tokens[j].kind != TokenKind::kIdent ||
          (paren && (j + 1 >= tokens.size() || !is(tokens[j + 1], ")")))) {
        warn_at(t, "'" + directive_text(tokens) +
                       "': 'defined' needs a macro name; group left out");
        return false;
      }
      const bool defined = macro_named(tokens[j].text) != nullptr;
      if (!defined) note_undefined(tokens[j].text);
      expanded.push_back(number_token(t, defined));
      i = paren ? j + 1 : j;
      continue;
    }
    const Macro* m = t.kind == TokenKind::kIdent ? macro_named(t.text) : nullptr;
    if (m && !m->function_like) {
      Expansion& ex = condition_expansion_;
      begin_expansion(ex, *m, t, 0, nullptr, false, limits.per_expansion);
      drain(ex, expanded);
      if (ex.cut) {
        // Its value is not known: the group is left out, and what it
        // holds may be missing from the record.
        warn_at(tokens[0], "'" + directive_text(tokens) +
                               "': group left out: macro '" + m->name +
                               "' too large to evaluate, its expansion cut",
                WarningKind::kLayoutLost);
        return false;
      }
      continue;
    }
    expanded.push_back(t);
  }
  // Names left over after expansion are 0.
  for (Token& t : expanded)
    if (t.kind == TokenKind::kIdent) {
      if (!macro_named(t.text)) note_undefined(t.text);
      t = number_token(t, false);
    }
  Expr& expr = condition_;
  std::string error;
  if (!parse_expression(expanded, expr, error, nullptr,
                        IntModel::kPreprocessor)) {
    warn_at(tokens[0], "'" + directive_text(tokens) + "': " + error +
                           "; group left out");
    return false;
  }
  return expr.nodes[size_t(expr.root)].value.value != 0;
}

bool Preprocessor::plain_operand(const Token& t, PlainOperand& out) const {
  out = PlainOperand();
  if (t.kind == TokenKind::kNumber) return certain_decimal(t.text, out.value);
  // defined and sizeof are operators, left to the evaluator.
  if (t.kind != TokenKind::kIdent || t.word == Word::kSizeof ||
      t.text == "defined")
    return false;
  const Macro* m = macro_named(t.text);
  if (!m) {
    // A name that names no macro is 0.
    out.undefined = &t;
    return true;
  }
  out.expansions = 1;
  return !m->function_like && certain_decimal(m->text, out.value);
}

int Preprocessor::plain_condition(const std::vector<Token>& tokens,
                                  std::string& undefined_name) {
  const size_t n = tokens.size() - kOperands;
  if (n != 1 && n != 3) return -1;
  PlainOperand a, b;
  if (!plain_operand(tokens[kOperands], a)) return -1;
  bool value = a.value != 0;
  if (n == 3) {
    bool known = false;
    if (!plain_operand(tokens[kOperands + 2], b)) return -1;
    value = compares(a.value, tokens[kOperands + 1], b.value, known);
    if (!known) return -1;
  }
  // Each macro named gives one token, counted as every token an expansion
  // gives is; unless the run's bound on them is near, when the general
  // way must tell of it.
  const int expansions = a.expansions + b.expansions;
  if (expansions > 0 &&
      (limits.per_expansion < 2 || work_done_ + uint64_t(expansions) >= work_bound_))
    return -1;
  work_done_ += uint64_t(expansions);
  for (const PlainOperand* o : {&a, &b})
    if (o->undefined && undefined_name.empty() && never_decided(o->undefined->text))
      undefined_name = o->undefined->text;
  return value ? 1 : 0;
}

void Preprocessor::group_condition(const std::vector<Token>& tokens,
                                   std::string& condition) {
  // Most conditions are written as they are spelled, tokens apart by one
  // blank or none, short of the quote's bound: copied whole, in the
  // string's own room when they are short.
  if (tokens.size() > 1) {
    const char* const begin = tokens[1].text.data();
    const Token& last = tokens.back();
    const size_t size = size_t(last.text.data() + last.text.size() - begin);
    bool as_spelled = size < kQuotedBytes;
    for (size_t i = 2; as_spelled && i < tokens.size(); ++i) {
      const char* const after = tokens[i - 1].text.data() + tokens[i - 1].text.size();
      const char* const at = tokens[i].text.data();
      as_spelled = tokens[i].space_before ? at == after + 1 && *after == ' '
                                          : at == after;
    }
    if (as_spelled) {
      if (size + 1 > condition.capacity()) take_spare_condition(condition);
      // The '#' right before the name, as nearly always: copied with it.
      const char* const hash = tokens[0].text.data();
      if (hash + 1 == begin) {
        // Appended to the string cleared: an assign would first see
        // whether the text overlaps the string's own.
        condition.clear();
        condition.append(hash, size + 1);
        return;
      }
      char spelled[kQuotedBytes];
      spelled[0] = '#';
      std::memcpy(spelled + 1, begin, size);
      condition.assign(spelled, size + 1);
      return;
    }
  }
  take_spare_condition(condition);
  condition.clear();
  append_directive_text(condition, tokens);
}

void Preprocessor::take_spare_condition(std::string& condition) {
  if (spare_conditions_.empty()) return;
  condition.swap(spare_conditions_.back());
  spare_conditions_.pop_back();
}

void Preprocessor::do_if(DirectiveName name, std::vector<Token>& tokens) {
  const size_t op = kOperands;
  // Made in place: the group is pushed before its value is known.
  CondGroup& g = conds.emplace_back();
  g.line = tokens[0].line;
  group_condition(tokens, g.condition);
  bool value = false;
  if (name == DirectiveName::kIf) {
    value = evaluate(tokens, g.undefined_name);
  } else if (op < tokens.size() && tokens[op].kind == TokenKind::kIdent) {
    const std::string_view macro = tokens[op].text;
    const bool defined = macro_named(macro) != nullptr;
    if (!defined && never_decided(macro)) g.undefined_name = macro;
    value = name == DirectiveName::kIfdef ? defined : !defined;
  } else {
    warn_at(tokens[0], "'" + g.condition + "' needs a macro name; group left out");
  }
  g.active = g.taken = value;
  if (!value) warn_left_out(g, tokens[0]);
}

void Preprocessor::lex_directive(std::vector<Token>& tokens, size_t most) {
  // A directive read from a plain line has every token lexed.
  if (directive_lexer_.pos == directive_lexer_.line->text.size()) return;
  for (Token t; tokens.size() < most && lex_token(directive_lexer_, t);) {
    t.file = directive_file_;
    t.pack = 0;
    tokens.push_back(t);
  }
}

void Preprocessor::directive(const LogicalLine& line, uint32_t file) {
  start_lexer(directive_lexer_, line);
  directive_file_ = file;
  std::vector<Token>& tokens = directive_tokens_;
  tokens.clear();
  // '#' and its name: the rest is lexed only where the directive needs it.
  lex_directive(tokens, kOperands);
  directive(tokens, tokens.size() >= kOperands && tokens[1].kind == TokenKind::kIdent
                        ? directive_named(tokens[1].text)
                        : DirectiveName::kOther);
  start_lexer(directive_lexer_, no_line_);
}

void Preprocessor::directive(const LogicalLine& line, uint32_t file,
                             const Token* lexed, size_t n) {
  directive_file_ = file;
  std::vector<Token>& tokens = directive_tokens_;
  // A directive that reads what follows its name with the lexer is given
  // '#' and the name, the lexer after them; any other, every token, as
  // it would lex them all: the line has fewer than kQuotedTokens.
  static_assert(kLexedAtOnce < kQuotedTokens, "a plain directive is lexed whole");
  const DirectiveName name = n >= kOperands && lexed[1].kind == TokenKind::kIdent
                                 ? directive_named(lexed[1].text)
                                 : DirectiveName::kOther;
  if (name == DirectiveName::kElse || name == DirectiveName::kEndif) {
    // What follows the name does not matter: its tokens are not copied.
    else_or_endif(name, lexed, files.empty() ? 0 : files.back()->cond_base);
    return;
  }
  const size_t given = n > kOperands && (name == DirectiveName::kDefine ||
                                         name == DirectiveName::kError ||
                                         name == DirectiveName::kWarning)
                           ? kOperands
                           : n;
  tokens.assign(lexed, lexed + given);
  start_lexer(directive_lexer_, line);
  directive_lexer_.pos =
      given == n ? line.text.size()
                 : size_t(lexed[given - 1].text.data() - line.text.data()) +
                       lexed[given - 1].text.size();
  directive(tokens, name);
  start_lexer(directive_lexer_, no_line_);
}

void Preprocessor::directive(std::vector<Token>& tokens, DirectiveName name) {
  if (tokens.size() < 2 || tokens[1].kind != TokenKind::kIdent) {
    lex_directive(tokens, kQuotedTokens);
    // "#" alone, or a line marker such as "# 12 "file"": nothing to do.
    if (tokens.size() >= 2 && active() && tokens[1].kind != TokenKind::kNumber)
      warn_at(tokens[0], "unknown directive '" + directive_text(tokens) +
                             "' ignored");
    return;
  }
  const std::string_view kind = tokens[1].text;
  const size_t base = files.empty() ? 0 : files.back()->cond_base;
  switch (name) {
    case DirectiveName::kIf:
    case DirectiveName::kIfdef:
    case DirectiveName::kIfndef:
      lex_directive(tokens, name == DirectiveName::kIf && active()
                                ? std::string::npos
                                : kQuotedTokens);
      if (!active()) {
        CondGroup& g = conds.emplace_back();
        g.parent_active = false;
        g.taken = true;
        g.line = tokens[0].line;
        group_condition(tokens, g.condition);
        return;
      }
      do_if(name, tokens);
      return;
    case DirectiveName::kElif:
    case DirectiveName::kElse:
    case DirectiveName::kEndif:
      next_branch(name, tokens, base);
      return;
    default:
      break;
  }
  if (!active()) return;
  switch (name) {
    case DirectiveName::kDefine:
      define(tokens);
      return;
    case DirectiveName::kUndef:
      lex_directive(tokens, kOperands + 1);
      if (tokens.size() > kOperands) drop_macro(tokens[kOperands].text);
      return;
    case DirectiveName::kInclude:
      lex_directive(tokens, kQuotedTokens);
      do_include(tokens);
      return;
    case DirectiveName::kPragma: {
      lex_directive(tokens);
      const int before = pack_;
      do_pragma(tokens);
      if (pack_ != before) {
        pack_settings.push_back({pack_, directive_text(tokens)});
        pack_in_force_ = uint32_t(pack_settings.size() - 1);
      }
      return;
    }
    case DirectiveName::kError:
    case DirectiveName::kWarning:
      do_message(tokens);
      return;
    case DirectiveName::kLine:
      return;
    default:
      warn_at(tokens[0], "unknown directive '#" + std::string(kind) + "' ignored");
  }
}

void Preprocessor::next_branch(DirectiveName name, std::vector<Token>& tokens,
                               size_t base) {
  if (name != DirectiveName::kElif) {
    else_or_endif(name, tokens.data(), base);
    return;
  }
  if (conds.size() <= base) {
    warn_at(tokens[0], "#elif without #if; ignored");
    return;
  }
  CondGroup& g = conds.back();
  // An #elif's condition is lexed whole only where it is evaluated.
  const bool evaluated = !g.seen_else && g.parent_active && !g.taken;
  lex_directive(tokens, evaluated ? std::string::npos : kQuotedTokens);
  if (g.seen_else) {
    warn_at(tokens[0], "#elif after #else; group left out");
    g.active = false;
    return;
  }
  if (!g.parent_active) return;
  if (g.taken) {
    g.active = false;
    warn_left_out(g, tokens[1]);
    return;
  }
  std::string undefined;
  const bool value = evaluate(tokens, undefined);
  if (g.undefined_name.empty()) g.undefined_name = undefined;
  g.active = g.taken = value;
  if (!value) warn_left_out(g, tokens[1]);
}

void Preprocessor::else_or_endif(DirectiveName name, const Token* head,
                                 size_t base) {
  const std::string_view kind = head[1].text;
  if (conds.size() <= base) {
    warn_at(head[0], "#" + std::string(kind) + " without #if; ignored");
    return;
  }
  CondGroup& g = conds.back();
  if (name == DirectiveName::kEndif) {
    // A condition's buffer is lent to a later one, unless it is the
    // string's own room.
    if (g.condition.capacity() > std::string().capacity())
      spare_conditions_.push_back(std::move(g.condition));
    conds.pop_back();
    return;
  }
  if (g.seen_else) {
    warn_at(head[0], "#" + std::string(kind) + " after #else; group left out");
    g.active = false;
    return;
  }
  g.seen_else = true;
  if (!g.parent_active) return;
  if (g.taken) {
    g.active = false;
    warn_left_out(g, head[1]);
    return;
  }
  g.active = g.taken = true;
}

void Preprocessor::do_message(const std::vector<Token>& tokens) {
  // Spelled as the tokens are lexed: a long line is never held as tokens.
  std::string text = "#" + std::string(tokens[1].text) + " ";
  bool first = true;
  for (Token t; lex_token(directive_lexer_, t); first = false) {
    if (!first && t.space_before) text += ' ';
    text += t.text;
  }
  warn_at(tokens[0], std::move(text));
}

void Preprocessor::define(std::vector<Token>& tokens) {
  lex_directive(tokens, kOperands + 2);
  if (tokens.size() < 3 || tokens[2].kind != TokenKind::kIdent) {
    warn_at(tokens[0], "#define without a macro name; ignored");
    return;
  }
  // Made in place, where it stays: its expansions view its own copy of
  // the replacement text, which is lexed again each time.
  auto made = std::make_unique<Macro>();
  Macro& m = *made;
  m.name = tokens[2].text;
  m.order = defines_seen++;
  m.file = directive_file_;
  // Tokens are lexed one by one: the parameters, then the replacement,
  // whose first token and last token's end bound its text.
  Token first;
  bool has_body = tokens.size() > 3;
  if (has_body) first = tokens[3];
  if (has_body && is(first, "(") && !first.space_before) {
    m.function_like = true;
    Token t;
    while ((has_body = lex_token(directive_lexer_, t)) && !is(t, ")")) {
      if (t.kind == TokenKind::kIdent) m.params.emplace_back(t.text);
      m.variadic = m.variadic || is(t, "...");
    }
    has_body = has_body && lex_token(directive_lexer_, first);
  }
  if (has_body) {
    const LogicalLine& line = *directive_lexer_.line;
    const size_t start = size_t(first.text.data() - line.text.data());
    size_t end = start + first.text.size();
    for (Token t; lex_token(directive_lexer_, t);)
      end = size_t(t.text.data() - line.text.data()) + t.text.size();
    m.text.assign(line.text.data() + start, end - start);
    m.space_before = first.space_before;
    m.body.line = line_at(line, start);
    for (const LineBreak& b : line.breaks)
      if (b.offset > start) m.body.breaks.push_back({b.offset - start, b.line});
  }
  m.body.text = m.text;
  ever_defined.insert(m.name);
  first_bytes[static_cast<unsigned char>(m.name[0])] = true;
  check_redefinition(m);
  drop_macro(m.name);
  const std::string_view key = m.name;
  macros.emplace(key, std::move(made));
}

void Preprocessor::check_redefinition(const Macro& m) {
  if (size_t(m.order) < command_line_definitions_) return;
  const Macro* old = macro_named(m.name);
  if (!old || size_t(old->order) >= command_line_definitions_ ||
      same_replacement(*old, m))
    return;
  // The directive lexed again, as far as a warning quotes it.
  std::vector<Token> tokens;
  Lexer lexer;
  start_lexer(lexer, *directive_lexer_.line);
  for (Token t; tokens.size() < kQuotedTokens && lex_token(lexer, t);) {
    t.file = directive_file_;
    tokens.push_back(t);
  }
  // The option as given, cut as the directive is: a warning is one line.
  constexpr size_t kShown = 80;
  std::string option = "-D" + m.name + (old->function_like ? "(...)" : "") +
                       "=" + old->text;
  if (option.size() > kShown) option = option.substr(0, kShown) + "...";
  warn_at(tokens[0], "macro " + quoted(m.name) + " redefined: the header's '" +
                         directive_text(tokens) + "' replaces " + option +
                         " of the command line, as the C compiler's does");
}

void Preprocessor::drop_macro(std::string_view name) {
  ++generation_;  // what an expansion can give may change
  auto it = macros.find(name);
  if (it == macros.end()) return;
  std::unique_ptr<Macro> m = std::move(it->second);
  macros.erase(it);
  if (m->handed_out) kept_macros.push_back(std::move(m));
}

void Preprocessor::do_include(std::vector<Token>& tokens) {
  const size_t op = kOperands;
  if (op < tokens.size() && is(tokens[op], "<")) return;  // a system header
  if (op >= tokens.size() || tokens[op].kind != TokenKind::kString ||
      tokens[op].text.size() < 2 || tokens[op].text.back() != '"') {
    warn_at(tokens[0], "'" + directive_text(tokens) +
                           "' names no \"file\"; not read");
    return;
  }
  include_file(tokens[0],
               std::string(tokens[op].text.substr(1, tokens[op].text.size() - 2)));
}

void Preprocessor::include_file(const Token& at, const std::string& name) {
  if (files.size() > kMaxIncludeDepth) {
    // Once: a file that includes itself reaches the depth many times.
    if (include_depth_warned) return;
    include_depth_warned = true;
    warn_at(at, "#include nested more than " +
                  std::to_string(kMaxIncludeDepth) + " deep; " +
                  quoted(name) + " not read");
    return;
  }
  if (!opener) {
    warn_at(at, "cannot read included file " + quoted(name) +
                  "; its macros and types are unknown");
    return;
  }
  if (includes_opened >= kMaxIncludes) {
    warn_include_limit(at, include_count_warned, true, quoted(name));
    return;
  }
  if (include_bytes_left == 0) {
    warn_include_limit(at, include_bytes_warned, false, quoted(name));
    return;
  }
  ++includes_opened;
  IncludeFile inc = opener(name);
  if (!inc.stream) {
    warn_at(at, "cannot read included file " + quoted(name) + ": " +
                  inc.error + "; its macros and types are unknown");
    return;
  }
  if (once_files.count(inc.identity)) return;
  auto f = std::make_unique<OpenFile>();
  f->owned = std::make_unique<CappedReader>(std::move(inc.stream),
                                            include_bytes_left);
  f->reader = std::make_unique<SourceReader>(*f->owned, kept_lines.chunks());
  f->file = file_index(name);
  f->cond_base = conds.size();
  f->identity = inc.identity;
  f->read_error = std::move(inc.read_error);
  files.push_back(std::move(f));
}

void Preprocessor::check_include_end(const OpenFile& f) {
  // Cited at the #include, the line its includer read last.
  const OpenFile& includer = *files[files.size() - 2];
  Token at;
  at.file = includer.file;
  at.line = includer.reader->line_no;
  const std::string name = quoted(file_names[f.file]);
  const std::string error = f.read_error ? f.read_error() : std::string();
  if (!error.empty()) {
    warn_at(at, "cannot read included file " + name + ": " + error +
                    "; its macros and types are unknown");
  } else if (include_bytes_left == 0) {
    warn_include_limit(at, include_bytes_warned, false, "the rest of " + name);
  }
}

void Preprocessor::warn_include_limit(const Token& at, bool& warned,
                                      bool count, const std::string& what) {
  if (warned) return;
  warned = true;
  const std::string limit =
      count ? "more than " + std::to_string(kMaxIncludes) + " files included"
            : "included files hold more than " +
                  std::to_string(kMaxIncludedBytes >> 20) + " MiB";
  warn_at(at, limit + ": " + what +
                  " and every later #include not read; their macros and types "
                  "are unknown");
}

void Preprocessor::do_pragma(std::vector<Token>& tokens) {
  const size_t op = kOperands;
  if (op >= tokens.size()) return;
  if (is(tokens[op], "once")) {
    if (!files.empty()) once_files.insert(files.back()->identity);
    return;
  }
  if (is(tokens[op], "option")) {
    do_option(tokens);
    return;
  }
  if (!is(tokens[op], "pack")) return;  // other pragmas do not matter here
  size_t i = op + 1;
  if (i >= tokens.size() || !is(tokens[i], "(")) {
    warn_at(tokens[0], "'" + directive_text(tokens) + "' not understood; ignored");
    return;
  }
  std::vector<std::vector<const Token*>> args(1);
  for (++i; i < tokens.size() && !is(tokens[i], ")"); ++i) {
    if (is(tokens[i], ","))
      args.emplace_back();
    else
      args.back().push_back(&tokens[i]);
  }
  do_pack(tokens, args);
}

namespace {

// The word an argument of #pragma pack is, or "" when it is none.
std::string_view word_of(const std::vector<const Token*>& arg) {
  return arg.size() == 1 && arg[0]->kind == TokenKind::kIdent ? arg[0]->text
                                                               : std::string_view();
}

bool is_number(const std::vector<const Token*>& arg) {
  return arg.size() == 1 && arg[0]->kind == TokenKind::kNumber;
}

}  // namespace

// pack = "pack" "(" ( n? | ("push" | "pop") ("," ident)? ("," n)? | "show" ) ")"
// (as Microsoft C, Watcom and Borland take it; Watcom's own headers spell
// push and pop "__push" and "__pop")
void Preprocessor::do_pack(const std::vector<Token>& tokens,
                           const std::vector<std::vector<const Token*>>& args) {
  const auto not_understood = [&] {
    warn_at(tokens[0], "'" + directive_text(tokens) + "' not understood; ignored");
  };
  if (args.size() == 1 && args[0].empty()) {
    pack_ = default_pack_;  // pack(): back to the compiler's setting
    return;
  }
  if (args.size() == 1 && is_number(args[0])) {
    set_pack(tokens, *args[0][0]);
    return;
  }
  const std::string_view verb = word_of(args[0]);
  if (args.size() == 1 && verb == "show") return;  // a message only
  const bool push = verb == "push" || verb == "__push";
  if (!push && verb != "pop" && verb != "__pop") return not_understood();
  // Then a name, a number, or a name and a number.
  std::string_view label;
  const std::vector<const Token*>* number = nullptr;
  size_t a = 1;
  if (a < args.size() && !word_of(args[a]).empty()) label = word_of(args[a++]);
  if (a < args.size() && is_number(args[a])) number = &args[a++];
  if (a != args.size()) return not_understood();
  if (push)
    pack_stack.push_back({pack_, std::string(label)});
  else
    pop_pack(tokens, label);
  if (number) set_pack(tokens, *(*number)[0]);
}

void Preprocessor::set_pack(const std::vector<Token>& tokens, const Token& t) {
  uint64_t n = 0;
  if (t.kind != TokenKind::kNumber || !parse_integer_literal(t.text, n)) {
    warn_at(tokens[0], "'" + directive_text(tokens) + "' not understood; ignored");
    return;
  }
  if (n == 1 || n == 2) {
    pack_ = int(n);
    return;
  }
  warn_at(tokens[0], "'" + directive_text(tokens) +
                         "': no type of the 16-bit model aligns beyond 2 "
                         "bytes; taken as pack(2)");
  pack_ = 2;
}

void Preprocessor::pop_pack(const std::vector<Token>& tokens,
                            std::string_view label) {
  if (pack_stack.empty()) {
    warn_at(tokens[0], "'" + directive_text(tokens) + "' without a push; ignored");
    return;
  }
  size_t keep = pack_stack.size() - 1;
  if (!label.empty()) {
    // Back to the push of that name, the pushes after it dropped; a name
    // never pushed pops nothing, as the compilers do.
    while (keep > 0 && pack_stack[keep].label != label) --keep;
    if (pack_stack[keep].label != label) {
      warn_at(tokens[0], "'" + directive_text(tokens) + "': no push named " +
                             quoted(label) + "; ignored");
      return;
    }
  }
  pack_ = pack_stack[keep].pack;
  pack_stack.resize(keep);
}

void Preprocessor::do_option(std::vector<Token>& tokens) {
  // The options are words such as -a, -a- or -a2, cut into tokens: a word
  // ends where white space stands.
  std::vector<std::string> words;
  for (size_t i = kOperands + 1; i < tokens.size(); ++i) {
    if (words.empty() || tokens[i].space_before) words.emplace_back();
    words.back() += tokens[i].text;
  }
  const std::string text = directive_text(tokens);
  for (const std::string& w : words) {
    if (w == "push") {
      option_stack.push_back(pack_);
    } else if (w == "pop" || w == "-a.") {
      // Back to the alignment before the option; the compiler's own,
      // as the command line sets it, when no option set it.
      pack_ = option_stack.empty() ? default_pack_ : option_stack.back();
      if (!option_stack.empty()) option_stack.pop_back();
    } else if (w == "-a" || w == "-a-" || w == "-a1" || w == "-a2") {
      option_stack.push_back(pack_);
      pack_ = w == "-a" || w == "-a2" ? 2 : 1;
    } else if (w.size() > 2 && w.compare(0, 2, "-a") == 0) {
      option_stack.push_back(pack_);
      warn_at(tokens[0], "'" + text + "': no type of the 16-bit model aligns "
                         "beyond 2 bytes; taken as -a2");
      pack_ = 2;
    }
  }
}

IncludeOpener includes_from_memory(
    const std::map<std::string, std::string>& includes) {
  return [&includes](const std::string& name) {
    IncludeFile f;
    const auto it = includes.find(name);
    if (it == includes.end()) {
      f.error = "No such file or directory";
      return f;
    }
    f.stream = std::make_unique<TextReader>(it->second);
    f.identity = name;
    return f;
  };
}
