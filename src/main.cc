// Copyright 2026 The tovimar Authors.
// tovimar: converts struct _cfg of cfgdef.h into the Pascal unit cfgdef.pas.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <sys/stat.h>

#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "cfgtest_files.h"
#include "convert.h"
#include "fd_stream.h"
#include "replace_file.h"

namespace {

constexpr char kProgram[] = "tovimar";
constexpr char kHeaderFile[] = "cfgdef.h";
constexpr char kUnitFile[] = "cfgdef.pas";

// The console is DOS text too: every line feed goes out as CR LF.
constexpr char kBanner[] = "\r\nTovimar v1\r\n\r\n";

constexpr char kUsage[] =
    "usage: tovimar\n"
    "Reads the C header cfgdef.h in the current directory, finds struct _cfg\n"
    "and writes the Turbo Pascal unit cfgdef.pas beside it. It takes no\n"
    "arguments but these and reads no settings. See tovimar(1) for the whole\n"
    "story.\n"
    "  --layout-test  also write cfgtest.c and cfgtest.pas, which check the\n"
    "                 unit's layout with your own C and Pascal compilers\n"
    "  -h, --help     print this text and exit\n"
    "  --version      print the version and exit\n";

constexpr char kVersion[] = "tovimar " TOVIMAR_VERSION "\n";

int fail(const char* file, const char* reason) {
  fprintf(stderr, "%s: %s: %s\n", kProgram, file, reason);
  return 1;
}

// Returns true when one of the arguments is `name` or `other_name`.
bool has_argument(int argc, char** argv, const char* name,
                  const char* other_name = nullptr) {
  for (int i = 1; i < argc; ++i)
    if (strcmp(argv[i], name) == 0 ||
        (other_name && strcmp(argv[i], other_name) == 0))
      return true;
  return false;
}

// Prints `text` on standard output; a help or version request touches no
// file and prints no banner.
int print_and_exit(const char* text) {
  fputs(text, stdout);
  return fflush(stdout) == 0 ? 0 : 1;
}

// Opens a quoted include beside cfgdef.h (the current directory). Only a
// regular file is read: a FIFO or a device could hang the run.
IncludeFile open_include(const std::string& name) {
  IncludeFile f;
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    f.error = strerror(errno);
    return f;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    f.error = strerror(errno);
    close(fd);
    return f;
  }
  if (!S_ISREG(st.st_mode)) {
    f.error = S_ISDIR(st.st_mode) ? strerror(EISDIR) : "not a regular file";
    close(fd);
    return f;
  }
  f.identity = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  f.stream = std::make_unique<FdInputStream>(fd);
  return f;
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
  if (has_argument(argc, argv, "--help", "-h")) return print_and_exit(kUsage);
  if (has_argument(argc, argv, "--version"))
    return print_and_exit(kVersion);
  // A closed standard error or output only loses messages, and a file-size
  // limit must end in a reported write error: neither may kill the run.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  fputs(kBanner, stdout);
  fflush(stdout);
  // A header may give a warning for every member: they are written in
  // blocks, not one system call each; exit flushes them.
  static char error_buffer[1 << 16];
  setvbuf(stderr, error_buffer, _IOFBF, sizeof error_buffer);
  const bool layout_test = has_argument(argc, argv, "--layout-test");
  if (argc > 1 + layout_test)
    fprintf(stderr, "%s: warning: arguments are ignored; try '%s --help'\n",
            kProgram, kProgram);

  int in_fd = open(kHeaderFile, O_RDONLY | O_CLOEXEC);
  if (in_fd < 0) return fail(kHeaderFile, strerror(errno));

  Replacement unit;
  if (int err = begin_replacement(kUnitFile, unit))
    return fail(kUnitFile, strerror(err));

  FdReadBuf in_buf(in_fd);
  std::istream in(&in_buf);
  FdWriteBuf out_buf(unit.fd);
  std::ostream out(&out_buf);
  UnitLayout layout;
  const ConvertResult result = convert_header(
      in, out,
      [](const Warning& w) {
        fprintf(stderr, "%s:%ld: warning: %s\n",
                w.file.empty() ? kHeaderFile : w.file.c_str(), w.line,
                w.text.c_str());
      },
      open_include, layout_test ? &layout : nullptr);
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
  const char* file = kUnitFile;
  const int err = layout_test ? commit_with_layout_test(unit, layout, file)
                              : commit_replacement(unit);
  return err == 0 ? 0 : fail(file, strerror(err));
}
