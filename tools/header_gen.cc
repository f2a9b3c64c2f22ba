// Copyright 2026 The tovimar Authors.

#include "header_gen.h"

#include <algorithm>
#include <cstdint>

namespace {

// A small generator with a fixed algorithm, so a seed means the same
// header everywhere (std:: distributions differ between libraries).
struct Rng {
  uint64_t state;
  uint32_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(state >> 33);
  }
  uint32_t below(uint32_t n) { return next() % n; }
  bool chance(uint32_t percent) { return below(100) < percent; }
};

const char* const kTypes[] = {"int", "word", "byte", "char",
                              "ulong", "long", "znnp"};
constexpr int kTypeCount = 7;

// Names that the unit must write with a leading '_'; each is used at most
// once in a header, since C member names are unique.
const char* const kReservedNames[] = {"type", "end", "file", "set",
                                      "label", "object", "string", "unit"};

const char* const kWords[] = {"port", "baud", "name", "path", "flags",
                              "delay", "count", "zone", "mode", "spare"};

std::string count_text(Rng& rng, unsigned value) {
  switch (rng.below(6)) {
    case 0: {
      static const char kHex[] = "0123456789abcdef";
      std::string hex;
      for (unsigned v = value; v; v >>= 4) hex.insert(hex.begin(), kHex[v & 15]);
      return "0x" + hex;
    }
    case 1: {
      std::string oct;
      for (unsigned v = value; v; v >>= 3) oct.insert(oct.begin(), char('0' + (v & 7)));
      return "0" + oct;
    }
    case 2:
      return std::to_string(value) + "u";
    default:
      return std::to_string(value);
  }
}

// One declarator: a name with zero, one or two bracketed counts.
std::string declarator(Rng& rng, const std::string& name, bool varied) {
  std::string d = name;
  const uint32_t roll = rng.below(100);
  if (roll < 30) {
    d += "[" + (varied ? count_text(rng, 1 + rng.below(40))
                       : std::to_string(1 + rng.below(80))) + "]";
  } else if (varied && roll < 45) {
    d += "[" + count_text(rng, 1 + rng.below(6)) + "][" +
         count_text(rng, 1 + rng.below(12)) + "]";
  }
  return d;
}

void write_varied(Rng& rng, long members, std::ostream& out,
                  std::vector<HeaderField>* fields) {
  size_t reserved_used = 0;
  long index = 0;
  auto new_name = [&]() {
    HeaderField f;
    if (reserved_used < sizeof kReservedNames / sizeof *kReservedNames &&
        rng.chance(5)) {
      f.c_name = kReservedNames[reserved_used++];
      f.pascal_name = "_" + f.c_name;
    } else {
      f.c_name = std::string(kWords[rng.below(10)]) + "_" +
                 std::to_string(index);
      f.pascal_name = f.c_name;
    }
    ++index;
    if (fields) fields->push_back(f);
    return f.c_name;
  };
  while (index < members) {
    if (rng.chance(10)) out << "  /* section " << index << " */\n";
    if (rng.chance(5)) out << "\n";
    if (rng.chance(3)) out << "  /* retired:\n     int old_" << index
                           << ";\n  */\n";
    const char* type = kTypes[rng.below(kTypeCount)];
    const long on_line =
        std::min<long>(members - index, rng.chance(25) ? 2 + rng.below(3) : 1);
    out << (rng.chance(20) ? "\t" : "  ") << type
        << (rng.chance(30) ? "   " : " ");
    for (long k = 0; k < on_line; ++k) {
      if (k) out << (rng.chance(50) ? ", " : ",");
      out << declarator(rng, new_name(), true);
    }
    out << (rng.chance(10) ? " ;" : ";");
    switch (rng.below(4)) {
      case 0: out << "   /* note " << index << " */"; break;
      case 1: out << "  // note"; break;
      default: break;
    }
    out << "\n";
  }
}

void write_plain(Rng& rng, long members, std::ostream& out,
                 std::vector<HeaderField>* fields) {
  for (long i = 0; i < members; ++i) {
    const std::string name = std::string(kWords[i % 10]) + "_" + std::to_string(i);
    if (fields) fields->push_back({name, name});
    out << "  " << kTypes[i % kTypeCount] << " " << name;
    if (i % 3 == 2)
      out << "[" << (1 + rng.below(80)) << "];   /* array " << i << " */";
    else
      out << ";";
    out << "\n";
  }
}

}  // namespace

void generate_header(const HeaderOptions& options, std::ostream& out,
                     std::vector<HeaderField>* fields) {
  Rng rng{options.seed * 0x9e3779b97f4a7c15ull + 1};
  out << "/* Generated configuration header, seed " << options.seed
      << ". */\n#ifndef CFGDEF_H\n#define CFGDEF_H\n\n"
         "struct _status\n{\n  int ignored;\n  char also[10];\n};\n\n";
  const bool brace_on_head = options.varied && rng.chance(50);
  out << (brace_on_head ? "struct _cfg {\n" : "struct _cfg\n{\n");
  if (options.varied)
    write_varied(rng, options.members, out, fields);
  else
    write_plain(rng, options.members, out, fields);
  out << "};\n\n#endif\n";
}
