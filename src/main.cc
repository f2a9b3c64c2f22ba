// Copyright 2026 The tovimar Authors.
// tovimar: converts struct _cfg of cfgdef.h, or the records named of any
// header, into a Pascal unit.

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cfgtest.h"
#include "cfgtest_files.h"
#include "char_class.h"
#include "command_line.h"
#include "convert.h"
#include "decimal_digits.h"
#include "fd_stream.h"
#include "platform.h"
#include "platform_paths.h"
#include "replace_file.h"
#include "unit_names.h"
#include "warning.h"

namespace {

constexpr char kProgram[] = "tovimar";

// The console is DOS text too: every line feed goes out as CR LF.
constexpr char kBanner[] = "\r\nTovimar v1\r\n\r\n";

constexpr char kVersion[] = "tovimar " TOVIMAR_VERSION "\n";

// The exit statuses that a makefile acts on.
constexpr int kSuccess = 0;  // the unit written, or help or version shown
constexpr int kNothingWritten = 1;
constexpr int kUnitDoesNotMatch = 2;  // written, for inspection only

// A path as messages show it: control bytes of a name given on the
// command line are written as \xNN, so a message stays one line.
std::string shown(const std::string& path) {
  std::string out;
  append_escaped(out, path, true);
  return out;
}

int fail(const std::string& file, const char* reason) {
  fprintf(stderr, "%s: %s: %s\n", kProgram, shown(file).c_str(), reason);
  return kNothingWritten;
}

// Names that the unit or its layout test cannot be written with are
// refused as the command line is: one line, no banner.
int refuse_names(const std::string& why) {
  fprintf(stderr, "%s: %s\n", kProgram, why.c_str());
  return kNothingWritten;
}

// A command line that is refused reads and writes nothing, and prints no
// banner: one line that says why.
int refuse(const std::string& why) {
  fprintf(stderr, "%s: %s; try '%s --help'\n", kProgram, why.c_str(), kProgram);
  return kNothingWritten;
}

// Prints `text` on standard output; a help or version request touches no
// file and prints no banner.
int print_and_exit(const char* text) {
  fputs(text, stdout);
  return fflush(stdout) == 0 ? kSuccess : kNothingWritten;
}

// The warnings of the run that are put together but not yet written.
const WarningText* unwritten_warnings = nullptr;

// Ends a run that memory ran out for: the message goes out at once,
// after the warnings before it, no temporary file stays and the old
// files are as they were.
[[noreturn]] void out_of_memory() {
  if (unwritten_warnings) {
    const std::string_view lines = unwritten_warnings->view();
    fwrite(lines.data(), 1, lines.size(), stderr);
  }
  fflush(stderr);
  fputs("tovimar: out of memory\n", stderr);  // needs no memory of its own
  fflush(stderr);
  remove_temporary_files();
  _exit(kNothingWritten);
}

// Reports a unit that cannot be begun: the directory is named when it is
// the one that refuses a new file.
int fail_to_begin(const Replacement& unit, const std::string& unit_file,
                  int err) {
  if (unit.refused_dir.empty())
    return fail(unit_file, replacement_error_text(err));
  fprintf(stderr, "%s: %s: cannot create a new %s there: %s\n", kProgram,
          shown(unit.refused_dir).c_str(), shown(unit_file).c_str(),
          strerror(err));
  return kNothingWritten;
}

// The current directory, or "" when it cannot be had.
std::string current_dir() {
  std::string dir(4096, '\0');
  if (!getcwd(&dir[0], dir.size())) return std::string();
  dir.resize(strlen(dir.c_str()));
  return dir;
}

// The directory part of `path`, with its separator, or "".
std::string directory_of(const std::string& path) {
  return path.substr(0, base_name_start(path));
}

// The name by which the layout test in `test_dir` includes `header`
// (whose directory is `header_dir`): worked out from the real places of
// both directories, so that a link on the way, or "link/..", leads the C
// compiler where it leads the system; by the names as given when a real
// place cannot be had.
std::string layout_test_include(const std::string& header,
                                const std::string& header_dir,
                                const std::string& test_dir) {
  const std::string real_header_dir = real_directory(header_dir);
  const std::string real_test_dir = real_directory(test_dir);
  if (real_header_dir.empty() || real_test_dir.empty())
    return include_name(header, test_dir, current_dir());
  return include_name(real_header_dir + "/" + header.substr(base_name_start(header)),
                      real_test_dir + "/", std::string());
}

// Why the layout test `test` cannot be written, or "".
std::string layout_test_refused(const LayoutTest& test) {
  if (lower_case(test.program) == lower_case(test.unit))
    return "the layout test " + quoted(test.program + ".pas") +
           " would take the unit's place; give the unit another file name "
           "with -o";
  std::vector<std::string> named = test.prerequisites;
  named.push_back(test.include);
  for (const std::string& name : named)
    for (char c : name)
      if (c == '"' || static_cast<unsigned char>(c) < 0x20)
        return "the header " + quoted(name) +
               " cannot be named in the layout test's #include";
  return std::string();
}

// Names each prerequisite header of `compiler`, given from the current
// directory as cc -include names it, as the header's own #include would
// name it from `include_dir`. Returns 0, or the exit status once a
// prerequisite that cannot be read, or reached by that name, is reported.
int name_prerequisites(CompilerSettings& compiler, const std::string& include_dir) {
  for (std::string& name : compiler.includes) {
    const int fd = open_header(name.c_str());
    if (fd < 0) return fail(name, strerror(errno));
    const std::string given = name;
    if (beside_header(include_dir, given) != given)
      name = include_name(given, include_dir, current_dir());
    // A name with ".." is taken by the system through a link: it must
    // still reach the file given.
    const std::string identity = identity_of(fd);
    const bool reached =
        !identity.empty() &&
        identity == identity_of(beside_header(include_dir, name));
    close(fd);
    if (!reached)
      return fail(given, "cannot be named from the header's directory; give "
                         "it by an absolute path");
  }
  return 0;
}

// A file the run reads: the header or an include, by its identity and
// by the name messages give it.
struct ReadFile {
  std::string identity, name;
};

// A file the run replaces, with the name messages give it and what it is
// ("the unit").
struct Output {
  Replacement* replacement;
  std::string file, what;
};

// The identity of the file that `r` replaces: its own when it exists,
// else its directory's and its name, so that two outputs of one name, by
// whatever path, are found to be one; "" when it cannot be had.
std::string output_identity(const Replacement& r) {
  const std::string own = identity_of(r.target);
  if (!own.empty()) return own;
  const size_t base = base_name_start(r.target);
  const std::string dir = identity_of(base == 0 ? std::string(".")
                                                : r.target.substr(0, base));
  if (dir.empty()) return dir;
  const std::string name = r.target.substr(base);
  return dir + "/" + (kWindowsPaths ? lower_case(name) : name);
}

// Why `outputs` may not replace their files, with the file it concerns in
// `file`, or "": an output may not take the place of a file the run
// reads, of the file that standard output or error goes to, or of
// another output. The unit comes last.
std::string outputs_refused(const std::vector<Output>& outputs,
                            const std::vector<ReadFile>& read,
                            std::string& file) {
  const std::string standard[2] = {identity_of(1), identity_of(2)};
  std::vector<std::string> seen;
  for (const Output& o : outputs) {
    const std::string id = output_identity(*o.replacement);
    seen.push_back(id);
    if (id.empty()) continue;
    file = o.file;
    for (const ReadFile& r : read)
      if (r.identity == id) {
        file = r.name;
        return o.what + " would be written over this file, which the run "
                        "reads" +
               (&o == &outputs.back() ? "; give another file name with -o"
                                      : "");
      }
    if (id == standard[0] || id == standard[1])
      return o.what + " would be written over the file that standard " +
             (id == standard[0] ? "output" : "error") + " goes to";
    for (size_t i = 0; i + 1 < seen.size(); ++i)
      if (seen[i] == id)
        return o.what + " and " + outputs[i].what + " would be one file";
  }
  return std::string();
}

// Reports the commit of `outputs` that failed: the file and the error,
// and when some were replaced before it, which were and which were not.
int fail_to_commit(const CommitResult& result,
                   const std::vector<Output>& outputs) {
  std::string why = replacement_error_text(result.error);
  if (result.replaced > 0) {
    why += "; replaced all the same:";
    for (size_t i = 0; i < result.replaced; ++i)
      why += " " + shown(outputs[i].file);
    why += "; kept as they were:";
    for (size_t i = result.replaced; i < outputs.size(); ++i)
      why += " " + shown(outputs[i].file);
  }
  return fail(outputs[result.failed].file, why.c_str());
}

// Names the layout test of the run `run` in `test_dir` in `test`: the
// unit it uses, its program, and the name by which it includes the header,
// the one a C compiler there would find it by. Returns why it cannot be
// written, or "".
std::string plan_layout_test(const RunNames& run,
                             const CompilerSettings& compiler,
                             const std::string& test_dir, LayoutTest& test) {
  test.unit = run.names.unit;
  test.portable = run.names.portable;
  test.program = layout_test_name(run.names.unit);
  test.include = layout_test_include(run.header, run.include_dir, test_dir);
  for (const std::string& given : compiler.includes)
    test.prerequisites.push_back(
        layout_test_include(given, directory_of(given), test_dir));
  return layout_test_refused(test);
}

// Prints the banner, unless `quiet`, and sets standard error up for the
// warnings, the first of them `warnings` about the names.
void start_output(bool quiet, const std::vector<std::string>& warnings) {
  // The banner is all a run writes on standard output: one call writes
  // it, with no stdio buffer to set up for it. A failed write only loses
  // it, as it would through stdio.
  for (std::string_view left(kBanner, quiet ? 0 : sizeof kBanner - 1);
       !left.empty();) {
    const auto put = write(1, left.data(), left.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    left.remove_prefix(size_t(put));
  }
  // A header may give a warning for every member: they are written in
  // blocks, not one system call each; the end of the process writes out
  // the last.
  static char error_buffer[1 << 16];
  setvbuf(stderr, error_buffer, _IOFBF, sizeof error_buffer);
  for (const std::string& w : warnings)
    fprintf(stderr, "%s: warning: %s\n", kProgram, w.c_str());
}

// Why the header open on `fd`, whose identity is `header_id`, cannot be
// read, or nullptr: it is no file of its own, or the unit or the layout
// test `test` (null: none) in `test_dir` would take its place; found
// before anything is converted.
const char* header_unusable(int fd, const std::string& header_id,
                            const std::string& unit_file,
                            const LayoutTest* test, const std::string& test_dir) {
  if (const char* why = header_refused(fd)) return why;
  if (header_id.empty()) return nullptr;
  if (identity_of(unit_file) == header_id)
    return "the unit would be written over the header; give another file "
           "name with -o";
  if (test && (identity_of(layout_test_c_file(test_dir, *test)) == header_id ||
               identity_of(layout_test_pascal_file(test_dir, *test)) == header_id))
    return "the layout test would be written over the header";
  return nullptr;
}

// Finishes the unit written to `unit` by a conversion that gave `result`,
// with the errors met reading the header (`read_error`) and writing the
// unit (`write_error`): puts the constants in place. Returns 0, or the exit
// status of the failure it reports; the caller then aborts the unit.
int finish_unit(const ConvertResult& result, int read_error, int write_error,
                Replacement& unit, const std::string& header,
                const std::string& unit_file) {
  if (read_error != 0) return fail(header, strerror(read_error));
  if (!result.missing_record.empty()) {
    fprintf(stderr, "%s: no struct or union '%s' in %s\n", kProgram,
            result.missing_record.c_str(), shown(header).c_str());
    return kNothingWritten;
  }
  if (!result.head_found && result.head_nested_line != 0) {
    const std::string why =
        "'struct _cfg' is defined only inside another record, at line " +
        std::to_string(result.head_nested_line) + "; give -r _cfg to convert it";
    return fail(header, why.c_str());
  }
  if (!result.head_found)
    return fail(header,
                result.head_inactive
                    ? "'struct _cfg' is defined only in code that #if leaves out"
                    : "no definition of 'struct _cfg' found");
  if (write_error != 0) return fail(unit_file, strerror(write_error));
  if (result.late_head.empty()) return 0;
  // The constants are known only at the end: the written unit is moved up
  // in place to make room for them, with no second copy on disk.
  const std::string& late = result.late_head;
  if (int err = insert_into_file(unit.fd, long(result.insert_at), late.data(),
                                 late.size()))
    return fail(unit_file, strerror(err));
  return 0;
}

// Writes the layout test `test` (null: none) in `test_dir` and replaces
// its files and the unit `unit` together, once none is found to take the
// place of a file of `read`, of standard output or error, or of another.
// Returns 0, or the exit status of the failure it reports.
int commit_outputs(Replacement& unit, const std::string& unit_file,
                   const LayoutTest* test, const std::string& test_dir,
                   const std::vector<ReadFile>& read) {
  std::vector<Output> outputs;
  LayoutTestFiles test_files;
  if (test) {
    std::string file;
    if (int err = write_layout_test(*test, test_dir, test_files, file)) {
      abort_replacement(unit);
      return fail(file, replacement_error_text(err));
    }
    outputs.push_back({&test_files.c_file, layout_test_c_file(test_dir, *test),
                       "the layout test " + quoted(test->program + ".c")});
    outputs.push_back({&test_files.pascal_file,
                       layout_test_pascal_file(test_dir, *test),
                       "the layout test " + quoted(test->program + ".pas")});
  }
  // The unit is renamed last: until then the old one stands.
  outputs.push_back({&unit, unit_file, "the unit"});
  std::string refused_file;
  if (const std::string why = outputs_refused(outputs, read, refused_file);
      !why.empty()) {
    for (Output& o : outputs) abort_replacement(*o.replacement);
    return fail(refused_file, why.c_str());
  }
  if (outputs.size() == 1) {
    if (int err = commit_replacement(unit))
      return fail(unit_file, replacement_error_text(err));
    return 0;
  }
  std::vector<Replacement*> list;
  for (Output& o : outputs) list.push_back(o.replacement);
  const CommitResult committed = commit_together(list);
  return committed.error != 0 ? fail_to_commit(committed, outputs) : 0;
}

// Prints the warnings, each as one line "FILE:LINE: warning: TEXT", and
// notes whether one says the unit no longer has the C layout.
struct WarningPrinter {
  std::string header;       // the header as messages show it
  std::string include_dir;  // its directory, as shown
  // The prerequisite headers as the header's #include names them, and as
  // the command line gave them.
  const std::vector<std::string>* prerequisites;
  const std::vector<std::string>* prerequisites_given;
  bool layout_broken = false;
  // Reused from warning to warning: a header may warn of every member.
  std::string included = std::string();
  // The lines put and not yet written: a header may warn of every member,
  // and the lines go out in blocks of some 4 KiB, one call each.
  WarningText lines = WarningText();
  static constexpr size_t kBlock = 4096;

  // The file a warning is about as it is cited: an include by the path
  // read, a prerequisite by the path given; "<command line>", the text of
  // the -D options, is no file.
  std::string cited(std::string_view file) const {
    if (file.empty()) return header;
    for (size_t i = 0; i < prerequisites->size(); ++i)
      if (file == (*prerequisites)[i])
        return shown((*prerequisites_given)[i]);
    if (file[0] != '<' && !include_dir.empty())
      return beside_header(include_dir, std::string(file));
    return std::string(file);
  }

  // Puts `w` as one line, written with the next block.
  static void put(void* printer, const WarningView& w) {
    static_cast<WarningPrinter*>(printer)->put(w);
  }
  void put(const WarningView& w) {
    // As printf's %s would, each text ends at a NUL byte. The header's
    // name, as shown, and the text, escaped by the diagnostics, hold none.
    std::string_view name = header;
    if (!w.file.empty()) {
      included = cited(w.file);
      name = included.c_str();
    }
    // "NAME:LINE: warning: TEXT\n" written in place.
    static constexpr std::string_view kWarning = ": warning: ";
    char* at = lines.room_for(name.size() + 1 + kNumberRoom + kWarning.size() +
                              w.text.size() + 1);
    std::memcpy(at, name.data(), name.size());
    at += name.size();
    *at++ = ':';
    at = put_line_number(at, w.line);
    std::memcpy(at, kWarning.data(), kWarning.size());
    at += kWarning.size();
    std::memcpy(at, w.text.data(), w.text.size());
    at += w.text.size();
    *at++ = '\n';
    lines.end_at(at);
    if (lines.view().size() >= kBlock) write();
    layout_broken = layout_broken || breaks_layout(w.kind);
  }

  // The room a line number is written in: more than the most digits of
  // a long, its sign with them.
  static constexpr size_t kNumberRoom = 24;
  // Writes `line` in decimal at `at`, in room of kNumberRoom bytes, and
  // returns the end of its digits.
  static char* put_line_number(char* at, long line) {
    if (line < 0) return std::to_chars(at, at + kNumberRoom, line).ptr;
    return put_decimal(at, static_cast<unsigned long>(line));
  }

  // Writes the lines put so far.
  void write() {
    fwrite(lines.view().data(), 1, lines.view().size(), stderr);
    lines.clear();
  }
};

// The run of the program with the command line `argv`: ends the process
// once the unit is in place, else returns the exit status.
int run(int argc, char** argv) {
  std::set_new_handler(out_of_memory);
  if (!open_closed_standard_streams()) return kNothingWritten;
  const CommandLine command_line = parse_command_line(argc, argv);
  if (!command_line.error.empty()) return refuse(command_line.error);
  if (command_line.action == Action::kHelp)
    return print_and_exit(usage_text().c_str());
  if (command_line.action == Action::kVersion) return print_and_exit(kVersion);
  RunNames run = choose_names(command_line.header, command_line.output,
                              command_line.records, command_line.portable);
  if (!run.error.empty()) return refuse_names(run.error);
  run.names.all = command_line.all;
  run.names.constants = command_line.constants;
  const std::string& header = run.header;
  const std::string& unit_file = run.unit_file;
  // The layout test goes beside the unit.
  const std::string layout_test_dir = directory_of(unit_file);
  LayoutTest layout_test;
  const LayoutTest* test = command_line.layout_test ? &layout_test : nullptr;
  if (test) {
    const std::string why = plan_layout_test(run, command_line.compiler,
                                             layout_test_dir, layout_test);
    if (!why.empty()) return refuse_names(why);
  }
  prepare_process();
  start_output(command_line.quiet, run.warnings);
  int in_fd = open_header(header.c_str());
  if (in_fd < 0) return fail(header, strerror(errno));
  std::vector<ReadFile> read_files = {{identity_of(in_fd), header}};
  if (const char* why = header_unusable(in_fd, read_files.front().identity,
                                        unit_file, test, layout_test_dir)) {
    close(in_fd);
    return fail(header, why);
  }
  CompilerSettings compiler = command_line.compiler;
  if (int status = name_prerequisites(compiler, run.include_dir)) {
    close(in_fd);
    return status;
  }
  Replacement unit;
  if (int err = begin_replacement(unit_file, unit))
    return fail_to_begin(unit, unit_file, err);
  FdReader in(in_fd);
  FdWriter out(unit.fd);
  std::vector<UnitLayout> layouts;
  // Every include read is noted: no output may take its place.
  const IncludeOpener open_beside = [&run, &read_files](const std::string& name) {
    const std::string path = beside_header(run.include_dir, name);
    IncludeFile f = open_include(path);
    if (f.stream) read_files.push_back({f.identity, path});
    return f;
  };
  WarningPrinter printer{shown(header), shown(run.include_dir),
                         &compiler.includes, &command_line.compiler.includes};
  unwritten_warnings = &printer.lines;
  const WarningSink put_warning(&WarningPrinter::put, &printer);
  // Copied: the includes opened are added to read_files as it runs.
  const std::string header_identity = read_files.front().identity;
  const ConvertResult result = convert_header_to_exit(
      in, out, put_warning, open_beside, compiler, run.names,
      command_line.layout_test ? &layouts : nullptr, header_identity);
  // Every warning is out before anything else is said.
  printer.write();
  unwritten_warnings = nullptr;
  out.flush();
  close(in_fd);

  if (int status = finish_unit(result, in.error(), out.error(), unit,
                               header, unit_file)) {
    abort_replacement(unit);
    return status;
  }
  if (test) {
    layout_test.cited = printer.header;
    for (UnitLayout& record : layouts)
      for (Warning& w : record.lost_because)
        if (!w.file.empty()) w.file = printer.cited(w.file);
    layout_test.records = std::move(layouts);
    // With --all, a header may define no record: a test of nothing would
    // tell the user nothing.
    if (layout_test.records.empty()) {
      abort_replacement(unit);
      return fail(header, "no struct or union for the layout test to check");
    }
  }
  if (int status =
          commit_outputs(unit, unit_file, test, layout_test_dir, read_files))
    return status;
  // Done: the process ends here, the run's objects left to the exit, as
  // its tables are.
  end_process(printer.layout_broken ? kUnitDoesNotMatch : kSuccess);
}

}  // namespace

int main(int argc, char** argv) { end_process(run(argc, argv)); }
