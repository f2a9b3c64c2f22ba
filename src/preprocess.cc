// Copyright 2026 The tovimar Authors.

#include "preprocess.h"

#include <algorithm>
#include <sstream>

#include "char_class.h"
#include "expr.h"

namespace {

constexpr size_t kMaxIncludeDepth = 16;
// A header that includes itself several times opens files by the power of
// the depth; these bound the run however the includes are arranged.
constexpr size_t kMaxIncludes = 10000;
constexpr uint64_t kMaxIncludedBytes = uint64_t(64) << 20;
constexpr int kMaxMacroDepth = 200;
constexpr size_t kMaxExpansion = 1 << 20;
// A directive's tokens are '#', its name, then what it works on.
constexpr size_t kOperands = 2;

// Appends the directive as written, for warnings: "#ifdef ISDN".
void append_directive_text(std::string& s, const std::vector<Token>& tokens) {
  s += '#';
  if (tokens.size() > 1)
    append_spelled(s, &tokens[1], tokens.data() + tokens.size(), 80);
}

// The directive as written.
std::string directive_text(const std::vector<Token>& tokens) {
  std::string s;
  append_directive_text(s, tokens);
  return s;
}

// Owns an included file's stream buffer and reads it up to the point where
// all includes together have given kMaxIncludedBytes: a huge include must
// not fill memory or time.
class CappedReadBuf : public std::streambuf {
 public:
  CappedReadBuf(std::unique_ptr<std::streambuf> in, uint64_t& left)
      : in_(std::move(in)), left_(left) {}

 protected:
  std::streamsize xsgetn(char* s, std::streamsize n) override {
    std::streamsize done = 0;
    if (gptr() < egptr() && n > 0) {
      *s = *gptr();
      gbump(1);
      done = 1;
    }
    if (left_ == 0 || done == n) return done;
    const std::streamsize ask =
        std::streamsize(std::min<uint64_t>(uint64_t(n - done), left_));
    const std::streamsize got = in_->sgetn(s + done, ask);
    if (got > 0) left_ -= uint64_t(got);
    return done + (got > 0 ? got : 0);
  }
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (xsgetn(&byte_, 1) != 1) return traits_type::eof();
    setg(&byte_, &byte_, &byte_ + 1);
    return traits_type::to_int_type(byte_);
  }

 private:
  std::unique_ptr<std::streambuf> in_;
  uint64_t& left_;
  char byte_ = 0;
};

Token number_token(const Token& at, bool value) {
  Token t = at;
  t.kind = TokenKind::kNumber;
  t.text = value ? "1" : "0";
  t.macro = nullptr;
  t.instance = 0;
  return t;
}

}  // namespace

Preprocessor::Preprocessor(std::streambuf& header, IncludeOpener open,
                           WarningSink sink)
    : opener(std::move(open)),
      warn(std::move(sink)),
      include_bytes_left(kMaxIncludedBytes) {
  auto f = std::make_unique<OpenFile>();
  f->reader = std::make_unique<SourceReader>(header, kept_lines.chunks());
  f->identity = "cfgdef.h";
  files.push_back(std::move(f));
  file_names.push_back("");
  pack_settings.emplace_back();
}

void Preprocessor::warn_at(uint32_t file, long line, std::string text) {
  if (!warn) return;
  // Text quoted from the header never carries control bytes out.
  bool plain = true;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    plain = plain && u >= 0x20 && u != 0x7f;
  }
  if (plain) {
    warn(Warning{line, std::move(text), file_names[file]});
    return;
  }
  std::string shown;
  append_escaped(shown, text, true);
  warn(Warning{line, std::move(shown), file_names[file]});
}

void Preprocessor::warn_at(const Token& token, std::string text) {
  warn_at(token.file, token.line, std::move(text));
}

const Macro* Preprocessor::find(std::string_view name) const {
  // Most identifiers are no macro: most are turned away without a hash.
  if (name.empty() || !first_bytes[static_cast<unsigned char>(name[0])])
    return nullptr;
  auto it = macros.find(name);
  return it == macros.end() ? nullptr : it->second;
}

uint32_t Preprocessor::file_index(const std::string& name) {
  for (size_t i = 0; i < file_names.size(); ++i)
    if (file_names[i] == name) return uint32_t(i);
  file_names.push_back(name);
  return uint32_t(file_names.size() - 1);
}

void Preprocessor::expand(const Macro& m, std::vector<const Macro*>& active,
                          const Token& at, uint32_t instance, const Macro* tag,
                          std::vector<Token>& out, int depth, size_t& budget) {
  if (depth > kMaxMacroDepth) {
    warn_at(at, "macro '" + m.name + "' nests more than " +
                    std::to_string(kMaxMacroDepth) + " deep; expansion cut");
    budget = 0;
    return;
  }
  active.push_back(&m);
  const size_t start = out.size();
  for (const Token& b : m.body) {
    if (budget == 0) break;
    if (b.kind == TokenKind::kIdent) {
      const Macro* inner = find(b.text);
      // C never expands a macro again inside its own expansion.
      if (inner && !inner->function_like &&
          std::find(active.begin(), active.end(), inner) == active.end()) {
        // The inner expansion stands where the outer one does: its tokens
        // are cited at the use, not at the #define that names it.
        Token site = b;
        site.line = at.line;
        site.file = at.file;
        expand(*inner, active, site, instance, tag, out, depth + 1, budget);
        continue;
      }
    }
    --budget;
    out.push_back(b);
    Token& t = out.back();
    t.line = at.line;
    t.file = at.file;
    t.instance = instance;
    t.macro = tag;
  }
  if (out.size() > start) out[start].space_before = at.space_before;
  active.pop_back();
}

void Preprocessor::expand_body(const Macro& m, std::vector<Token>& out) {
  std::vector<const Macro*> active{&m};
  size_t budget = kMaxExpansion;
  for (const Token& b : m.body) {
    const Macro* inner = b.kind == TokenKind::kIdent ? find(b.text) : nullptr;
    if (inner && inner != &m && !inner->function_like) {
      const size_t before = out.size();
      expand(*inner, active, b, next_instance++, inner, out, 1, budget);
      if (out.size() > before) out[before].space_before = b.space_before;
      continue;
    }
    if (budget == 0) break;
    --budget;
    out.push_back(b);
    out.back().instance = 0;
    out.back().macro = nullptr;
  }
}

void Preprocessor::predefine(const std::vector<MacroOption>& options) {
  if (options.empty()) return;
  const uint32_t file = file_index("<command line>");
  for (const MacroOption& m : options) {
    if (!m.define) undefined_by_option.insert(m.name);
    std::stringbuf text(m.define ? "#define " + m.name + " " + m.value + "\n"
                                 : "#undef " + m.name + "\n");
    SourceReader reader(text);
    LogicalLine line;
    if (!read_logical_line(reader, line)) continue;
    for (auto& w : reader.warnings) warn_at(file, w.first, std::move(w.second));
    std::vector<Token> tokens;
    lex_line(line, file, 0, tokens);
    directive(tokens);
  }
}

bool Preprocessor::next(Token& t, bool in_body) {
  in_body_ = in_body;
  // Most tokens are taken straight from the line; the rest, and the next
  // line, cost a call of their own.
  if (line_next_ != line_end_) {
    const Token& s = *line_next_;
    if (s.kind != TokenKind::kIdent ||
        !first_bytes[static_cast<unsigned char>(s.text[0])]) {
      ++line_next_;
      t = s;
      return true;
    }
  }
  return next_slow(t);
}

bool Preprocessor::next_slow(Token& t) {
  for (;;) {
    if (!pending.empty()) {
      t = pending.back();
      pending.pop_back();
      t.pack = pack_in_force();
      // The rest of the line comes after the expansion.
      if (pending.empty()) line_end_ = held_end_;
      return true;
    }
    if (line_next_ != line_end_) {
      const Token& s = *line_next_++;
      if (s.kind == TokenKind::kIdent &&
          first_bytes[static_cast<unsigned char>(s.text[0])]) {
        const Macro* m = find(s.text);
        if (m && !m->function_like) {
          // `pending` is empty here: the expansion goes into it at once,
          // then is turned around to be taken from the back.
          active_macros_.clear();
          size_t budget = kMaxExpansion;
          expand(*m, active_macros_, s, next_instance++, m, pending, 0, budget);
          if (budget == 0)
            warn_at(s, "expansion of macro '" + m->name + "' is too large; cut");
          std::reverse(pending.begin(), pending.end());
          // While the expansion is handed out, the line waits.
          if (!pending.empty()) {
            held_end_ = line_end_;
            line_end_ = line_next_;
          }
          continue;
        }
      }
      t = s;
      return true;
    }
    if (!next_line()) return false;
  }
}

bool Preprocessor::next_line() {
  line_tokens_.clear();
  line_next_ = line_end_ = nullptr;
  for (;;) {
    if (files.empty()) return false;
    OpenFile& f = *files.back();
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
      directive_tokens_.clear();
      lex_line(f.line, f.file, 0, directive_tokens_);
      directive(directive_tokens_);
      continue;
    }
    if (!active()) {
      // Remember a definition of struct _cfg that the conditions left out.
      if (!saw_inactive_head &&
          f.line.text.find("_cfg") != std::string_view::npos) {
        lex_line(f.line, f.file, 0, line_tokens_);
        bool after_struct = false;
        for (const Token& t : line_tokens_) {
          if (after_struct && is(t, "_cfg")) saw_inactive_head = true;
          after_struct = is(t, "struct");
        }
        line_tokens_.clear();
      }
      continue;
    }
    // Its tokens are handed out as views into the line: it is kept.
    kept_lines.keep(f.line);
    lex_line(f.line, f.file, pack_in_force(), line_tokens_);
    line_next_ = line_tokens_.data();
    line_end_ = line_next_ + line_tokens_.size();
    return true;
  }
}

void Preprocessor::warn_left_out(CondGroup& g, const Token& at) {
  if (!in_body_ || g.undefined_name.empty() || g.warned) return;
  g.warned = true;
  // Cited at the directive that leaves the group out.
  const std::string which =
      at.line == g.line ? "group of '" + g.condition + "'"
                        : "group after '#" + std::string(at.text) + "' of '" +
                              g.condition + "' (line " + std::to_string(g.line) + ")";
  warn_at(at.file, at.line,
          which + " left out because the header never defines " +
              g.undefined_name + "; if the C side is compiled with -D" +
              g.undefined_name + ", give tovimar -D" + g.undefined_name +
              " too, or the record does not match");
}

bool Preprocessor::evaluate(const std::vector<Token>& tokens,
                            std::string& undefined_name) {
  auto note_undefined = [&](std::string_view name) {
    if (undefined_name.empty() && never_decided(name))
      undefined_name = name;
  };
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
      const bool defined = find(tokens[j].text) != nullptr;
      if (!defined) note_undefined(tokens[j].text);
      expanded.push_back(number_token(t, defined));
      i = paren ? j + 1 : j;
      continue;
    }
    const Macro* m = t.kind == TokenKind::kIdent ? find(t.text) : nullptr;
    if (m && !m->function_like) {
      active_macros_.clear();
      size_t budget = kMaxExpansion;
      expand(*m, active_macros_, t, 0, nullptr, expanded, 0, budget);
      continue;
    }
    expanded.push_back(t);
  }
  // Names left over after expansion are 0.
  for (Token& t : expanded)
    if (t.kind == TokenKind::kIdent) {
      if (!find(t.text)) note_undefined(t.text);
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

std::string Preprocessor::group_condition(const std::vector<Token>& tokens) {
  std::string s;
  if (!spare_conditions_.empty()) {
    s = std::move(spare_conditions_.back());
    spare_conditions_.pop_back();
    s.clear();
  }
  append_directive_text(s, tokens);
  return s;
}

void Preprocessor::do_if(std::string_view kind, std::vector<Token>& tokens) {
  const size_t op = kOperands;
  CondGroup g;
  g.line = tokens[0].line;
  g.condition = group_condition(tokens);
  bool value = false;
  if (kind == "if") {
    value = evaluate(tokens, g.undefined_name);
  } else if (op < tokens.size() && tokens[op].kind == TokenKind::kIdent) {
    const std::string_view name = tokens[op].text;
    const bool defined = find(name) != nullptr;
    if (!defined && never_decided(name)) g.undefined_name = name;
    value = kind == "ifdef" ? defined : !defined;
  } else {
    warn_at(tokens[0], "'" + g.condition + "' needs a macro name; group left out");
  }
  g.active = g.taken = value;
  conds.push_back(std::move(g));
  if (!value) warn_left_out(conds.back(), tokens[0]);
}

void Preprocessor::directive(std::vector<Token>& tokens) {
  if (tokens.size() < 2 || tokens[1].kind != TokenKind::kIdent) {
    // "#" alone, or a line marker such as "# 12 "file"": nothing to do.
    if (tokens.size() >= 2 && active() && tokens[1].kind != TokenKind::kNumber)
      warn_at(tokens[0], "unknown directive '" + directive_text(tokens) +
                             "' ignored");
    return;
  }
  const std::string_view kind = tokens[1].text;
  const size_t base = files.empty() ? 0 : files.back()->cond_base;
  if (kind == "if" || kind == "ifdef" || kind == "ifndef") {
    if (!active()) {
      CondGroup g;
      g.parent_active = false;
      g.taken = true;
      g.line = tokens[0].line;
      g.condition = group_condition(tokens);
      conds.push_back(std::move(g));
      return;
    }
    do_if(kind, tokens);
    return;
  }
  if (kind == "elif" || kind == "else" || kind == "endif") {
    if (conds.size() <= base) {
      warn_at(tokens[0], "#" + std::string(kind) + " without #if; ignored");
      return;
    }
    CondGroup& g = conds.back();
    if (kind == "endif") {
      spare_conditions_.push_back(std::move(g.condition));
      conds.pop_back();
      return;
    }
    if (g.seen_else) {
      warn_at(tokens[0], "#" + std::string(kind) + " after #else; group left out");
      g.active = false;
      return;
    }
    if (kind == "else") g.seen_else = true;
    if (!g.parent_active) return;
    if (g.taken) {
      g.active = false;
      warn_left_out(g, tokens[1]);
      return;
    }
    bool value = true;
    if (kind == "elif") {
      std::string undefined;
      value = evaluate(tokens, undefined);
      if (g.undefined_name.empty()) g.undefined_name = undefined;
    }
    g.active = g.taken = value;
    if (!value) warn_left_out(g, tokens[1]);
    return;
  }
  if (!active()) return;
  if (kind == "define") {
    if (tokens.size() < 3 || tokens[2].kind != TokenKind::kIdent) {
      warn_at(tokens[0], "#define without a macro name; ignored");
      return;
    }
    // Made in place, where it stays: its body views its own copy of the
    // replacement text.
    Macro& m = definitions.emplace_back();
    m.name = tokens[2].text;
    m.order = long(definitions.size() - 1);
    size_t i = 3;
    if (i < tokens.size() && is(tokens[i], "(") && !tokens[i].space_before) {
      m.function_like = true;
      while (i < tokens.size() && !is(tokens[i], ")")) ++i;
      ++i;
    }
    if (i < tokens.size()) {
      // The tokens of one line lie in order in its text.
      const char* const start = tokens[i].text.data();
      const Token& last = tokens.back();
      m.text.assign(start, size_t(last.text.data() + last.text.size() - start));
      for (; i < tokens.size(); ++i) {
        Token t = tokens[i];
        t.text = std::string_view(m.text.data() + (t.text.data() - start),
                                  t.text.size());
        m.body.push_back(t);
      }
    }
    const Macro* def = &definitions.back();
    macros[def->name] = def;
    ever_defined.insert(def->name);
    first_bytes[static_cast<unsigned char>(def->name[0])] = true;
    lower_case_names.insert(lower_case(def->name));
    name_lengths |= uint64_t(1) << (def->name.size() < 63 ? def->name.size() : 63);
    return;
  }
  if (kind == "undef") {
    if (tokens.size() >= 3) macros.erase(tokens[2].text);
    return;
  }
  if (kind == "include") {
    do_include(tokens);
    return;
  }
  if (kind == "pragma") {
    const int before = pack_;
    do_pragma(tokens);
    if (pack_ != before) {
      pack_settings.push_back({pack_, directive_text(tokens)});
      pack_in_force_ = uint32_t(pack_settings.size() - 1);
    }
    return;
  }
  if (kind == "error" || kind == "warning") {
    std::string text = "#" + std::string(kind) + " ";
    if (tokens.size() > kOperands)
      append_spelled(text, &tokens[kOperands], tokens.data() + tokens.size());
    warn_at(tokens[0], std::move(text));
    return;
  }
  if (kind == "line") return;
  warn_at(tokens[0], "unknown directive '#" + std::string(kind) + "' ignored");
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
  const std::string name(tokens[op].text.substr(1, tokens[op].text.size() - 2));
  if (files.size() > kMaxIncludeDepth) {
    // Once: a file that includes itself reaches the depth many times.
    if (include_depth_warned) return;
    include_depth_warned = true;
    warn_at(tokens[0], "#include nested more than " +
                           std::to_string(kMaxIncludeDepth) + " deep; " +
                           quoted(name) + " not read");
    return;
  }
  if (!opener) {
    warn_at(tokens[0], "cannot read included file " + quoted(name) +
                           "; its macros and types are unknown");
    return;
  }
  if (includes_opened >= kMaxIncludes) {
    warn_include_limit(tokens[0], include_count_warned, true, quoted(name));
    return;
  }
  if (include_bytes_left == 0) {
    warn_include_limit(tokens[0], include_bytes_warned, false, quoted(name));
    return;
  }
  ++includes_opened;
  IncludeFile inc = opener(name);
  if (!inc.stream) {
    warn_at(tokens[0], "cannot read included file " + quoted(name) + ": " +
                           inc.error + "; its macros and types are unknown");
    return;
  }
  if (once_files.count(inc.identity)) return;
  auto f = std::make_unique<OpenFile>();
  f->owned = std::make_unique<CappedReadBuf>(std::move(inc.stream),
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
  const std::string text = directive_text(tokens);
  std::vector<std::vector<const Token*>> args(1);
  size_t i = op + 1;
  if (i >= tokens.size() || !is(tokens[i], "(")) {
    warn_at(tokens[0], "'" + text + "' not understood; ignored");
    return;
  }
  for (++i; i < tokens.size() && !is(tokens[i], ")"); ++i) {
    if (is(tokens[i], ","))
      args.emplace_back();
    else
      args.back().push_back(&tokens[i]);
  }
  auto set = [&](const Token& t) {
    uint64_t n = 0;
    if (t.kind != TokenKind::kNumber || !parse_integer_literal(t.text, n)) {
      warn_at(tokens[0], "'" + text + "' not understood; ignored");
      return;
    }
    if (n == 1 || n == 2) {
      pack_ = int(n);
      return;
    }
    warn_at(tokens[0], "'" + text + "': no type of the 16-bit model aligns "
                       "beyond 2 bytes; taken as pack(2)");
    pack_ = 2;
  };
  if (args.size() == 1 && args[0].empty()) {
    pack_ = 1;  // pack(): back to the default
  } else if (args[0].size() == 1 && args[0][0]->kind == TokenKind::kNumber) {
    set(*args[0][0]);
  } else if (args[0].size() == 1 && is(*args[0][0], "push")) {
    pack_stack.push_back(pack_);
    for (size_t a = 1; a < args.size(); ++a)
      if (args[a].size() == 1 && args[a][0]->kind == TokenKind::kNumber)
        set(*args[a][0]);
  } else if (args[0].size() == 1 && is(*args[0][0], "pop")) {
    if (pack_stack.empty()) {
      warn_at(tokens[0], "'" + text + "' without a push; ignored");
    } else {
      pack_ = pack_stack.back();
      pack_stack.pop_back();
    }
  } else {
    warn_at(tokens[0], "'" + text + "' not understood; ignored");
  }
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
      // Back to the alignment before the option; byte alignment, the
      // compiler's default, when no option set it.
      pack_ = option_stack.empty() ? 1 : option_stack.back();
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
    f.stream = std::make_unique<std::stringbuf>(it->second);
    f.identity = name;
    return f;
  };
}
