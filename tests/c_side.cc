// Copyright 2026 The tovimar Authors.

#include "c_side.h"

#include <regex>
#include <sstream>

std::vector<std::string> clang_target(const std::string& clang, Target t) {
  if (t == Target::kAvr) return {clang, "-target", "avr", "-mdouble=64"};
  return {clang, "-target", "msp430"};
}

std::string c_header(const std::string& header, Target t) {
  // The plain pack sets the base alignment. Later pushes stack on it and a pop returns to it: on
  // MSP430, "-a-" then "-a." goes from 2 to 1 and back to 2.
  std::string out = t == Target::kAvr ? "#pragma ms_struct on\n#pragma pack(1)\n"
                                      : "#pragma ms_struct on\n#pragma pack(2)\n";
  std::istringstream in(header);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "#pragma option -a-" || line == "#pragma option -a1")
      out += "#pragma pack(push, 1)\n";
    else if (line == "#pragma option -a" || line == "#pragma option -a2")
      out += "#pragma pack(push, 2)\n";
    else if (line == "#pragma option -a.")
      out += "#pragma pack(pop)\n";
    else
      out += line + "\n";
  }
  return out;
}

namespace {

// The declarators of a declaration, split at the commas outside
// parentheses and brackets.
std::vector<std::string> declarators(const std::string& list) {
  // Starts with one empty piece, so back() is valid from the first character on.
  std::vector<std::string> out(1);
  int depth = 0;
  for (char c : list) {
    // Depth keeps the commas of a parameter list: "*p, (*f)(int, int)" gives two pieces, not
    // three.
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') --depth;
    if (c == ',' && depth == 0)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// One declaration line with its pointer declarators sized by `model`, or
// the line as it is when it holds none.
std::string sized_pointers(const std::string& line, PointerModel model) {
  // The type's words repeat lazily, so in "char far *p;" the "far" lands in the distance group and
  // not in the type.
  static const std::regex declaration(
      "^(\\s*)(typedef\\s+)?((?:[A-Za-z_]\\w*\\s+)*?[A-Za-z_]\\w*)"
      "((?:\\s+(?:far|near|huge))?)\\s*([*(].*);\\s*$");
  static const std::regex data(
      "^\\s*((?:far|near|huge)\\s*)?\\*\\s*(\\w+)\\s*((?:\\[[^\\]]*\\]\\s*)*)$");
  static const std::regex code(
      "^\\s*\\(\\s*((?:far|near|huge)\\s*)?\\*\\s*(\\w+)\\s*\\)\\s*\\(.*\\)\\s*$");
  std::smatch m;
  if (line.find("/*") != std::string::npos || !std::regex_match(line, m, declaration))
    return line;
  const std::string indent = m[1], typedef_word = m[2], type = m[3];
  std::string distance = m[4];
  std::string out = indent;
  for (const std::string& d : declarators(m[5].str())) {
    std::smatch p;
    const bool is_code = std::regex_match(d, p, code);
    if (is_code || std::regex_match(d, p, data)) {
      std::string written = p[1].str().empty() ? distance : p[1].str();
      // The captured word may carry blanks on either side; untrimmed, " near" would differ from
      // "near" and count as far.
      written.erase(0, written.find_first_not_of(" \t"));
      written.erase(written.find_last_not_of(" \t") + 1);
      const bool far = written.empty()
                           ? (is_code ? model.code_far : model.data_far)
                           : written != "near";
      // With a near data model, "char far *p, *q[4];" becomes "unsigned long p; unsigned short
      // q[4];". A function pointer loses its parameter list.
      out += typedef_word + (far ? "unsigned long " : "unsigned short ") +
             p[2].str() + (is_code ? "" : p[3].str()) + "; ";
    } else {
      out += typedef_word + type + distance + " " + d + "; ";
    }
    distance.clear();  // it belongs to the first declarator only
  }
  return out;
}

}  // namespace

std::string c_header(const std::string& header, Target t, PointerModel model) {
  std::istringstream in(header);
  std::string sized;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    sized += sized_pointers(line, model) + "\n";
  }
  return c_header(sized, t);
}

bool clang_values(const std::string& clang, const std::string& dir,
                  const std::string& header, Target t,
                  const std::vector<std::string>& exprs,
                  std::vector<long>& values, std::string& error,
                  const PointerModel* pointers) {
  if (!write_file(dir + "/probe.h", pointers ? c_header(header, t, *pointers)
                                             : c_header(header, t)))
    return false;
  // Both targets have a 32-bit unsigned long, so each expression becomes one i32 element of the
  // table.
  std::string probe =
      "#include <stddef.h>\n#include \"probe.h\"\n"
      "unsigned long tovimar_values[] = {\n";
  for (const std::string& e : exprs) probe += "  " + e + ",\n";
  probe += "};\n";
  if (!write_file(dir + "/probe.c", probe)) return false;
  std::vector<std::string> cmd = clang_target(clang, t);
  for (const char* a : {"-Wno-everything", "-S", "-emit-llvm", "-o", "probe.ll", "probe.c"})
    cmd.push_back(a);
  RunResult cc = run_program(cmd, dir);
  if (cc.exit_code != 0) {
    error = "clang failed:\n" + cc.err;
    return false;
  }
  std::string ir;
  read_file(dir + "/probe.ll", ir);
  const size_t at = ir.find("@tovimar_values = ");
  if (at == std::string::npos) {
    error = "no values in the IR";
    return false;
  }
  const std::string line = ir.substr(at, ir.find('\n', at) - at);
  static const std::regex number("i32 (-?\\d+)");
  // The "i32" in the array's type is followed by "]", so only elements match. IR prints them
  // signed, hence the optional minus.
  for (auto it = std::sregex_iterator(line.begin(), line.end(), number);
       it != std::sregex_iterator(); ++it)
    values.push_back(std::stol((*it)[1]));
  // Values are appended, so `values` must come in empty for this count to agree.
  if (values.size() != exprs.size()) {
    error = "values missing in: " + line;
    return false;
  }
  return true;
}

RunResult compile_c_test(const std::string& clang, const std::string& dir,
                         const std::string& header, Target t) {
  if (!write_file(dir + "/cfgdef.h", c_header(header, t))) {
    RunResult failed;
    failed.err = "cannot write " + dir + "/cfgdef.h";
    return failed;
  }
  std::vector<std::string> cmd = clang_target(clang, t);
  // cfgtest.c must already be in `dir`. The pack warning is off because the header leaves its
  // packing in force when it ends.
  for (const char* a : {"-std=c89", "-pedantic", "-Wno-pragma-pack",
                        "-ferror-limit=0", "-fsyntax-only", "cfgtest.c"})
    cmd.push_back(a);
  return run_program(cmd, dir);
}
