// Copyright 2026 The tovimar Authors.

#include "header_gen.h"

#include <algorithm>
#include <cstdint>

namespace {

// A small generator with a fixed algorithm, so a seed means the same
// header everywhere (std:: distributions differ between libraries).
struct Rng {
  // This one word is the whole state, so a copied Rng continues from the same point as its
  // original, and the two then advance independently.
  uint64_t state;
  uint32_t next() {
    // Unsigned arithmetic wraps modulo 2^64, so overflow here is defined and part of the
    // algorithm.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The low bits of a generator of this kind repeat after short periods, so only the top 31 bits
    // are returned.
    return uint32_t(state >> 33);
  }
  // The bound n must not be zero; results run from 0 to n - 1.
  uint32_t below(uint32_t n) { return next() % n; }
  // With 20, the draws 0 to 19 out of 0 to 99 count as a hit. A draw is consumed even for 0 or
  // 100, so adding or removing a call shifts everything generated after it.
  bool chance(uint32_t percent) { return below(100) < percent; }
  template <typename T, size_t N>
  const T& pick(const T (&items)[N]) {
    // The bound is the array's own length, so adding an entry to a picked table changes the header
    // that an existing seed gives.
    return items[below(uint32_t(N))];
  }
};

// write_plain cycles through this table with a literal 7, which must follow any change in its
// length.
const char* const kTableTypes[] = {"int", "word", "byte", "char",
                                   "ulong", "long", "znnp"};

// Both new_name and write_plain index this table with a literal 10; a shorter table would be read
// past its end.
const char* const kWords[] = {"port", "baud", "name", "path", "flags",
                              "delay", "count", "zone", "mode", "spare"};

// What every varied header declares before the structure: the table's
// types as the C side defines them, macros for counts, typedefs and tags.
const char kPreamble[] =
    "typedef unsigned int word;\n"
    "typedef unsigned char byte;\n"
    "typedef unsigned long ulong;\n"
    "typedef struct { word zone, net, node, point; } znnp;\n"
    "typedef struct _netaddr NETADDR;\n"
    "\n"
    "#define NAMELEN 36\n"
    "#define PWLEN 010\n"
    "#define AREAS 0x40\n"
    "#define MENUS (AREAS / 16 + 1)\n"
    "#define RING (sizeof(znnp) * 2)\n"
    "#define LEVEL 2\n"
    "#define VERSION \"FreeDOS v1.0\\r\\n\\x1a\"\n"
    "#define MASK ~0u\n"
    "\n"
    "typedef char path_t[66];\n"
    "typedef int boolean;\n"
    "typedef unsigned char uchar;\n"
    "typedef struct { word zone; char point; } addr_t;\n"
    "typedef enum { OFF, ON } toggle;\n"
    "enum mode { MODE_A, MODE_B, MODE_C };\n"
    "struct link { word zone; byte flag; };\n"
    "struct _netaddr { word zone, net, node, point; };\n"
    "#pragma option -a-\n"
    "struct packed_rec { char c; int i; };\n"
    "#pragma option -a.\n"
    "\n"
    "/* Statistics: not part of the record. */\n"
    "struct _status { int ignored; char also[10]; };\n"
    "\n"
    "#if 0\n"
    "struct _cfg { int retired; };\n"
    "#endif\n"
    "\n";

// Each entry is written as text in front of a declarator, so it must be a built-in C type or one
// that kPreamble declares. typed_field recognises addr_t, struct link, NETADDR and struct
// packed_rec by exactly this spelling to list their members.
const char* const kCTypes[] = {
    "int",           "word",          "byte",           "char",
    "ulong",         "long",          "znnp",           "unsigned char",
    "signed char",   "unsigned",      "unsigned int",   "short",
    "unsigned short", "short int",    "long int",       "unsigned long",
    "float",         "double",        "boolean",        "uchar",
    "toggle",        "enum mode",     "const int",      "volatile word",
    "long long",     "char unsigned", "addr_t",         "struct link",
    "NETADDR",       "struct packed_rec",
};

// Every expression must be a positive constant, as it becomes an array length. With the 16-bit int
// that bit_fields assumes, PWLEN+1 is 9 because 010 is octal, ~0u >> 12 is 15 and (byte)260 is 4.
// None may contain a '[', since typed_field counts those to find the dimensions.
const char* const kCounts[] = {
    "NAMELEN",     "PWLEN+1",        "MENUS",      "010 + 1",
    "(3 << 2) | 1", "40 / 4 % 7 + 1", "0x1F & 7 ^ 2", "~-5",
    "RING",        "sizeof(addr_t)", "2 * (1 + 2)", "64 >> 3",
    "0x10",        "012",            "7u",          "NAMELEN - PWLEN",
    "sizeof(VERSION)", "sizeof(\"ab\" \"cd\")", "~0u >> 12", "(unsigned)-1 / 4096",
    "40000 / 1000", "MASK >> 12", "(byte)260", "NAMELEN - 30u",
};

// Names that the unit must write with a leading '_'; each is used at most
// once in a header, since C member names are unique.
const char* const kReservedNames[] = {"type", "end", "file", "set",
                                      "label", "object", "string", "unit"};

// Writes the members of one varied record and, in step with the text, records the C and Pascal
// path of each member that survives preprocessing. Both come from the same draws, so a new kind of
// member must do its output and its field() calls together.
struct Writer {
  Rng rng;
  const HeaderOptions& options;
  std::ostream& out;
  std::vector<HeaderField>* fields;
  // Serves both as the number that makes names unique and as the progress that members() measures
  // against its limit.
  long index = 0;
  size_t reserved_used = 0;

  // Reserved names are handed out in table order and do not advance index; other names look like
  // port_7. Once the reserved ones are used up, the chance is no longer drawn.
  std::string new_name() {
    if (reserved_used < sizeof kReservedNames / sizeof *kReservedNames &&
        rng.chance(3))
      return kReservedNames[reserved_used++];
    return std::string(kWords[rng.below(10)]) + "_" + std::to_string(index++);
  }
  static std::string pascal_of(const std::string& name) {
    for (const char* r : kReservedNames)
      if (name == r) return "_" + name;
    return name;
  }
  // A null fields pointer means that only the text is wanted. Bit-fields pass an empty Pascal name
  // and set bits.
  void field(const std::string& c, const std::string& pas, bool bits = false) {
    if (fields) fields->push_back({c, pas, bits});
  }
  // A field of `type`, and its nested fields when it is a record.
  void typed_field(const std::string& type, const std::string& name,
                   const std::string& suffix) {
    // For struct link, port_3 and the suffix [5][2], the entries are port_3, port_3[0][0].zone and
    // port_3[0][0].flag.
    const std::string c = name, pas = pascal_of(name);
    field(c, pas);
    std::string elem;  // the first element, in every dimension
    for (char ch : suffix)
      if (ch == '[') elem += "[0]";
    if (type == "addr_t") {
      field(c + elem + ".zone", pas + elem + ".zone");
      field(c + elem + ".point", pas + elem + ".point");
    } else if (type == "struct link") {
      field(c + elem + ".zone", pas + elem + ".zone");
      field(c + elem + ".flag", pas + elem + ".flag");
    } else if (type == "NETADDR") {
      for (const char* f : {".zone", ".net", ".node", ".point"})
        field(c + elem + f, pas + elem + f);
    } else if (type == "struct packed_rec") {
      field(c + elem + ".c", pas + elem + ".c");
      field(c + elem + ".i", pas + elem + ".i");
    }
  }

  // Gives a plain number from 1 to 40 in 40 percent of cases, otherwise an expression the reader
  // of the header has to evaluate.
  std::string count() {
    if (rng.chance(40)) return std::to_string(1 + rng.below(40));
    return rng.pick(kCounts);
  }

  // Declares one name, or in a fifth of cases two or three sharing the type, where each declarator
  // gets its own array suffix. Tabs, line breaks between names and trailing comments vary the
  // layout without changing the fields.
  void simple_declaration() {
    const std::string type = rng.pick(kCTypes);
    const long n = rng.chance(20) ? 2 + rng.below(2) : 1;
    out << (rng.chance(20) ? "\t" : "  ") << type << " ";
    for (long k = 0; k < n; ++k) {
      if (k) out << (rng.chance(30) ? ",\n      " : ", ");
      const std::string name = new_name();
      std::string suffix;
      if (rng.chance(35)) {
        suffix = "[" + count() + "]";
        if (rng.chance(20)) suffix += "[" + std::to_string(1 + rng.below(4)) + "]";
      }
      out << name << suffix;
      typed_field(type, name, suffix);
    }
    out << ";";
    switch (rng.below(5)) {
      case 0: out << "   /* note " << index << " */"; break;
      case 1: out << "  // note"; break;
      default: break;
    }
    out << "\n";
  }

  // The inner names are fixed because each record has its own member scope; only the outer name
  // must be unique, and only it may need the Pascal underscore, as in file.c against _file.c.
  void nested_record() {
    const std::string name = new_name(), pas = pascal_of(name);
    switch (rng.below(3)) {
      case 0:
        out << "  struct {\n    char c;\n    int i;\n    char tail[3];\n  } "
            << name << ";\n";
        field(name, pas);
        for (const char* f : {"c", "i", "tail"})
          field(name + "." + f, pas + "." + f);
        break;
      case 1:
        out << "  union {\n    long l;\n    char c[3];\n    int i;\n  } " << name
            << ";\n";
        field(name, pas);
        for (const char* f : {"l", "c", "i"}) field(name + "." + f, pas + "." + f);
        break;
      default:
        out << "  struct {\n    byte kind;\n    union { word w; char b[5]; } v;\n"
               "    struct link links[2];\n  } "
            << name << ";\n";
        field(name, pas);
        for (const char* f : {"kind", "v", "v.w", "v.b", "links", "links[0].zone",
                              "links[0].flag"})
          field(name + "." + f, pas + "." + f);
        break;
    }
  }

  // The three declarators cover a pointer, an array of pointers and a function pointer. Each is
  // recorded as a whole, with nothing followed through the pointer.
  void pointers() {
    const std::string a = new_name(), b = new_name(), c = new_name();
    out << "  char *" << a << ", *" << b << "[2];\n  int (*" << c
        << ")(void);\n";
    field(a, pascal_of(a));
    field(b, pascal_of(b));
    field(c, pascal_of(c));
  }

  // Only the branch the preprocessor keeps is recorded. The number is taken even when nothing
  // survives, so names in dropped branches stay unique too.
  void conditionals() {
    const long n = index++;
    switch (rng.below(3)) {
      case 0:
        out << "#if 0\n  int gone_" << n << ";\n#endif\n";
        break;
      case 1: {
        // The generated text never defines ISDN_n, so the #else member is the one that exists.
        out << "#ifdef ISDN_" << n << "\n  int isdn_" << n
            << ";\n#else\n  word modem_" << n << ";\n#endif\n";
        field("modem_" + std::to_string(n), "modem_" + std::to_string(n));
        break;
      }
      default:
        // kPreamble sets LEVEL to 2, so the first branch is taken; changing that value means
        // changing the field recorded below.
        out << "#if LEVEL > 1\n  long high_" << n << ";\n#elif LEVEL == 1\n"
            << "  int one_" << n << ";\n#else\n  char low_" << n << ";\n#endif\n";
        field("high_" + std::to_string(n), "high_" + std::to_string(n));
        break;
    }
  }

  // Both forms hide a declaration inside a comment, so nothing is recorded, though index still
  // advances.
  void comments() {
    if (rng.chance(50)) {
      // The C compiler continues a // comment over a backslash-newline.
      out << "  // spool in C:\\MAIL\\\n  int hidden_" << index++ << ";\n";
    } else {
      out << "  /* retired:\n     int old_" << index++ << ";\n  */\n";
    }
  }

  void bit_fields() {
    // Each bit-field's type gives its unit's size: char, int or long.
    static const struct {
      const char* type;
      uint32_t bits;
    } kinds[] = {{"int", 16},           {"unsigned", 16},     {"word", 16},
                 {"unsigned int", 16},  {"unsigned char", 8}, {"char", 8},
                 {"byte", 8},           {"long", 32},         {"unsigned long", 32},
                 {"ulong", 32}};
    const long n = 1 + rng.below(4);
    for (long k = 0; k < n; ++k) {
      const auto& kind = rng.pick(kinds);
      // Where a zero width leaves the next member is settled between the
      // compilers only for a unit at its own alignment: int under pack(2).
      if (options.word_aligned && kind.bits == 16 && rng.chance(10)) {
        // A zero width must be unnamed in C; it closes the current unit and adds no member, so
        // there is nothing to record.
        out << "  " << kind.type << " : 0;\n";
        continue;
      }
      if (rng.chance(10)) {
        // Unnamed bits only pad the unit, so they are not recorded and leave index alone.
        out << "  " << kind.type << " : " << (1 + rng.below(3)) << ";\n";
        continue;
      }
      const std::string name = "bit_" + std::to_string(index++);
      out << "  " << kind.type << " " << name << " : " << (1 + rng.below(kind.bits))
          << ";\n";
      // C allows neither the address nor the offsetof of a bit-field, hence the flag that sets
      // this entry apart.
      field(name, "", true);
    }
  }

  // An anonymous union or structure: its members are reached in C by their
  // own names, in the unit through the field the converter names.
  int unions_made = 0, structs_made = 0;
  // The inner names join the enclosing record's scope in C, so they carry the number n. The first
  // union's w_12 is w_12 in C but _union1.w_12 in Pascal; unions and structures are counted
  // separately, in order of declaration.
  void anonymous_member() {
    const std::string n = std::to_string(index++);
    if (rng.chance(50)) {
      const std::string pas = "_union" + std::to_string(++unions_made);
      out << "  union {\n    word w_" << n << ";\n    char b_" << n
          << "[3];\n    long l_" << n << ";\n  };\n";
      for (const char* f : {"w_", "b_", "l_"})
        field(f + n, pas + "." + f + n);
    } else {
      const std::string pas = "_struct" + std::to_string(++structs_made);
      out << "  struct {\n    char lo_" << n << ";\n    int hi_" << n
          << ";\n  };\n";
      for (const char* f : {"lo_", "hi_"}) field(f + n, pas + "." + f + n);
    }
  }

  // The thresholds are cumulative: 55 percent simple declarations, then 10 nested records, 5
  // pointers and so on, down to 4 percent blank lines. The limit applies to index, not to recorded
  // fields: comments use up numbers, reserved names do not, and the last step may overshoot.
  void members() {
    while (index < options.members) {
      const uint32_t roll = rng.below(100);
      if (roll < 55) simple_declaration();
      else if (roll < 65) nested_record();
      else if (roll < 70) pointers();
      else if (roll < 78) conditionals();
      else if (roll < 84) comments();
      else if (roll < 90) bit_fields();
      else if (roll < 93) anonymous_member();
      else if (roll < 96) {
        const std::string name = new_name();
        out << "  path_t " << name << ";\n";
        // The array length is hidden in the typedef, so the name alone is recorded.
        field(name, pascal_of(name));
      } else {
        out << "\n";
      }
    }
  }
};

// Types and words follow from i alone; the generator decides only array lengths. Number 2, for
// example, is a byte array called name_2. The numeric suffix keeps names clear of the reserved
// words, so both sides share one spelling.
void write_plain(Rng& rng, long members, std::ostream& out,
                 std::vector<HeaderField>* fields) {
  for (long i = 0; i < members; ++i) {
    const std::string name = std::string(kWords[i % 10]) + "_" + std::to_string(i);
    if (fields) fields->push_back({name, name, false});
    out << "  " << kTableTypes[i % 7] << " " << name;
    if (i % 3 == 2)
      out << "[" << (1 + rng.below(80)) << "];   /* array " << i << " */";
    else
      out << ";";
    out << "\n";
  }
}

}  // namespace

// The same options give the same text and the same fields. Entries are appended to fields, which
// may be null.
void generate_header(const HeaderOptions& options, std::ostream& out,
                     std::vector<HeaderField>* fields) {
  // The multiplier spreads neighbouring seeds far apart, and seed 0 starts from state 1.
  Rng rng{options.seed * 0x9e3779b97f4a7c15ull + 1};
  out << "/* Generated configuration header, seed " << options.seed
      << ". */\n#ifndef CFGDEF_H\n#define CFGDEF_H\n\n";
  if (!options.varied) {
    out << "struct _status\n{\n  int ignored;\n  char also[10];\n};\n\n"
           "struct _cfg\n{\n";
    write_plain(rng, options.members, out, fields);
    out << "};\n\n#endif\n";
    return;
  }
  if (options.word_aligned) out << "#pragma pack(2)\n";
  out << kPreamble;
  // Each opening below must be matched by its closing; the typedef form needs a name after the
  // brace.
  std::string closing = "};\n";
  switch (rng.below(4)) {
    case 0: out << "struct _cfg\n{\n"; break;
    case 1: out << "struct _cfg {\n"; break;
    case 2:
      out << "typedef struct _cfg\n/* the record */\n{\n";
      closing = "} CFG;\n";
      break;
    default:
      out << "  struct _cfg\n  {\n";
      closing = "  };\n";
      break;
  }
  // The Writer takes a copy of rng that carries on after the draw for the opening, so the local
  // one is not to be used from here on.
  Writer w{rng, options, out, fields};
  w.members();
  out << closing << "\n#endif\n";
}
