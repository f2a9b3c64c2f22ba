// Copyright 2026 The tovimar Authors.
// tovimar: converts struct _cfg of cfgdef.h into the Pascal unit cfgdef.pas.

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <istream>
#include <ostream>
#include <string>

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

// Replaces the unit being written by a copy with `constants` in place.
int insert_constants(Replacement& unit, const std::string& constants) {
  Replacement with;
  if (int err = begin_replacement(kUnitFile, with)) return err;
  std::string head(kUnitHead.substr(0, kConstOffset));
  head += constants;
  int err = write_all(with.fd, head.data(), head.size());
  if (err == 0) err = copy_file_tail(unit.fd, long(kConstOffset), with.fd);
  if (err != 0) {
    abort_replacement(with);
    return err;
  }
  abort_replacement(unit);
  unit = with;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine command_line = parse_command_line(argc, argv);
  if (!command_line.error.empty()) return refuse(command_line.error);
  if (command_line.action == Action::kHelp)
    return print_and_exit(usage_text().c_str());
  if (command_line.action == Action::kVersion) return print_and_exit(kVersion);
  prepare_process();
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
    return fail(kUnitFile, strerror(err));

  FdReadBuf in_buf(in_fd);
  std::istream in(&in_buf);
  FdWriteBuf out_buf(unit.fd);
  std::ostream out(&out_buf);
  bool layout_broken = false;
  const ConvertResult result = convert_header(
      in, out,
      [&layout_broken](const Warning& w) {
        fprintf(stderr, "%s:%ld: warning: %s\n",
                w.file.empty() ? kHeaderFile : w.file.c_str(), w.line,
                w.text.c_str());
        layout_broken = layout_broken || breaks_layout(w.text);
      },
      open_include, command_line.macros);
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
    // The constants are known only at the end: the unit is written again,
    // with them, to a second temporary file that replaces the first.
    if (int err = insert_constants(unit, result.const_section)) {
      abort_replacement(unit);
      return fail(kUnitFile, strerror(err));
    }
  }
  if (int err = commit_replacement(unit)) return fail(kUnitFile, strerror(err));
  return layout_broken ? kUnitDoesNotMatch : kSuccess;
}
