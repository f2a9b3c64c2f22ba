// Copyright 2026 The tovimar Authors.
// tovimar: converts struct _cfg of cfgdef.h into the Pascal unit cfgdef.pas.

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <istream>
#include <ostream>
#include <string>

#include "cfgtest_files.h"
#include "command_line.h"
#include "convert.h"
#include "fd_stream.h"
#include "platform.h"
#include "replace_file.h"

namespace {

constexpr char kProgram[] = "tovimar";
constexpr char kHeaderFile[] = "cfgdef.h";
constexpr char kUnitFile[] = "cfgdef.pas";

// The console is DOS text too: every line feed goes out as CR LF.
constexpr char kBanner[] = "\r\nTovimar v1\r\n\r\n";

constexpr char kVersion[] = "tovimar " TOVIMAR_VERSION "\n";

// The exit statuses that a makefile acts on.
constexpr int kSuccess = 0;  // the unit written, or help or version shown
constexpr int kNothingWritten = 1;
constexpr int kUnitDoesNotMatch = 2;  // written, for inspection only

int fail(const char* file, const char* reason) {
  fprintf(stderr, "%s: %s: %s\n", kProgram, file, reason);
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
int fail_to_begin(const Replacement& unit, int err) {
  if (unit.refused_dir.empty()) return fail(kUnitFile, strerror(err));
  fprintf(stderr, "%s: %s: cannot create a new %s there: %s\n", kProgram,
          unit.refused_dir.c_str(), kUnitFile, strerror(err));
  return kNothingWritten;
}

}  // namespace

int main(int argc, char** argv) {
  if (!open_closed_standard_streams()) return kNothingWritten;
  const CommandLine command_line = parse_command_line(argc, argv);
  if (!command_line.error.empty()) return refuse(command_line.error);
  if (command_line.action == Action::kHelp)
    return print_and_exit(usage_text().c_str());
  if (command_line.action == Action::kVersion) return print_and_exit(kVersion);
  prepare_process();
  // The banner is all a run writes on standard output: a buffer of its
  // size spares stdio the look at the stream that choosing one takes.
  static char banner_buffer[sizeof kBanner];
  setvbuf(stdout, banner_buffer, _IOFBF, sizeof banner_buffer);
  fputs(kBanner, stdout);
  fflush(stdout);
  // A header may give a warning for every member: they are written in
  // blocks, not one system call each; exit flushes them.
  static char error_buffer[1 << 16];
  setvbuf(stderr, error_buffer, _IOFBF, sizeof error_buffer);
  if (!command_line.operands.empty())
    fprintf(stderr, "%s: warning: arguments are ignored; try '%s --help'\n",
            kProgram, kProgram);

  int in_fd = open_header(kHeaderFile);
  if (in_fd < 0) return fail(kHeaderFile, strerror(errno));

  Replacement unit;
  if (int err = begin_replacement(kUnitFile, unit))
    return fail_to_begin(unit, err);

  FdReadBuf in_buf(in_fd);
  std::istream in(&in_buf);
  FdWriteBuf out_buf(unit.fd);
  std::ostream out(&out_buf);
  bool layout_broken = false;
  UnitLayout layout;
  const ConvertResult result = convert_header(
      in, out,
      [&layout_broken](const Warning& w) {
        fprintf(stderr, "%s:%ld: warning: %s\n",
                w.file.empty() ? kHeaderFile : w.file.c_str(), w.line,
                w.text.c_str());
        layout_broken = layout_broken || breaks_layout(w.text);
      },
      open_include, command_line.macros,
      command_line.layout_test ? &layout : nullptr);
  out.flush();
  close(in_fd);

  if (in_buf.error() != 0) {
    abort_replacement(unit);
    return fail(kHeaderFile, strerror(in_buf.error()));
  }
  if (!result.head_found) {
    abort_replacement(unit);
    return fail(kHeaderFile,
                result.head_inactive
                    ? "'struct _cfg' is defined only in code that #if leaves out"
                    : "no definition of 'struct _cfg' found");
  }
  if (out_buf.error() != 0) {
    abort_replacement(unit);
    return fail(kUnitFile, strerror(out_buf.error()));
  }
  if (!result.const_section.empty()) {
    // The constants are known only at the end: the written unit is moved
    // up in place to make room for them, with no second copy on disk.
    const std::string& constants = result.const_section;
    if (int err = insert_into_file(unit.fd, long(kConstOffset),
                                   constants.data(), constants.size())) {
      abort_replacement(unit);
      return fail(kUnitFile, strerror(err));
    }
  }
  const char* file = kUnitFile;
  const int err = command_line.layout_test
                      ? commit_with_layout_test(unit, layout, file)
                      : commit_replacement(unit);
  if (err != 0) return fail(file, strerror(err));
  return layout_broken ? kUnitDoesNotMatch : kSuccess;
}
