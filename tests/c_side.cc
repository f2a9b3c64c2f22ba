// Copyright 2026 The tovimar Authors.

#include "c_side.h"

#include <sstream>

std::vector<std::string> clang_target(const std::string& clang, Target t) {
  if (t == Target::kAvr) return {clang, "-target", "avr", "-mdouble=64"};
  return {clang, "-target", "msp430"};
}

std::string c_header(const std::string& header, Target t) {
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
