// Copyright 2026 The tovimar Authors.
// tovimar: converts struct _cfg of cfgdef.h into the Pascal unit cfgdef.pas.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <istream>
#include <ostream>

#include "convert.h"
#include "fd_stream.h"
#include "replace_file.h"

namespace {

constexpr char kProgram[] = "tovimar";
constexpr char kHeaderFile[] = "cfgdef.h";
constexpr char kUnitFile[] = "cfgdef.pas";

// The console is DOS text too: every line feed goes out as CR LF.
constexpr char kBanner[] = "\r\nTovimar v1\r\n\r\n";

int fail(const char* file, const char* reason) {
  fprintf(stderr, "%s: %s: %s\n", kProgram, file, reason);
  return 1;
}

}  // namespace

int main() {
  fputs(kBanner, stdout);
  fflush(stdout);
  // A file-size limit must end in a reported write error, not a signal.
  signal(SIGXFSZ, SIG_IGN);

  int in_fd = open(kHeaderFile, O_RDONLY | O_CLOEXEC);
  if (in_fd < 0) return fail(kHeaderFile, strerror(errno));

  Replacement unit;
  if (int err = begin_replacement(kUnitFile, unit))
    return fail(kUnitFile, strerror(err));

  FdReadBuf in_buf(in_fd);
  std::istream in(&in_buf);
  FdWriteBuf out_buf(unit.fd);
  std::ostream out(&out_buf);
  const ConvertResult result =
      convert_header(in, out, [](const Warning& w) {
        fprintf(stderr, "%s:%ld: warning: %s\n", kHeaderFile, w.line,
                w.text.c_str());
      });
  out.flush();
  close(in_fd);

  if (in_buf.error() != 0) {
    abort_replacement(unit);
    return fail(kHeaderFile, strerror(in_buf.error()));
  }
  if (!result.head_found) {
    abort_replacement(unit);
    return fail(kHeaderFile, "no line beginning with 'struct _cfg' found");
  }
  if (out_buf.error() != 0) {
    abort_replacement(unit);
    return fail(kUnitFile, strerror(out_buf.error()));
  }
  if (int err = commit_replacement(unit)) return fail(kUnitFile, strerror(err));
  return 0;
}
