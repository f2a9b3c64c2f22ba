// Copyright 2026 The tovimar Authors.

#include "tokenize.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The tokens of `line`, from file `file`, as the preprocessor reads a
// line of code: a few at a time with lex_tokens, into a small buffer.
std::vector<Token> lex_line(const LogicalLine& line, uint32_t file) {
  Lexer lexer;
  start_lexer(lexer, line);
  std::vector<Token> tokens;
  Token some[3];
  while (const size_t n = lex_tokens(lexer, file, 0, some, 3))
    tokens.insert(tokens.end(), some, some + n);
  return tokens;
}

// The tokens of `text` read as one line by lex_tokens, each as its kind's
// letter and its text, " " before it where white space stood.
std::string lexed(const std::string& text) {
  LogicalLine line;
  line.text = text;
  line.line = 7;
  const std::vector<Token> tokens = lex_line(line, 3);
  std::string shown;
  for (const Token& t : tokens) {
    EXPECT_EQ(t.line, 7);
    EXPECT_EQ(t.file, 3u);
    shown += std::string(t.space_before ? " " : "") + "inpsco"[int(t.kind)] +
             std::string(t.text);
  }
  return shown;
}

TEST(LexLine, TokensOfEveryKind) {
  const std::pair<const char*, const char*> cases[] = {
      {"int a_1;", " iint ia_1p;"},
      {"a[N/2]", " iap[iNp/n2p]"},
      {"x>>=1<<2", " ixp>>=n1p<<n2"},
      {"p->q++ --r ... .5e+3", " ipp->iqp++ p--ir p... n.5e+3"},
      {"s = \"a\\\"b\" 'c' \"open", " is p= s\"a\\\"b\" c'c' s\"open"},
      {"## # @ ?:~", " p## p# o@ p?p:p~"},
      {"0x1Fu 1.5f 08", " n0x1Fu n1.5f n08"},
      // a sign goes on with a number only after an exponent's letter
      {"1e+5 1E-5x 0x1p-3 1.5e+3f", " n1e+5 n1E-5x n0x1p-3 n1.5e+3f"},
      {"1+2 0xe+1 1e+ 7e", " n1p+n2 n0xe+1 n1e+ n7e"},
      {"12UL 1.2.3 1..2 .5", " n12UL n1.2.3 n1..2 n.5"},
      {"1-x 2.e-y 3_a", " n1p-ix n2.e-y n3_a"},
      {"  \t\f ", ""},
  };
  for (const auto& [text, tokens] : cases) EXPECT_EQ(lexed(text), tokens) << text;
}

TEST(LexLine, ReadsAsTokenByToken) {
  // lex_tokens and lex_token give the same tokens, words and places, on a
  // line that holds joined physical lines too.
  LogicalLine line;
  line.text = "struct _cfg { far int x[3]; unsigned y : 2; } /**/";
  line.line = 1;
  line.breaks = {{7, 2}, {20, 4}};
  const std::vector<Token> whole = lex_line(line, 0);
  Lexer lx;
  start_lexer(lx, line);
  size_t n = 0;
  for (Token t; lex_token(lx, t); ++n) {
    ASSERT_LT(n, whole.size());
    EXPECT_EQ(t.text, whole[n].text);
    EXPECT_EQ(t.kind, whole[n].kind);
    EXPECT_EQ(t.word, whole[n].word);
    EXPECT_EQ(t.line, whole[n].line);
    EXPECT_EQ(t.space_before, whole[n].space_before);
  }
  EXPECT_EQ(n, whole.size());
  EXPECT_EQ(whole[1].line, 2);  // _cfg, after the first break
  EXPECT_EQ(whole[0].word, Word::kStruct);
  EXPECT_EQ(whole[3].word, Word::kFar);
}

}  // namespace

namespace {

// The words the declaration reader knows, as a compiler for DOS spells
// them, each with what it means.
const std::pair<const char*, Word> kWords[] = {
    {"int", Word::kTypeWord},        {"char", Word::kTypeWord},
    {"short", Word::kTypeWord},      {"long", Word::kTypeWord},
    {"signed", Word::kTypeWord},     {"unsigned", Word::kTypeWord},
    {"float", Word::kTypeWord},      {"double", Word::kTypeWord},
    {"void", Word::kTypeWord},       {"typedef", Word::kTypedef},
    {"struct", Word::kStruct},       {"union", Word::kUnion},
    {"enum", Word::kEnum},           {"sizeof", Word::kSizeof},
    {"far", Word::kFar},             {"_far", Word::kFar},
    {"__far", Word::kFar},           {"huge", Word::kFar},
    {"_huge", Word::kFar},           {"__huge", Word::kFar},
    {"near", Word::kNear},           {"_near", Word::kNear},
    {"__near", Word::kNear},         {"const", Word::kDropped},
    {"__const", Word::kDropped},     {"__const__", Word::kDropped},
    {"volatile", Word::kDropped},    {"__volatile", Word::kDropped},
    {"__volatile__", Word::kDropped}, {"auto", Word::kDropped},
    {"register", Word::kDropped},    {"static", Word::kDropped},
    {"extern", Word::kDropped},      {"inline", Word::kDropped},
    {"cdecl", Word::kDropped},       {"_cdecl", Word::kDropped},
    {"__cdecl", Word::kDropped},     {"pascal", Word::kDropped},
    {"_pascal", Word::kDropped},     {"__pascal", Word::kDropped},
    {"interrupt", Word::kDropped},   {"_interrupt", Word::kDropped},
};

// The meaning of `text` in kWords, kNone for a name that is none of them.
Word meaning(const std::string& text) {
  for (const auto& [word, w] : kWords)
    if (text == word) return w;
  return Word::kNone;
}

TEST(ClassifyWord, EveryWordAndItsNearMisses) {
  // Each word, and every name one byte away from one: a byte changed, left
  // out or added, capitals, a '_' before or after. Only the words
  // themselves mean anything; the lexer tells the same as classify_word.
  std::vector<std::string> names = {"", "_", "__", "i", "in", "x", "port_0"};
  for (const auto& [word, w] : kWords) {
    const std::string s = word;
    names.push_back(s);
    names.push_back("_" + s);
    names.push_back(s + "_");
    names.push_back(s + "s");
    names.push_back(s.substr(1));
    names.push_back(s.substr(0, s.size() - 1));
    for (size_t i = 0; i < s.size(); ++i) {
      for (char c : {'a', 'z', '_', '0'}) {
        std::string changed = s;
        changed[i] = changed[i] == c ? 'q' : c;
        names.push_back(changed);
      }
      std::string capital = s;
      capital[i] = char(capital[i] & ~0x20);
      names.push_back(capital);
    }
  }
  for (const std::string& name : names) {
    EXPECT_EQ(classify_word(name), meaning(name)) << "'" << name << "'";
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) continue;
    LogicalLine line;
    line.text = name;
    const std::vector<Token> tokens = lex_line(line, 0);
    ASSERT_EQ(tokens.size(), 1u) << name;
    EXPECT_EQ(tokens[0].word, meaning(name)) << "'" << name << "'";
  }
}

}  // namespace

namespace {

// A line as read and lexed: its text, first line number, whether it is a
// view into its chunk, and its tokens, each as its line, ':', its kind's
// letter and its text, " " before it where white space stood.
struct ReadLine {
  std::string text;
  long line = 0;
  bool in_chunk = false;
  std::string tokens;
  bool plain = false;  // lexed by lex_plain_line
  bool operator==(const ReadLine& o) const {
    return text == o.text && line == o.line && in_chunk == o.in_chunk &&
           tokens == o.tokens;
  }
};

std::ostream& operator<<(std::ostream& os, const ReadLine& r) {
  return os << r.line << ":'" << r.text << "'" << (r.in_chunk ? "" : " (copied)")
            << " " << r.tokens;
}

std::string shown(const Token* first, const Token* last, uint32_t pack = 5) {
  std::string s;
  for (const Token* t = first; t != last; ++t) {
    EXPECT_EQ(t->file, 2u);
    EXPECT_EQ(t->pack, pack);
    EXPECT_EQ(t->macro, nullptr);
    EXPECT_EQ(t->instance, 0u);
    EXPECT_EQ(t->word, t->kind == TokenKind::kIdent ? classify_word(t->text)
                                                    : Word::kNone);
    s += std::string(t->space_before ? " " : "") + std::to_string(t->line) +
         ":" + "inpsco"[int(t->kind)] + std::string(t->text);
  }
  return s;
}

// How read_lines reads each line: as read_logical_line reads it and
// lex_tokens lexes it, or first by lex_plain_line or by lex_directive_line,
// read_logical_line and lex_tokens then reading the lines they leave.
enum class LineMode { kClassic, kPlainFirst, kDirectiveFirst };

// The lines of `text` as `mode` reads them. A directive's tokens carry the
// alignment 0, as lex_directive_line gives them, and the others 5.
std::vector<ReadLine> read_lines(const std::string& text, LineMode mode,
                                 uint32_t pack = 5) {
  std::stringbuf in(text);
  ChunkKeeper keeper;
  SourceReader reader(in, &keeper);
  std::vector<ReadLine> lines;
  Token tokens[12];
  for (LogicalLine line;;) {
    ReadLine r;
    size_t n = mode == LineMode::kPlainFirst
                   ? lex_plain_line(reader, line, 2, pack, tokens, 12)
               : mode == LineMode::kDirectiveFirst
                   ? lex_directive_line(reader, line, 2, tokens, 12)
                   : kNotPlain;
    r.plain = n != kNotPlain;
    if (r.plain) {
      r.tokens = shown(tokens, tokens + n, pack);
    } else {
      if (!read_logical_line(reader, line)) break;
      Lexer lexer;
      start_lexer(lexer, line);
      while ((n = lex_tokens(lexer, 2, pack, tokens, 5)) > 0)
        r.tokens += shown(tokens, tokens + n, pack);
    }
    r.text = std::string(line.text);
    r.line = line.line;
    r.in_chunk = line.in_chunk;
    lines.push_back(r);
  }
  return lines;
}

std::vector<ReadLine> read_lines(const std::string& text, bool plain_first) {
  return read_lines(text,
                    plain_first ? LineMode::kPlainFirst : LineMode::kClassic);
}

TEST(LexPlainLine, LexesAsTheReaderAndTheLexerDo) {
  // Each line after "int a;", lexed in one pass or left to the reader of
  // logical lines; either way it reads as that reader and lex_tokens read
  // it, and so does the line after it.
  const std::pair<const char*, bool> cases[] = {
      {"  int port_0;", true},
      {"\tunsigned long x[N/2], *p; \t", true},
      {"a->b>>=1... .5e+3 0x1Fu", true},
      {"~x?y:z@$`", true},
      {"int x;\r", true},  // a DOS line end
      {"", true},
      {"   \t", true},
      {"  byte name_2[72];   /* array 2 */", true},
      {"int a; /* c */ \t", true},
      {"int a; /* c */\r", true},
      {"int a; // note", true},
      {"int a; // note\r", true},
      {"/* only a comment */", true},
      {"/**/x;", false},       // a comment that does not end the line
      {"int a; /*/ b */", true},
      {"int a; /* c */ int b;", false},
      {"int a; /* open", false},
      {"int a; /*/", false},
      {"int a; // C:\\DIR\\", false},  // a splice carries the comment on
      {"int a; // x \\\r", false},
      {"int a; // x \\\r\r", false},  // a splice, once the CRs go
      {"int a; /* c *\r/", false},  // the CR goes, and the comment closes
      {"int a; /* c */ \r ", false},
      {"char s[] = \"/* x */\";", false},
      {"c = '/';", false},
      {"long e\\", false},
      {"in\rt h;", false},
      {"#define N 4", false},
      {"  # if 0", false},
      {"## x", false},
      {"x # y ## z", true},
      {"p / q /= r", true},
      {"x /", true},
      {"a b c d e f g h i j k l", true},  // as many tokens as fit
      {"a b c d e f g h i j k l m", false},
  };
  for (const auto& [line, plain] : cases) {
    // The first line of a chunk is read before the chunk is: it is always
    // left to the reader.
    const std::string text = "int a;\n" + std::string(line) + "\nint b;\n";
    const std::vector<ReadLine> classic = read_lines(text, false);
    const std::vector<ReadLine> lexed = read_lines(text, true);
    EXPECT_EQ(lexed, classic) << "'" << line << "'";
    ASSERT_GE(lexed.size(), 2u) << line;
    EXPECT_EQ(lexed[1].plain, plain) << "'" << line << "'";
    if (lexed.size() == 3) {
      EXPECT_TRUE(lexed[2].plain) << "'" << line << "'";
    }
  }
}

TEST(LexPlainLine, LinesAcrossChunksAndTheEndOfTheInput) {
  // Lines of every kind over several chunks, some across a boundary, the
  // last without a line feed, and a Ctrl-Z in a line: read as the reader
  // of logical lines reads them, most lexed in one pass.
  const char* const kinds[] = {
      "  int port_%;", "  char s[%]; /* array */", "x = '/'; %", "a /* b */ c%",
      "long e%\\", "  f;", "int d%;\r", "", "/* end % */", "q%; // r\r",
  };
  std::string text;
  for (int i = 0; i < 40000; ++i) {
    std::string line = kinds[i % 10];
    if (const size_t at = line.find('%'); at != std::string::npos)
      line.replace(at, 1, std::to_string(i % 1000));
    text += line + "\n";
  }
  for (const std::string& input :
       {text + "int last", text + "int z;\x1a int gone;\n"}) {
    const std::vector<ReadLine> classic = read_lines(input, false);
    const std::vector<ReadLine> lexed = read_lines(input, true);
    ASSERT_EQ(lexed.size(), classic.size());
    size_t plain = 0;
    for (size_t i = 0; i < lexed.size(); ++i) {
      ASSERT_EQ(lexed[i], classic[i]) << i;
      plain += lexed[i].plain;
    }
    EXPECT_GT(plain, lexed.size() / 2);
    EXPECT_EQ(classic.back().tokens, input.back() == 't'
                                         ? " 40001:iint 40001:ilast"
                                         : " 40001:iint 40001:iz40001:p;");
  }
}

// The lines of the lexer's own cases: names of every length from 1 to 40,
// the words it knows with their near misses, numbers, comments of both
// kinds, closed or not, with and without text after them, and indents.
std::vector<std::string> plain_line_cases() {
  std::vector<std::string> lines;
  const std::string bytes = "abcdefghijklmnopqrstuvwxyz_0123456789ABCD";
  for (size_t n = 1; n <= bytes.size(); ++n) {
    const std::string name = bytes.substr(0, n);
    lines.push_back("  int " + name + ";");
    lines.push_back(name + "[2];");
    lines.push_back(name);
    lines.push_back("x " + name + " /* c */");
  }
  for (const auto& [word, w] : kWords) {
    const std::string s = word;
    std::string capital = s;
    capital[0] = char(capital[0] & ~0x20);
    std::string changed = s;
    changed[s.size() / 2] = changed[s.size() / 2] == 'q' ? 'z' : 'q';
    // The last byte is compared apart from the first eight in long words.
    std::string last_changed = s;
    last_changed.back() = last_changed.back() == 'q' ? 'z' : 'q';
    for (const std::string& near :
         {s, s + "s", s.substr(0, s.size() - 1), capital, changed, last_changed,
          s + std::string(16 - s.size(), '_'), s + std::string(16, '_')})
      lines.push_back("  " + near + " x;");
    lines.push_back(s);  // the chunk's NUL right after it
  }
  for (const char* number : {"1e+5", "0x1Fu", "1.5e-3f", "12UL", "0x1p-3",
                             "1+2", "1e+", "1.2.3", "0xe+1", ".5", "08"})
    lines.push_back("  char a[" + std::string(number) + "];");
  for (const char* comment : {
           "/* c */", "/**/", "/*/", "/*/ b */", "/**/ */", "/* a/b */", "/* c */ x",
           "/* c */  \t", "/* c */ /* d */", "/* open", "/* c *", "/* c * /",
           "/*", "/* c */\r", "/* c \r */", "/* c *\r/", "/* c */ \r ",
           "/* a comment that runs on for more than sixteen bytes, twice */",
           "/* a comment that runs on for more than sixteen bytes, */ twice",
           "// c", "//", "// a/b */", "// c \\", "// c\r", "// c \r x",
           "// c \\\r", "// c\r\r", "// a comment that runs on for long",
           "// a comment that runs on for long \\", "/", "/ x"}) {
    lines.push_back("int a; " + std::string(comment));
    lines.push_back(std::string(comment));
  }
  // Indents of spaces, passed eight at a time, and of other blanks.
  for (size_t n : {1, 2, 7, 8, 9, 15, 16, 17, 24}) {
    const std::string spaces(n, ' ');
    for (const char* after :
         {"int x;", "\tint x;", "", "\t", "# if 0", "/* c */", "\f\vx"})
      lines.push_back(spaces + after);
    lines.push_back("\t" + spaces + "x");
  }
  lines.push_back(std::string("int a; /* \0 */"));
  lines.push_back(std::string("int a; // \0", 12));
  return lines;
}

TEST(LexPlainLine, EveryCaseAtEveryDistanceFromTheChunksEnd) {
  // Each line, its chunk's last, from 0 to 40 bytes before the chunk's
  // end: read as the reader of logical lines and lex_tokens read it, and
  // told plain or not alike, whether the lexer may read sixteen bytes at
  // once there or must go a byte at a time.
  for (const std::string& line : plain_line_cases()) {
    bool plain_first_time = false;
    for (size_t after = 0; after <= 40; ++after) {
      const std::string text = "int a;\n" + line + "\n" + std::string(after, '\n');
      const std::vector<ReadLine> classic = read_lines(text, false);
      const std::vector<ReadLine> lexed = read_lines(text, true);
      ASSERT_EQ(lexed, classic) << "'" << line << "' " << after;
      ASSERT_GE(lexed.size(), 2u) << line;
      if (after == 0) plain_first_time = lexed[1].plain;
      EXPECT_EQ(lexed[1].plain, plain_first_time) << "'" << line << "' " << after;
    }
  }
}

TEST(LexPlainLine, CommentsThatEndALineAreRead) {
  // The comments that end a line of code leave it plain, however far from
  // the chunk's end; any other is left to the reader of logical lines.
  const std::pair<const char*, bool> cases[] = {
      {"int a; /* c */", true},         {"int a; /**/", true},
      {"int a; /*/ b */", true},        {"int a; /* a/b */ \t", true},
      {"int a; /* c */\r", true},       {"int a; // a/b */", true},
      {"int a; //", true},              {"int a; // c\r", true},
      {"int a; /* c */ x", false},      {"int a; /* c */ /* d */", false},
      {"int a; /* c \r */", false},     {"int a; // c \\", false},
      {"int a; // c \\\r", false},     {"int a; // c\r\r", false},
      {"int a; /* open", false},
  };
  for (const auto& [line, plain] : cases) {
    for (size_t after : {0, 40}) {
      const std::string text =
          "int a;\n" + std::string(line) + "\n" + std::string(after, '\n');
      const std::vector<ReadLine> lexed = read_lines(text, true);
      ASSERT_GE(lexed.size(), 2u) << line;
      EXPECT_EQ(lexed[1].plain, plain) << "'" << line << "' " << after;
    }
  }
}

TEST(LexDirectiveLine, LexesAsTheReaderAndTheLexerDo) {
  // Each directive, its chunk's last, from 0 to 40 bytes before the
  // chunk's end, read by lex_directive_line where it can, as a name alone
  // or as a plain line, and otherwise left to the reader of logical lines:
  // either way as that reader and lex_tokens read it.
  std::vector<std::string> lines = {
      "#endif", "#else  ", "# endif", "#  endif", "#endif\r", "#else x",
      "#endif /* c */", "#endif // c", "#if LEVEL > 1", "#define X 1 // c",
      "#", "#\r", "##", "# # x", "#pragma pack(2)", "#if defined(__far)",
      "  #endif", "\t# else", "#define S \"x\"", "#define L \\",
      "#endif\\", "#ifdef abcdefghijklmnopqrstuvwxyz",
  };
  for (const auto& [word, w] : kWords) lines.push_back("#" + std::string(word));
  for (const std::string& line : lines) {
    bool lexed_first_time = false;
    for (size_t after = 0; after <= 40; ++after) {
      const std::string text =
          "int a;\n" + line + "\n" + std::string(after, '\n');
      const std::vector<ReadLine> classic =
          read_lines(text, LineMode::kClassic, 0);
      const std::vector<ReadLine> lexed =
          read_lines(text, LineMode::kDirectiveFirst, 0);
      ASSERT_EQ(lexed, classic) << "'" << line << "' " << after;
      ASSERT_GE(lexed.size(), 2u) << line;
      if (after == 0) lexed_first_time = lexed[1].plain;
      EXPECT_EQ(lexed[1].plain, lexed_first_time) << "'" << line << "'";
      if (line == "#endif" || line == "#if LEVEL > 1") {
        EXPECT_TRUE(lexed[1].plain) << line;
      }
    }
  }
}

}  // namespace
