// Copyright 2026 The tovimar Authors.
// Fields named after Pascal's reserved words, judged by Free Pascal: a
// header whose members bear every word the compilers' manuals list, in
// three cases, converts to a unit that fpc compiles in both modes the unit
// is for. The lists are the manuals', not the converter's.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

using Words = std::vector<std::string>;

// Turbo Pascal 7.0 Language Guide, chapter 1, "Reserved words".
const Words kTurboPascal = {
    "and", "asm", "array", "begin", "case", "const", "constructor",
    "destructor", "div", "do", "downto", "else", "end", "exports", "file",
    "for", "function", "goto", "if", "implementation", "in", "inherited",
    "inline", "interface", "label", "library", "mod", "nil", "not", "object",
    "of", "or", "packed", "procedure", "program", "record", "repeat", "set",
    "shl", "shr", "string", "then", "to", "type", "unit", "until", "uses",
    "var", "while", "with", "xor"};

// Free Pascal Reference Guide, "Reserved words": those of Turbo Pascal
// mode, then those Object Pascal adds, then the modifiers, which it says
// may also be used as identifiers (but some are reserved in some modes).
const Words kFreePascal = {
    "absolute", "and", "array", "asm", "begin", "case", "const",
    "constructor", "destructor", "div", "do", "downto", "else", "end", "file",
    "for", "function", "goto", "if", "implementation", "in", "inherited",
    "inline", "interface", "label", "mod", "nil", "not", "object", "of",
    "operator", "or", "packed", "procedure", "program", "record",
    "reintroduce", "repeat", "self", "set", "shl", "shr", "string", "then",
    "to", "type", "unit", "until", "uses", "var", "while", "with", "xor",
    // Object Pascal
    "as", "class", "constref", "dispinterface", "except", "exports",
    "finalization", "finally", "initialization", "is", "library", "on",
    "out", "property", "raise", "resourcestring", "threadvar", "try",
    // modifiers
    "abstract", "alias", "assembler", "bitpacked", "break", "cdecl",
    "continue", "cppdecl", "cvar", "default", "deprecated", "dynamic",
    "enumerator", "experimental", "export", "external", "far", "far16",
    "forward", "generic", "helper", "implements", "index", "interrupt",
    "iocheck", "local", "message", "name", "near", "nodefault", "noreturn",
    "nostackframe", "oldfpccall", "otherwise", "overload", "override",
    "pascal", "platform", "private", "protected", "public", "published",
    "read", "register", "result", "safecall", "saveregisters", "softfloat",
    "specialize", "static", "stdcall", "stored", "strict", "unaligned",
    "unimplemented", "varargs", "virtual", "winapi", "write"};

// The words a C header cannot name a member by: C89's keywords, C99's
// inline, and those the DOS compilers add (Turbo C's asm, cdecl, far,
// huge, interrupt, near and pascal; Microsoft C's the same after '_').
const std::set<std::string> kCKeywords = {
    "auto", "break", "case", "char", "const", "continue", "default", "do",
    "double", "else", "enum", "extern", "float", "for", "goto", "if", "int",
    "long", "register", "return", "short", "signed", "sizeof", "static",
    "struct", "switch", "typedef", "union", "unsigned", "void", "volatile",
    "while", "inline", "asm", "cdecl", "far", "huge", "interrupt", "near",
    "pascal", "_asm", "_cdecl", "_far", "_huge", "_interrupt", "_near",
    "_pascal"};

Words upper(Words words) {
  for (std::string& w : words)
    for (char& c : w) c = char(std::toupper(static_cast<unsigned char>(c)));
  return words;
}

Words capitalized(Words words) {
  for (std::string& w : words)
    w[0] = char(std::toupper(static_cast<unsigned char>(w[0])));
  return words;
}

// Names one letter away from a word, which no manual lists: the
// converter must leave them as they are.
Words neighbours(const Words& words) {
  const std::set<std::string> listed(words.begin(), words.end());
  std::set<std::string> out;
  for (const std::string& w : words) {
    std::string changed = w;
    changed.back() = changed.back() == 'z' ? 'y' : char(changed.back() + 1);
    for (const std::string& n : {w + "s", w.substr(1), changed, "_" + w, w + "1"})
      if (n.size() > 1 && !listed.count(n) && !kCKeywords.count(n)) out.insert(n);
  }
  return Words(out.begin(), out.end());
}

std::string record(const std::string& tag, const Words& members) {
  std::string text = "struct " + tag + " {\n";
  for (const std::string& m : members) text += "  char " + m + ";\n";
  return text + "};\n";
}

// The field names of record `name` in `unit`, in order.
Words fields_of(const std::string& unit, const std::string& name) {
  Words fields;
  size_t at = unit.find("type " + name + " = record\r\n");
  if (at == std::string::npos) return fields;
  at = unit.find('\n', at) + 1;
  for (size_t end; (end = unit.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = unit.substr(at, end - at);
    if (line.rfind("end;", 0) == 0) break;
    const size_t start = line.find_first_not_of('\t');
    fields.push_back(line.substr(start, line.find(' ', start) - start));
  }
  return fields;
}

TEST(ReservedWords, FreePascalCompilesFieldsNamedAfterEveryListedWord) {
  Words all = kTurboPascal;
  all.insert(all.end(), kFreePascal.begin(), kFreePascal.end());
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  Words lower;
  for (const std::string& w : all)
    if (!kCKeywords.count(w)) lower.push_back(w);
  // C tells case apart where Pascal does not: each case is a record.
  const struct {
    const char* tag;
    Words members;
  } records[] = {{"lower_words", lower},
                 {"upper_words", upper(all)},
                 {"capital_words", capitalized(all)},
                 {"near_words", neighbours(all)}};
  std::string header;
  std::vector<std::string> argv = {TOVIMAR_PATH, "-q"};
  for (const auto& r : records) {
    header += record(r.tag, r.members);
    argv.insert(argv.end(), {"-r", r.tag});
  }
  argv.push_back("words.h");
  ScratchDir dir;
  ASSERT_TRUE(write_file(dir.file("words.h"), header));
  const RunResult conv = run_program(argv, dir.path());
  ASSERT_EQ(conv.exit_code, 0) << conv.err;
  std::string unit;
  ASSERT_TRUE(read_file(dir.file("words.pas"), unit));

  // The modes the unit is for: in both, every field name is an identifier.
  for (const char* mode : {"-Mtp", "-Mfpc"}) {
    const RunResult fpc = run_program(
        {FPC_PATH, mode, "-CPPACKRECORD=1", "-B", "-vew", "words.pas"}, dir.path());
    EXPECT_EQ(fpc.exit_code, 0) << mode << ":\n" << fpc.out;
  }

  // Each field is its member's name, or that name after '_'; a word of
  // Turbo Pascal's list always gets the '_', which Turbo Pascal needs.
  const std::set<std::string> turbo(kTurboPascal.begin(), kTurboPascal.end());
  for (const auto& r : records) {
    const Words fields = fields_of(unit, r.tag);
    ASSERT_EQ(fields.size(), r.members.size()) << r.tag;
    for (size_t i = 0; i < fields.size(); ++i) {
      const std::string& member = r.members[i];
      std::string lower_member = member;
      for (char& c : lower_member) c = char(std::tolower(static_cast<unsigned char>(c)));
      const bool renamed = fields[i] == "_" + member;
      EXPECT_TRUE(renamed || fields[i] == member) << member << ": " << fields[i];
      if (std::string(r.tag) == "near_words") {
        EXPECT_FALSE(renamed) << member;
      } else if (turbo.count(lower_member)) {
        EXPECT_TRUE(renamed) << member;
      }
    }
  }
}

}  // namespace
