// Copyright 2026 The tovimar Authors.
// tovimar: converts struct _cfg of cfgdef.h, or the records named of any
// header, into a Pascal unit.

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <charconv>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cfgtest.h"
#include "cfgtest_files.h"
#include "char_class.h"
#include "command_line.h"
#include "convert.h"
#include "fd_stream.h"
#include "platform.h"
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

// Reports a unit that cannot be begun: the directory is named when it is
// the one that refuses a new file.
int fail_to_begin(const Replacement& unit, const std::string& unit_file,
                  int err) {
  if (unit.refused_dir.empty()) return fail(unit_file, strerror(err));
  fprintf(stderr, "%s: %s: cannot create a new %s there: %s\n", kProgram,
          shown(unit.refused_dir).c_str(), shown(unit_file).c_str(),
          strerror(err));
  return kNothingWritten;
}

// The directory part of `path`, with its '/', or "".
std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The current directory, or "" when it cannot be had.
std::string current_dir() {
  std::string dir(4096, '\0');
  if (!getcwd(&dir[0], dir.size())) return std::string();
  dir.resize(strlen(dir.c_str()));
  return dir;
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
    const bool reached = is_same_file(fd, beside_header(include_dir, name));
    close(fd);
    if (!reached)
      return fail(given, "cannot be named from the header's directory; give "
                         "it by an absolute path");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!open_closed_standard_streams()) return kNothingWritten;
  const CommandLine command_line = parse_command_line(argc, argv);
  if (!command_line.error.empty()) return refuse(command_line.error);
  if (command_line.action == Action::kHelp)
    return print_and_exit(usage_text().c_str());
  if (command_line.action == Action::kVersion) return print_and_exit(kVersion);
  RunNames run = choose_names(command_line.header, command_line.output,
                              command_line.records);
  run.names.portable = command_line.portable;
  run.names.all = command_line.all;
  run.names.constants = command_line.constants;
  if (!run.error.empty()) {
    fprintf(stderr, "%s: %s\n", kProgram, run.error.c_str());
    return kNothingWritten;
  }
  const std::string& header = run.header;
  const std::string& unit_file = run.unit_file;
  // The layout test goes beside the unit and includes the header by the
  // name a C compiler there would find it by.
  const std::string layout_test_dir = directory_of(unit_file);
  LayoutTest layout_test;
  if (command_line.layout_test) {
    layout_test.unit = run.names.unit;
    layout_test.portable = command_line.portable;
    layout_test.program = layout_test_name(run.names.unit);
    layout_test.include = include_name(header, layout_test_dir, current_dir());
    for (const std::string& given : command_line.compiler.includes)
      layout_test.prerequisites.push_back(
          include_name(given, layout_test_dir, current_dir()));
    if (const std::string why = layout_test_refused(layout_test); !why.empty()) {
      fprintf(stderr, "%s: %s\n", kProgram, why.c_str());
      return kNothingWritten;
    }
  }
  prepare_process();
  // The banner is all a run writes on standard output: a buffer of its
  // size spares stdio the look at the stream that choosing one takes.
  static char banner_buffer[sizeof kBanner];
  setvbuf(stdout, banner_buffer, _IOFBF, sizeof banner_buffer);
  if (!command_line.quiet) fputs(kBanner, stdout);
  fflush(stdout);
  // A header may give a warning for every member: they are written in
  // blocks, not one system call each; exit flushes them.
  static char error_buffer[1 << 16];
  setvbuf(stderr, error_buffer, _IOFBF, sizeof error_buffer);
  for (const std::string& w : run.warnings)
    fprintf(stderr, "%s: warning: %s\n", kProgram, w.c_str());

  int in_fd = open_header(header.c_str());
  if (in_fd < 0) return fail(header, strerror(errno));
  // The unit may not take the header's place, by whatever name.
  if (is_same_file(in_fd, unit_file)) {
    close(in_fd);
    return fail(header, "the unit would be written over the header; give "
                        "another file name with -o");
  }
  // Nor may the layout test.
  if (command_line.layout_test &&
      (is_same_file(in_fd, layout_test_c_file(layout_test_dir, layout_test)) ||
       is_same_file(in_fd,
                    layout_test_pascal_file(layout_test_dir, layout_test)))) {
    close(in_fd);
    return fail(header, "the layout test would be written over the header");
  }

  CompilerSettings compiler = command_line.compiler;
  if (int status = name_prerequisites(compiler, run.include_dir)) {
    close(in_fd);
    return status;
  }

  Replacement unit;
  if (int err = begin_replacement(unit_file, unit))
    return fail_to_begin(unit, unit_file, err);

  FdReadBuf in_buf(in_fd);
  std::istream in(&in_buf);
  FdWriteBuf out_buf(unit.fd);
  std::ostream out(&out_buf);
  bool layout_broken = false;
  std::vector<UnitLayout> layouts;
  const IncludeOpener open_beside = [&run](const std::string& name) {
    return open_include(beside_header(run.include_dir, name));
  };
  const std::string header_shown = shown(header);
  const std::string dir_shown = shown(run.include_dir);
  // The file a warning is about as it is cited: an include by the path
  // read; "<command line>", the text of the -D options, is no file.
  const auto cited = [&](const Warning& w) {
    if (w.file.empty()) return header_shown;
    // A prerequisite header by the path it was given.
    for (size_t i = 0; i < compiler.includes.size(); ++i)
      if (w.file == compiler.includes[i])
        return shown(command_line.compiler.includes[i]);
    if (w.file[0] != '<' && !dir_shown.empty())
      return beside_header(dir_shown, w.file);
    return w.file;
  };
  // A header may warn of every member: each line is put together in one
  // reused string and written at once, the header's name not copied.
  std::string warning_line, included;
  const auto put_warning = [&](const Warning& w) {
    const std::string* file = &header_shown;
    if (!w.file.empty()) {
      included = cited(w);
      file = &included;
    }
    // As printf's %s would, each text ends at a NUL byte.
    warning_line.assign(file->c_str());
    char number[24];
    number[0] = ':';
    const auto end = std::to_chars(number + 1, number + sizeof number, w.line);
    warning_line.append(number, end.ptr);
    warning_line += ": warning: ";
    warning_line.append(w.text.c_str());
    warning_line += '\n';
    fwrite(warning_line.data(), 1, warning_line.size(), stderr);
    layout_broken = layout_broken || breaks_layout(w.kind);
  };
  const ConvertResult result = convert_header(
      in, out, put_warning,
      open_beside, compiler, run.names,
      command_line.layout_test ? &layouts : nullptr);
  out.flush();
  close(in_fd);

  if (in_buf.error() != 0) {
    abort_replacement(unit);
    return fail(header, strerror(in_buf.error()));
  }
  if (!result.missing_record.empty()) {
    abort_replacement(unit);
    fprintf(stderr, "%s: no struct or union '%s' in %s\n", kProgram,
            result.missing_record.c_str(), header_shown.c_str());
    return kNothingWritten;
  }
  if (!result.head_found) {
    abort_replacement(unit);
    return fail(header,
                result.head_inactive
                    ? "'struct _cfg' is defined only in code that #if leaves out"
                    : "no definition of 'struct _cfg' found");
  }
  if (out_buf.error() != 0) {
    abort_replacement(unit);
    return fail(unit_file, strerror(out_buf.error()));
  }
  if (!result.late_head.empty()) {
    // The constants are known only at the end: the written unit is moved
    // up in place to make room for them, with no second copy on disk.
    const std::string& late = result.late_head;
    if (int err = insert_into_file(unit.fd, long(result.insert_at),
                                   late.data(), late.size())) {
      abort_replacement(unit);
      return fail(unit_file, strerror(err));
    }
  }
  std::string file = unit_file;
  int err = 0;
  if (command_line.layout_test) {
    LayoutTest test = layout_test;
    test.cited = header_shown;
    for (UnitLayout& record : layouts)
      for (Warning& w : record.lost_because)
        if (!w.file.empty()) w.file = cited(w);
    test.records = std::move(layouts);
    err = commit_with_layout_test(unit, test, layout_test_dir, file);
  } else {
    err = commit_replacement(unit);
  }
  if (err != 0) return fail(file, strerror(err));
  return layout_broken ? kUnitDoesNotMatch : kSuccess;
}
