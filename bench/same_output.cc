// Copyright 2026 The tovimar Authors.
// same_output: runs two tovimar binaries over the same headers and reports
// every header on which they differ in the unit they write, in what they
// print (the banner on standard output, the warnings on standard error),
// in their exit status or in the files (and modes) they leave beside the
// header.
//
// Usage: same_output [--generated N] [--cut N] [--jobs N] [--show N]
//                    [--keep DIR] [--layout-test] [--records]
//                    TOVIMAR_A TOVIMAR_B [INPUT...]
//
// Each INPUT is a header file (run as cfgdef.h alone), a directory that
// holds cfgdef.h (run with every file beside it, its includes, except an
// expected cfgdef.pas), or a directory of such inputs. Besides them come
// N headers of the header generator (--generated, default 10000: seeds
// 1..N, plain, varied and word-aligned varied in turn, mostly 1 to 300
// members) and N generated headers cut short at a seeded byte, so that
// they end inside a declaration, a comment or a conditional (--cut,
// default 2000). Every other input starts over an old unit, so that both
// the replace and the first write are compared.
//
// Each binary runs in a scratch directory of its own per input, --jobs at
// a time (default: one per processor), with a CPU limit that ends a run
// which hangs. Prints one summary line and the first --show differences
// (default 5), each with a command that reproduces its input; with
// --keep, the scratch directories of the first 100 differences found are
// kept in DIR. With --layout-test both run with that option, and the
// layout test's files, cfgtest.c and cfgtest.pas, are compared too.
// With --records both run with -r on several records of each input: up to
// 4 of those its headers define (found by a plain scan for "struct NAME {",
// "union NAME {" and the names a typedef of a struct or union gives; znnp,
// which the unit always refuses, left out), from a place that moves from
// one input to the next, in the headers' order or the reverse, with _cfg
// when it is among them; every third input also asks for a record that is
// not defined, so that a record not found is compared too. Each difference
// then shows the options it was run with.
// Exits 0 when nothing differs, 1 when something does, 2 on bad usage.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "header_gen.h"
#include "run_program.h"

namespace {

constexpr rlim_t kCpuSeconds = 20;             // a run longer than this hangs
constexpr rlim_t kFileBytes = 256ul << 20;     // a unit larger than this runs away
constexpr size_t kMostKept = 100;              // scratch dirs kept with --keep
constexpr size_t kRecordsAsked = 4;            // -r names of each input, _cfg aside
const char kOldUnit[] = "old unit, to be replaced\r\n";

// The kinds of generated header, in the order the seeds take them.
enum class Kind { kPlain, kVaried, kAligned };

// One input: files from disk, or a header the generator makes.
struct Input {
  std::string label;                          // where it comes from
  std::map<std::string, std::string> files;   // name in the scratch dir -> path
  bool generated = false;
  HeaderOptions options;
  Kind kind = Kind::kPlain;
  long cut = -1;        // when not -1, keep cut % (size + 1) bytes of it
  bool old_unit = false;
  std::vector<std::string> arguments;  // given to both runs
};

// What one run of a binary did, as the comparison sees it.
struct Outcome {
  std::string status;  // "exit 0", "signal 9"
  std::string out, err, unit;
  bool has_unit = false;
  std::string files;   // names and modes left in the directory, one a line
  std::string c_test, pascal_test;  // with --layout-test: its two files
};

// An input on which the two differ, and what differs.
struct Difference {
  size_t index;        // in the list of inputs
  std::string report;  // one line for each part that differs
};

bool is_dir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Adds the inputs found at `path` to `inputs`.
void collect(const std::string& path, std::vector<Input>& inputs) {
  if (!is_dir(path)) {
    Input in;
    in.label = path;
    in.files["cfgdef.h"] = path;
    inputs.push_back(in);
    return;
  }
  const std::vector<std::string> names = list_dir(path);
  if (std::find(names.begin(), names.end(), "cfgdef.h") != names.end()) {
    Input in;
    in.label = path + "/";
    for (const std::string& name : names)
      if (name != "cfgdef.pas" && !is_dir(path + "/" + name))
        in.files[name] = path + "/" + name;
    inputs.push_back(in);
    return;
  }
  for (const std::string& name : names) collect(path + "/" + name, inputs);
}

const char* kind_word(Kind kind) {
  return kind == Kind::kPlain ? "" : kind == Kind::kVaried ? " varied" : " aligned";
}

Input generated_input(unsigned seed, Kind kind, long cut_hash) {
  Input in;
  in.generated = true;
  in.kind = kind;
  in.options.seed = seed;
  // Mostly small headers, and now and then a long one.
  in.options.members = seed % 1000 == 0 ? 5000 : 1 + long(seed * 7919u % 300);
  in.options.varied = kind != Kind::kPlain;
  in.options.word_aligned = kind == Kind::kAligned;
  in.cut = cut_hash;
  in.label = "generated seed " + std::to_string(seed) + ", " +
             std::to_string(in.options.members) + " members" + kind_word(kind);
  return in;
}

std::string generate(const Input& in) {
  std::ostringstream text;
  generate_header(in.options, text, nullptr);
  std::string header = text.str();
  if (in.cut >= 0) header.resize(size_t(in.cut) % (header.size() + 1));
  return header;
}

// The shell command that makes the input's cfgdef.h again.
std::string reproduction(const Input& in) {
  if (!in.generated) {
    std::string cmd;
    for (const auto& [name, path] : in.files)
      cmd += (cmd.empty() ? "cp " : " ") + std::string("'") + path + "'";
    if (in.files.size() == 1 && in.files.count("cfgdef.h")) return cmd + " cfgdef.h";
    return cmd + " .";
  }
  std::string cmd = "gen_header " + std::to_string(in.options.members) + " " +
                    std::to_string(in.options.seed) + kind_word(in.kind);
  if (in.cut >= 0) cmd += " | head -c " + std::to_string(generate(in).size());
  return cmd + " > cfgdef.h";
}

// Fills the empty directory `dir` with the input's files; `generated` is
// the header of a generated input.
bool materialise(const Input& in, const std::string& generated,
                 const std::string& dir) {
  if (in.generated) {
    if (!write_file(dir + "/cfgdef.h", generated)) return false;
  } else {
    for (const auto& [name, path] : in.files) {
      std::string text;
      if (!read_file(path, text) || !write_file(dir + "/" + name, text)) return false;
    }
  }
  return !in.old_unit || write_file(dir + "/cfgdef.pas", kOldUnit);
}

// The words and punctuation of C code in `text`, without its comments,
// literals and preprocessor lines.
std::vector<std::string> code_tokens(const std::string& text) {
  std::vector<std::string> tokens;
  bool line_start = true;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = text[i];
    if (c == '\n') {
      line_start = true;
      ++i;
    } else if (isspace(c)) {
      ++i;
    } else if (c == '#' && line_start) {
      // To the end of the line, over its continuations.
      while (i < text.size() && text[i] != '\n')
        i += text[i] == '\\' && i + 1 < text.size() ? 2 : 1;
    } else if (text.compare(i, 2, "/*") == 0) {
      const size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 2;
    } else if (text.compare(i, 2, "//") == 0) {
      i = std::min(text.find('\n', i), text.size());
    } else if (c == '"' || c == '\'') {
      for (++i; i < text.size() && text[i] != char(c) && text[i] != '\n'; ++i)
        if (text[i] == '\\') ++i;
      ++i;
      line_start = false;
    } else if (isalpha(c) || c == '_') {
      const size_t from = i;
      while (i < text.size() &&
             (isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
        ++i;
      tokens.push_back(text.substr(from, i - from));
      line_start = false;
    } else {
      tokens.push_back(std::string(1, char(c)));
      ++i;
      line_start = false;
    }
  }
  return tokens;
}

bool is_name(const std::string& token) {
  return isalpha(static_cast<unsigned char>(token[0])) || token[0] == '_';
}

// The records that `text` defines, each once, in order: the tag of each
// "struct NAME {" and "union NAME {", and each name that a typedef of a
// struct or union at file level declares, not as a pointer or an array.
// A plain scan: a record a macro makes is not found, and one in a group
// that #if leaves out is.
std::vector<std::string> defined_records(const std::string& text) {
  const std::vector<std::string> t = code_tokens(text);
  std::vector<std::string> names;
  auto add = [&names](const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  };
  int depth = 0;
  bool in_typedef = false, of_record = false;  // of the file-level declaration
  for (size_t i = 0; i < t.size(); ++i) {
    const bool record_word = t[i] == "struct" || t[i] == "union";
    if (record_word && i + 2 < t.size() && is_name(t[i + 1]) && t[i + 2] == "{")
      add(t[i + 1]);
    if (t[i] == "{") ++depth;
    if (t[i] == "}" && depth > 0) --depth;
    if (depth > 0) continue;
    if (t[i] == "typedef") in_typedef = true;
    if (record_word && in_typedef) of_record = true;
    if (of_record && is_name(t[i]) && i > 0 && t[i - 1] != "*" &&
        i + 1 < t.size() && (t[i + 1] == ";" || t[i + 1] == ","))
      add(t[i]);
    if (t[i] == ";") in_typedef = of_record = false;
  }
  return names;
}

// The -r options of the input at `index`, whose headers define `defined`:
// up to kRecordsAsked of them from a place that moves with the index, and
// _cfg when it is defined, in the headers' order or, for every other pair
// of inputs, the reverse; every third input also asks, among them, for a
// record that is not defined. znnp is never asked for: the unit declares a
// type of that name itself and refuses such a record before it reads the
// header, so that it would only compare the refusal.
std::vector<std::string> record_options(const std::vector<std::string>& defined,
                                        size_t index) {
  std::vector<std::string> records;
  for (const std::string& name : defined)
    if (name != "znnp") records.push_back(name);
  std::vector<size_t> picked;  // places in `records`
  for (size_t k = 0; k < std::min(kRecordsAsked, records.size()); ++k)
    picked.push_back((index + k) % records.size());
  const auto cfg = std::find(records.begin(), records.end(), "_cfg");
  if (cfg != records.end()) picked.push_back(size_t(cfg - records.begin()));
  std::sort(picked.begin(), picked.end());
  picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
  if (index / 2 % 2 == 1) std::reverse(picked.begin(), picked.end());
  std::vector<std::string> names;
  for (size_t place : picked) names.push_back(records[place]);
  if (index % 3 == 2 || names.empty()) {
    std::string missing = "_not_defined";
    while (std::find(defined.begin(), defined.end(), missing) != defined.end())
      missing += "_";
    names.insert(names.begin() + long(index % (names.size() + 1)), missing);
  }
  std::vector<std::string> options;
  for (const std::string& name : names) {
    options.push_back("-r");
    options.push_back(name);
  }
  return options;
}

// The records that the headers of an input define: its generated header,
// or cfgdef.h and then the other headers beside it.
std::vector<std::string> input_records(const Input& in, const std::string& generated) {
  if (in.generated) return defined_records(generated);
  std::vector<std::string> texts(1);
  for (const auto& [name, path] : in.files) {
    const bool header = name.size() > 2 && name.compare(name.size() - 2, 2, ".h") == 0;
    std::string text;
    if (!header || !read_file(path, text)) continue;
    if (name == "cfgdef.h") texts[0] = text;
    else texts.push_back(text);
  }
  std::vector<std::string> records;
  for (const std::string& text : texts)
    for (const std::string& name : defined_records(text))
      if (std::find(records.begin(), records.end(), name) == records.end())
        records.push_back(name);
  return records;
}

// Runs `binary` with `options` in `box`/run, its output in `box`/stdout
// and stderr; with `layout_test`, reads the layout test's files too.
Outcome run(const std::string& binary, const std::string& box,
            const std::vector<std::string>& options, bool layout_test) {
  const std::string dir = box + "/run", out_path = box + "/stdout",
                    err_path = box + "/stderr";
  Outcome o;
  // posix_spawn, not fork: copying the page tables of a process with a
  // thread per processor would cost more than the run itself.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
  for (const std::string& option : options)
    argv.push_back(const_cast<char*>(option.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    o.status = std::string("could not be started: ") + strerror(err);
    return o;
  }
  // A run that loops is ended by its CPU limit (the hard limit is SIGKILL).
  const rlimit cpu = {kCpuSeconds, kCpuSeconds};
  prlimit(pid, RLIMIT_CPU, &cpu, nullptr);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  o.status = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                 : "exit " + std::to_string(WEXITSTATUS(status));
  read_file(out_path, o.out);
  read_file(err_path, o.err);
  o.has_unit = read_file(dir + "/cfgdef.pas", o.unit);
  if (layout_test) {
    read_file(dir + "/cfgtest.c", o.c_test);
    read_file(dir + "/cfgtest.pas", o.pascal_test);
  }
  // The names and modes left: a leftover temporary file or a unit that
  // lost its permissions is a change too.
  for (const std::string& name : list_dir(dir)) {
    struct stat st;
    char mode[16] = "?";
    if (stat((dir + "/" + name).c_str(), &st) == 0)
      snprintf(mode, sizeof mode, " %04o", unsigned(st.st_mode & 07777));
    o.files += name + mode + "\n";
  }
  return o;
}

// The first line where `a` and `b` differ, shown for both.
std::string first_difference(const std::string& a, const std::string& b) {
  size_t at = 0, line = 1;
  while (at < a.size() && at < b.size() && a[at] == b[at]) {
    if (a[at] == '\n') ++line;
    ++at;
  }
  auto line_around = [&](const std::string& s) {
    const size_t from = at == 0 ? 0 : s.rfind('\n', at - 1) + 1;  // npos + 1 is 0
    if (from >= s.size()) return std::string("(ends here)");
    const size_t end = std::min(s.find('\n', from), s.size());
    std::string shown;
    for (char c : s.substr(from, std::min<size_t>(end - from, 160))) {
      char code[8];
      if (c == '\r') shown += "\\r";
      else if (c == '\t') shown += "\\t";
      else if (static_cast<unsigned char>(c) < 32 || c == 127) {
        snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(c));
        shown += code;
      } else shown += c;
    }
    return "\"" + shown + "\"";
  };
  return "line " + std::to_string(line) + ": A " + line_around(a) + "\n      B " +
         line_around(b);
}

// What differs between the two outcomes; empty when nothing does.
std::string compare(const Outcome& a, const Outcome& b) {
  std::string report;
  auto part = [&](const char* what, const std::string& x, const std::string& y) {
    if (x != y) report += std::string("    ") + what + " differs at " + first_difference(x, y) + "\n";
  };
  if (a.status != b.status)
    report += "    status differs: A " + a.status + ", B " + b.status + "\n";
  if (a.has_unit != b.has_unit)
    report += std::string("    only ") + (a.has_unit ? "A" : "B") + " leaves cfgdef.pas\n";
  else
    part("cfgdef.pas", a.unit, b.unit);
  part("cfgtest.c", a.c_test, b.c_test);
  part("cfgtest.pas", a.pascal_test, b.pascal_test);
  part("standard error", a.err, b.err);
  part("standard output", a.out, b.out);
  part("the files left", a.files, b.files);
  return report;
}

struct Options {
  long generated = 10000;
  long cut = 2000;
  long jobs = 0;
  long show = 5;
  std::string keep;
  bool layout_test = false;
  bool records = false;
  std::string a, b;
  std::vector<std::string> inputs;
};

int usage() {
  fprintf(stderr,
          "usage: same_output [--generated N] [--cut N] [--jobs N] [--show N] "
          "[--keep DIR] [--layout-test] [--records] TOVIMAR_A TOVIMAR_B [INPUT...]\n");
  return 2;
}

bool parse_options(int argc, char** argv, Options& o) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto number = [&](long& into) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      into = strtol(argv[++i], &end, 10);
      return *end == '\0' && into >= 0;
    };
    if (arg == "--generated" || arg == "--cut" || arg == "--jobs" || arg == "--show") {
      long& into = arg == "--generated" ? o.generated
                   : arg == "--cut"     ? o.cut
                   : arg == "--jobs"    ? o.jobs
                                        : o.show;
      if (!number(into)) return false;
    } else if (arg == "--keep" && i + 1 < argc) {
      o.keep = argv[++i];
    } else if (arg == "--layout-test") {
      o.layout_test = true;
    } else if (arg == "--records") {
      o.records = true;
    } else if (arg.rfind("--", 0) == 0) {
      return false;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() < 2) return false;
  o.a = positional[0];
  o.b = positional[1];
  o.inputs.assign(positional.begin() + 2, positional.end());
  return true;
}

// The binary's absolute path, since each run changes directory.
bool absolute(std::string& binary) {
  char* real = realpath(binary.c_str(), nullptr);
  if (!real || access(real, X_OK) != 0) {
    fprintf(stderr, "same_output: %s: not an executable program\n", binary.c_str());
    free(real);
    return false;
  }
  binary = real;
  free(real);
  return true;
}

// Gathers the inputs that `opt` names, then the generated ones and those
// cut short, every other one over an old unit; false, said, when a path
// cannot be read.
bool gather_inputs(const Options& opt, std::vector<Input>& inputs, size_t& from_files) {
  for (const std::string& path : opt.inputs) {
    if (access(path.c_str(), R_OK) != 0) {
      fprintf(stderr, "same_output: %s: %s\n", path.c_str(), strerror(errno));
      return false;
    }
    collect(path, inputs);
  }
  from_files = inputs.size();
  const Kind kinds[] = {Kind::kPlain, Kind::kVaried, Kind::kAligned};
  for (long seed = 1; seed <= opt.generated; ++seed)
    inputs.push_back(generated_input(unsigned(seed), kinds[seed % 3], -1));
  // Cut headers take seeds of their own, and a cut point from the seed.
  for (long k = 1; k <= opt.cut; ++k) {
    const unsigned seed = unsigned(1000000 + k);
    Input in = generated_input(seed, kinds[k % 3], long(seed * 2654435761u % 1000003u));
    in.label += ", cut short";
    inputs.push_back(in);
  }
  for (size_t i = 0; i < inputs.size(); ++i) inputs[i].old_unit = i % 2 == 1;
  return true;
}

// What the workers share: the inputs, the next one to take, and what they
// found.
struct Comparison {
  Comparison(const Options& options, std::vector<Input>& all)
      : opt(options), inputs(all) {}
  const Options& opt;
  std::vector<Input>& inputs;  // each input's arguments set by its worker
  std::atomic<size_t> next{0};
  std::atomic<long> failures{0};
  std::atomic<long> records_asked{0}, not_defined{0};  // with --records
  std::mutex lock;  // over the rest
  std::vector<Difference> differences;
  std::map<std::string, long> statuses;  // how A's runs ended
};

// Sets the arguments both runs of the input at `index` take, `generated`
// being its header when it is generated.
void choose_arguments(Comparison& c, size_t index, const std::string& generated) {
  Input& in = c.inputs[index];
  if (c.opt.layout_test) in.arguments.push_back("--layout-test");
  if (!c.opt.records) return;
  const std::vector<std::string> records = input_records(in, generated);
  for (std::string& option : record_options(records, index)) {
    if (option == "-r")
      ++c.records_asked;
    else if (std::find(records.begin(), records.end(), option) == records.end())
      ++c.not_defined;
    in.arguments.push_back(std::move(option));
  }
}

// Runs both binaries over the inputs that this worker takes, in scratch
// directories under `box`, and notes how they differ.
void compare_inputs(Comparison& c, const std::string& box) {
  mkdir(box.c_str(), 0755);
  for (size_t i; (i = c.next++) < c.inputs.size();) {
    const Input& in = c.inputs[i];
    const std::string generated = in.generated ? generate(in) : "";
    choose_arguments(c, i, generated);
    Outcome outcome[2];
    std::string side_box[2];
    for (int side = 0; side < 2; ++side) {
      side_box[side] = box + "/" + (side == 0 ? "a" : "b");
      mkdir(side_box[side].c_str(), 0755);
      mkdir((side_box[side] + "/run").c_str(), 0755);
      if (!materialise(in, generated, side_box[side] + "/run")) {
        fprintf(stderr, "same_output: %s: cannot copy into the scratch directory\n",
                in.label.c_str());
        ++c.failures;
      }
      outcome[side] = run(side == 0 ? c.opt.a : c.opt.b, side_box[side], in.arguments,
                          c.opt.layout_test);
    }
    std::string report = compare(outcome[0], outcome[1]);
    bool keep = false;
    {
      std::lock_guard<std::mutex> hold(c.lock);
      ++c.statuses[outcome[0].status];
      if (!report.empty()) c.differences.push_back({i, report});
      keep = !report.empty() && !c.opt.keep.empty() && c.differences.size() <= kMostKept;
    }
    if (keep) {
      const std::string kept = c.opt.keep + "/" + std::to_string(i);
      remove_tree(kept);
      mkdir(kept.c_str(), 0755);
      rename(side_box[0].c_str(), (kept + "/a").c_str());
      rename(side_box[1].c_str(), (kept + "/b").c_str());
    }
    remove_tree(side_box[0]);
    remove_tree(side_box[1]);
  }
}

// Prints the summary line and the first --show differences, in the order
// of the inputs.
void print_report(Comparison& c, size_t from_files) {
  const Options& opt = c.opt;
  std::sort(c.differences.begin(), c.differences.end(),
            [](const Difference& x, const Difference& y) { return x.index < y.index; });
  std::string mode = opt.layout_test ? ", with --layout-test" : "";
  if (opt.records)
    mode += ", with -r on " + std::to_string(c.records_asked) +
            " records asked for in all, " + std::to_string(c.not_defined) +
            " of them not defined";
  printf("same_output: %zu inputs compared (%zu from files, %ld generated, %ld cut short%s): "
         "%zu differ\n",
         c.inputs.size(), from_files, opt.generated, opt.cut, mode.c_str(),
         c.differences.size());
  printf("  A %s\n  B %s\n  A ended with", opt.a.c_str(), opt.b.c_str());
  for (const auto& [status, count] : c.statuses) printf(" %s: %ld;", status.c_str(), count);
  printf("\n");
  for (size_t k = 0; k < c.differences.size() && long(k) < opt.show; ++k) {
    const Input& in = c.inputs[c.differences[k].index];
    printf("\n%s%s\n%s  reproduce: %s%s\n", in.label.c_str(),
           in.old_unit ? " (over an old unit)" : "", c.differences[k].report.c_str(),
           reproduction(in).c_str(),
           in.old_unit ? "; printf 'old unit, to be replaced\\r\\n' > cfgdef.pas" : "");
    std::string arguments;
    for (const std::string& argument : in.arguments) arguments += " " + argument;
    if (!arguments.empty()) printf("  run as: tovimar%s\n", arguments.c_str());
    if (!opt.keep.empty() && is_dir(opt.keep + "/" + std::to_string(c.differences[k].index)))
      printf("  kept: %s/%zu/a and b (run/, stdout, stderr of each)\n",
             opt.keep.c_str(), c.differences[k].index);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parse_options(argc, argv, opt)) return usage();
  if (!absolute(opt.a) || !absolute(opt.b)) return 2;

  // Inherited by every run: a runaway unit stops at kFileBytes, no core files.
  const rlimit size = {kFileBytes, kFileBytes}, core = {0, 0};
  setrlimit(RLIMIT_FSIZE, &size);
  setrlimit(RLIMIT_CORE, &core);

  std::vector<Input> inputs;
  size_t from_files = 0;
  if (!gather_inputs(opt, inputs, from_files)) return 2;

  const char* tmp = getenv("TMPDIR");
  std::string scratch_template = std::string(tmp ? tmp : "/tmp") + "/same_output-XXXXXX";
  if (!mkdtemp(scratch_template.data())) {
    perror("same_output: scratch directory");
    return 2;
  }
  const std::string scratch = scratch_template;
  if (!opt.keep.empty()) mkdir(opt.keep.c_str(), 0755);

  const long jobs = opt.jobs > 0 ? opt.jobs : std::max(1l, long(std::thread::hardware_concurrency()));
  Comparison comparison(opt, inputs);
  std::vector<std::thread> threads;
  for (long j = 0; j < jobs; ++j)
    threads.emplace_back(compare_inputs, std::ref(comparison),
                         scratch + "/" + std::to_string(j));
  for (std::thread& t : threads) t.join();
  remove_tree(scratch);
  if (comparison.failures > 0) return 2;
  print_report(comparison, from_files);
  return comparison.differences.empty() ? 0 : 1;
}
