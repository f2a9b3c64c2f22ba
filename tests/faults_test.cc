// Copyright 2026 The tovimar Authors.
// Faults and bad input, end to end on the built program: whatever happens,
// the result is a well-formed unit or a clean failure that kept the old one.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert.h"
#include "run_program.h"
#include "tovimar_run.h"
#include "unit_check.h"

namespace {

const char kOldUnit[] = "unit cfgdef; { the unit from last time }\r\n";

std::string many_members(int count) {
  std::string text = "struct _cfg\n{\n";
  for (int i = 0; i < count; ++i)
    text += "  char member_number_" + std::to_string(i) + "[12];\n";
  return text + "};\n";
}

TEST(Faults, WriteFailingPartWayKeepsTheOldUnit) {
  const std::string dir = make_temp_dir();
  ASSERT_TRUE(write_file(dir + "/cfgdef.h", many_members(5000)));
  ASSERT_TRUE(write_file(dir + "/cfgdef.pas", kOldUnit));
  RunOptions options;
  options.file_size_limit = 10000;  // the unit needs about 250 kB
  RunResult r = run_program({TOVIMAR_PATH}, dir, options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, "tovimar: cfgdef.pas: File too large\n");
  std::string unit;
  ASSERT_TRUE(read_file(dir + "/cfgdef.pas", unit));
  EXPECT_EQ(unit, kOldUnit);
  EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
  remove_tree(dir);
}

// Starts tovimar on a header that is a FIFO, feeds it until its temporary
// unit holds data, then sends `sig`: the run is stopped mid-conversion
// every time, not by luck of timing.
void interrupt_mid_conversion(int sig, const std::string& dir) {
  ASSERT_EQ(mkfifo((dir + "/cfgdef.h").c_str(), 0600), 0);
  ASSERT_TRUE(write_file(dir + "/cfgdef.pas", kOldUnit));
  const pid_t pid = start_program({TOVIMAR_PATH}, dir);
  int fifo = open((dir + "/cfgdef.h").c_str(), O_WRONLY);
  ASSERT_GE(fifo, 0);
  const std::string chunk = many_members(2000);
  bool temp_has_data = false;
  for (int round = 0; round < 2000 && !temp_has_data; ++round) {
    // Members only after the first round: the body goes on and on.
    const std::string text =
        round == 0 ? chunk.substr(0, chunk.size() - 3)
                   : chunk.substr(14, chunk.size() - 17);
    ASSERT_EQ(write(fifo, text.data(), text.size()), ssize_t(text.size()));
    for (const std::string& name : leftovers(dir)) {
      struct stat st;
      if (stat((dir + "/" + name).c_str(), &st) == 0 && st.st_size > 0)
        temp_has_data = true;
    }
  }
  ASSERT_TRUE(temp_has_data);
  kill(pid, sig);
  close(fifo);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), sig);
  std::string unit;
  ASSERT_TRUE(read_file(dir + "/cfgdef.pas", unit));
  EXPECT_EQ(unit, kOldUnit);
}

TEST(Faults, KilledRunKeepsTheOldUnit) {
  const std::string dir = make_temp_dir();
  interrupt_mid_conversion(SIGKILL, dir);
  remove_tree(dir);
}

TEST(Faults, TerminatedRunKeepsTheOldUnitAndLeavesNoTemporary) {
  const std::string dir = make_temp_dir();
  interrupt_mid_conversion(SIGTERM, dir);
  EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
  remove_tree(dir);
}

// Every catchable signal that ends a process by default removes the
// temporary unit and then ends the run with that same signal.
TEST(Faults, EveryTerminatingSignalLeavesNoTemporary) {
  const int signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP,
                         SIGABRT, SIGBUS,  SIGFPE,    SIGUSR1, SIGSEGV,
                         SIGUSR2, SIGALRM, SIGTERM,   SIGXCPU, SIGVTALRM,
                         SIGPROF, SIGIO,   SIGSYS,    SIGRTMIN, SIGRTMAX};
  for (int sig : signals) {
    const std::string dir = make_temp_dir();
    interrupt_mid_conversion(sig, dir);
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{})
        << "signal " << sig;
    remove_tree(dir);
  }
}

// Output cut short by a pipe reader that stops, as in
// "tovimar 2>&1 | head -n 5": only messages are lost, the unit is written
// and the run ends normally.
TEST(Faults, ClosedPipeOnOutputLosesOnlyMessages) {
  std::string header = "struct _cfg\n{\n";
  for (int i = 0; i < 5000; ++i)
    header += "  char *p" + std::to_string(i) + ";\n  int ok" +
              std::to_string(i) + ";\n";
  header += "};\n";
  const std::string dir = make_temp_dir();
  ASSERT_TRUE(write_file(dir + "/cfgdef.h", header));
  ASSERT_TRUE(write_file(dir + "/cfgdef.pas", kOldUnit));
  RunResult r = run_program(
      {"/bin/bash", "-c",
       "set -o pipefail; \"$0\" 2>&1 | head -n 5 > head.out", TOVIMAR_PATH},
      dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::string head, unit;
  ASSERT_TRUE(read_file(dir + "/head.out", head));
  EXPECT_EQ(head.rfind("\r\nTovimar v1\r\n", 0), 0u);
  ASSERT_TRUE(read_file(dir + "/cfgdef.pas", unit));
  EXPECT_EQ(check_unit(unit), "");
  EXPECT_NE(unit.find("\tok4999 "), std::string::npos);
  EXPECT_EQ(leftovers(dir), std::vector<std::string>{"head.out"});
  remove_tree(dir);

  // The same with the pipe closed before the first byte: every write of
  // a message fails at once.
  const std::string dir2 = make_temp_dir();
  ASSERT_TRUE(write_file(dir2 + "/cfgdef.h", header));
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  const pid_t pid = start_program({TOVIMAR_PATH}, dir2, fds[1], fds[1]);
  close(fds[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(read_file(dir2 + "/cfgdef.pas", unit));
  EXPECT_EQ(check_unit(unit), "");
  EXPECT_EQ(leftovers(dir2), std::vector<std::string>{});
  remove_tree(dir2);
}

// With standard output, error or input closed, no file the run opens
// takes their place: thousands of warnings written to a closed standard
// error must not end up in the unit.
TEST(Faults, ClosedStandardStreamsKeepWarningsOutOfTheUnit) {
  std::string header = "struct _cfg\n{\n";
  for (int i = 0; i < 3000; ++i) header += "  char *p" + std::to_string(i) + ";\n";
  header += "};\n";
  for (const char* closed : {">&- 2>&-", "<&- 2>&-", "<&- >&- 2>&-"}) {
    const std::string dir = make_temp_dir();
    ASSERT_TRUE(write_file(dir + "/cfgdef.h", header));
    RunResult r = run_program(
        {"/bin/sh", "-c", std::string("exec \"$0\" ") + closed, TOVIMAR_PATH},
        dir);
    EXPECT_EQ(r.exit_code, 0) << closed;
    std::string unit;
    ASSERT_TRUE(read_file(dir + "/cfgdef.pas", unit)) << closed;
    EXPECT_EQ(check_unit(unit), "") << closed;
    EXPECT_EQ(unit.find("warning"), std::string::npos) << closed;
    EXPECT_NE(unit.find("\tp2999                : word;\r\nend;"),
              std::string::npos)
        << closed;
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{}) << closed;
    remove_tree(dir);
  }
}

// A stack overflow still removes the temporary unit: the handler runs on
// a stack of its own. Nesting records 100 deep needs more stack than a
// plain header; the limits are tried until one lets the plain header
// through and stops the nested one.
TEST(Faults, StackOverflowLeavesNoTemporary) {
  std::string nested = "struct _cfg {";
  for (int i = 0; i < 100; ++i) nested += " struct {";
  nested += " int x;";
  for (int i = 0; i < 100; ++i) nested += " } s;";
  nested += " int b; };\n";
  const std::string plain = "struct _cfg { int a; };\n";
  int overflows = 0;
  for (long kib : {128, 192, 256, 384, 512, 768, 1024, 1536, 2048, 4096}) {
    RunOptions options;
    options.stack_limit = kib << 10;
    const std::string dir = make_temp_dir();
    ASSERT_TRUE(write_file(dir + "/cfgdef.h", plain));
    if (run_program({TOVIMAR_PATH}, dir, options).exit_code != 0) {
      remove_tree(dir);  // too small for any run
      continue;
    }
    ASSERT_TRUE(write_file(dir + "/cfgdef.h", nested));
    ASSERT_TRUE(write_file(dir + "/cfgdef.pas", kOldUnit));
    RunResult r = run_program({TOVIMAR_PATH}, dir, options);
    std::string unit;
    ASSERT_TRUE(read_file(dir + "/cfgdef.pas", unit));
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{}) << kib << " KiB";
    if (r.signal != 0) {
      EXPECT_EQ(r.signal, SIGSEGV) << kib << " KiB";
      EXPECT_EQ(unit, kOldUnit) << kib << " KiB";
      ++overflows;
    } else {
      EXPECT_EQ(r.exit_code, 0) << kib << " KiB";
      EXPECT_EQ(check_unit(unit), "") << kib << " KiB";
    }
    remove_tree(dir);
    if (r.signal == 0) break;
  }
  EXPECT_GT(overflows, 0) << "no limit stopped the nested header alone";
}

// A header whose counts name a macro, so the unit gets a const section,
// and the size of its unit with and without that section.
struct ConstantsCase {
  std::string header;
  size_t unit_size = 0, body_size = 0;
};

// `last_name_size`, when not 0, adds a member of a name that long.
ConstantsCase constants_case(int members, size_t last_name_size = 0) {
  ConstantsCase c;
  c.header = "#define LEN 12\nstruct _cfg\n{\n";
  for (int i = 0; i < members; ++i)
    c.header += "  char member_number_" + std::to_string(i) + "[LEN];\n";
  if (last_name_size > 0)
    c.header += "  char " + std::string(last_name_size, 'n') + ";\n";
  c.header += "};\n";
  const std::string unit = convert_string(c.header);
  c.unit_size = unit.size();
  c.body_size = unit.size() - std::string("const\r\n\tLEN = 12;\r\n\r\n").size();
  return c;
}

// The const section is put in place last, moving the written unit up:
// a write that fails there (the file may grow by the section, no more)
// keeps the old unit and leaves nothing behind.
TEST(Faults, FailureWhileConstantsAreInsertedKeepsTheOldUnit) {
  const ConstantsCase c = constants_case(5000);
  for (long limit : {long(c.body_size), long(c.body_size) + 5,
                     long(c.unit_size) - 1}) {
    const std::string dir = make_temp_dir();
    ASSERT_TRUE(write_file(dir + "/cfgdef.h", c.header));
    ASSERT_TRUE(write_file(dir + "/cfgdef.pas", kOldUnit));
    RunOptions options;
    options.file_size_limit = limit;
    RunResult r = run_program({TOVIMAR_PATH}, dir, options);
    EXPECT_EQ(r.exit_code, 1) << limit;
    EXPECT_EQ(r.err, "tovimar: cfgdef.pas: File too large\n") << limit;
    std::string unit;
    ASSERT_TRUE(read_file(dir + "/cfgdef.pas", unit));
    EXPECT_EQ(unit, kOldUnit) << limit;
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{}) << limit;
    remove_tree(dir);
  }
  // One byte more than the unit needs is enough.
  const std::string dir = make_temp_dir();
  ASSERT_TRUE(write_file(dir + "/cfgdef.h", c.header));
  RunOptions options;
  options.file_size_limit = long(c.unit_size);
  EXPECT_EQ(run_program({TOVIMAR_PATH}, dir, options).exit_code, 0);
  std::string unit;
  ASSERT_TRUE(read_file(dir + "/cfgdef.pas", unit));
  EXPECT_EQ(unit, convert_string(c.header));
  remove_tree(dir);
}

// What a run on a small file system left behind.
struct FullDiskRun {
  bool skipped = false;  // no file system could be mounted here
  int exit_code = -1;
  std::string err, unit;
  std::vector<std::string> names;
};

// Runs tovimar on `header` beside `old_unit` in a fresh file system (a
// tmpfs, mounted in a mount namespace of a child of its own, so nothing
// outside sees it) that has `free_bytes` left once they are written.
FullDiskRun run_on_full_disk(const std::string& header,
                             const std::string& old_unit, long free_bytes) {
  FullDiskRun result;
  const std::string dir = make_temp_dir();
  const std::string fs = dir + "/fs";
  if (mkdir(fs.c_str(), 0755) != 0) return result;
  const pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tovimar-test", fs.c_str(), "tmpfs", 0, "size=64m") != 0)
      _exit(77);
    if (!write_file(fs + "/cfgdef.h", header) ||
        !write_file(fs + "/cfgdef.pas", old_unit))
      _exit(1);
    struct statvfs vfs;
    if (statvfs(fs.c_str(), &vfs) != 0) _exit(1);
    const long space = long(vfs.f_bavail * vfs.f_bsize);
    if (!write_file(fs + "/filler", std::string(size_t(space - free_bytes), 0)))
      _exit(1);
    RunResult r = run_program({TOVIMAR_PATH}, fs);
    std::string unit, names;
    read_file(fs + "/cfgdef.pas", unit);
    for (const std::string& name : list_dir(fs)) names += name + "\n";
    const bool saved = write_file(dir + "/exit", std::to_string(r.exit_code)) &&
                       write_file(dir + "/err", r.err) &&
                       write_file(dir + "/unit", unit) &&
                       write_file(dir + "/names", names);
    _exit(saved ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
    result.skipped = true;
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    std::string exit_code, names;
    read_file(dir + "/exit", exit_code);
    result.exit_code = std::stoi(exit_code);
    read_file(dir + "/err", result.err);
    read_file(dir + "/unit", result.unit);
    read_file(dir + "/names", names);
    for (size_t at = 0, end; (end = names.find('\n', at)) != std::string::npos;
         at = end + 1)
      result.names.push_back(names.substr(at, end - at));
  }
  remove_tree(dir);
  return result;
}

// A full disk: while the unit is written, and while the constants are
// put in place, which needs only the section's bytes more. The unit's
// body is made to fill its last page exactly, so those bytes need one.
TEST(Faults, FullDiskKeepsTheOldUnit) {
  constexpr long kPage = 4096;
  // A name of more than 20 bytes makes its line one byte longer per byte.
  const size_t short_by = size_t(kPage) - constants_case(2000, 30).body_size % size_t(kPage);
  const ConstantsCase c = constants_case(2000, 30 + short_by);
  ASSERT_EQ(c.body_size % size_t(kPage), 0u);
  const struct {
    const char* what;
    long free_bytes;
    int exit_code;
  } cases[] = {
      {"while the unit is written", long(c.body_size) - 2 * kPage, 1},
      {"while the constants are inserted", long(c.body_size), 1},
      {"room enough", long(c.body_size) + kPage, 0},
  };
  for (const auto& k : cases) {
    const FullDiskRun r = run_on_full_disk(c.header, kOldUnit, k.free_bytes);
    if (r.skipped) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(r.exit_code, k.exit_code) << k.what;
    EXPECT_EQ(r.names,
              (std::vector<std::string>{"cfgdef.h", "cfgdef.pas", "filler"}))
        << k.what;
    if (k.exit_code == 0) {
      EXPECT_EQ(r.unit, convert_string(c.header)) << k.what;
      continue;
    }
    EXPECT_EQ(r.err, "tovimar: cfgdef.pas: No space left on device\n") << k.what;
    EXPECT_EQ(r.unit, kOldUnit) << k.what;
  }
}

// A signal that comes while the constants are put in place: the unit
// being moved up is the only temporary file, and it goes. The temporary
// unit grows past its body only then, which is when the signal is sent;
// a run that finished first is tried again.
TEST(Faults, SignalWhileConstantsAreInsertedLeavesNoTemporary) {
  const ConstantsCase c = constants_case(20000);
  int caught = 0;
  for (int attempt = 0; attempt < 10 && caught == 0; ++attempt) {
    const std::string dir = make_temp_dir();
    ASSERT_TRUE(write_file(dir + "/cfgdef.h", c.header));
    ASSERT_TRUE(write_file(dir + "/cfgdef.pas", kOldUnit));
    const pid_t pid = start_program({TOVIMAR_PATH}, dir);
    int status = 0;
    bool ended = false;
    // Once its name is known, the temporary unit is watched closely.
    std::string temp;
    for (bool sent = false; !sent;) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;  // before the window was seen
        break;
      }
      if (temp.empty()) {
        const std::vector<std::string> names = leftovers(dir);
        if (!names.empty()) temp = dir + "/" + names[0];
        continue;
      }
      struct stat st;
      if (stat(temp.c_str(), &st) == 0 && size_t(st.st_size) > c.body_size) {
        kill(pid, SIGTERM);
        sent = true;
      }
    }
    if (!ended) {
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
    }
    std::string unit;
    ASSERT_TRUE(read_file(dir + "/cfgdef.pas", unit));
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
    if (unit == kOldUnit) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
      ++caught;
    } else {
      EXPECT_EQ(unit.size(), c.unit_size);  // the signal came too late
    }
    remove_tree(dir);
  }
  EXPECT_GT(caught, 0) << "no signal came while the constants were inserted";
}

std::string garbage(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    seed = seed * 1103515245u + 12345u;
    c = char(seed >> 16);
  }
  return bytes;
}

std::string unit_with(const std::string& field_lines) {
  return std::string(kUnitHead) + field_lines + std::string(kUnitTail);
}

// Each bad input, and what it must give: a unit (exactly the given one, or
// any well-formed one when none is given) or a failure with its message.
TEST(Faults, BadInputsGiveAUnitOrACleanFailure) {
  using namespace std::string_literals;
  const std::string long_name(50 << 20, 'n');
  enum Setup { kFile, kMissing, kDirectory, kUnitIsDirectory };
  struct Case {
    const char* what;
    Setup setup;
    std::string header;
    int exit_code;
    std::string unit_or_message;  // exact unit, failure message, or ""
  };
  const std::string no_head =
      "tovimar: cfgdef.h: no definition of 'struct _cfg' found\n";
  const Case cases[] = {
      {"missing", kMissing, "", 1,
       "tovimar: cfgdef.h: No such file or directory\n"},
      {"directory", kDirectory, "", 1, "tovimar: cfgdef.h: Is a directory\n"},
      // The rename over the unit fails only once the whole unit is
      // written: the temporary file must go.
      {"unit is a directory", kUnitIsDirectory,
       "struct _cfg\n{\nint a;\n};\n", 1,
       "tovimar: cfgdef.pas: Is a directory\n"},
      {"empty", kFile, "", 1, no_head},
      {"binary garbage", kFile, garbage(1 << 20, 7), 1, no_head},
      // Members lost to bytes that are not C: written, with status 2.
      {"garbage in the body", kFile,
       "struct _cfg\n{\n" + garbage(1 << 20, 11) + "\n};\n", 2, ""},
      {"NUL bytes", kFile, "struct _cfg\n{\nint a\0b;\n\0\nint c;\n};\n"s, 2,
       unit_with("\ta                    : integer;\r\n"
                 "\tc                    : integer;\r\n")},
      {"50 MB single line", kFile,
       "struct _cfg\n{\nchar " + long_name + "[3];\n};\n", 0,
       unit_with("\t" + long_name + " : array [0..2] of char;\r\n")},
      // Read in time linear in its length, CRs and all.
      {"100 MiB line", kFile,
       "struct _cfg\n{\nint a; /*" + std::string(100 << 20, 'x') +
           "\r\r*/ int b;\r\n};\n",
       0,
       unit_with("\ta                    : integer;\r\n"
                 "\tb                    : integer;\r\n")},
      {"no line end at the end", kFile, "struct _cfg\n{\nint a;\n};", 0,
       unit_with("\ta                    : integer;\r\n")},
      {"no line end inside the body", kFile, "struct _cfg\n{\nint a;", 0,
       unit_with("\ta                    : integer;\r\n")},
      {"CR-only line ends", kFile, "struct _cfg\r{\r int a;\r};\r", 0,
       unit_with("\ta                    : integer;\r\n")},
  };
  for (const Case& c : cases) {
    const std::string dir = make_temp_dir();
    if (c.setup == kFile || c.setup == kUnitIsDirectory) {
      ASSERT_TRUE(write_file(dir + "/cfgdef.h", c.header)) << c.what;
    }
    if (c.setup == kDirectory) mkdir((dir + "/cfgdef.h").c_str(), 0755);
    if (c.setup == kUnitIsDirectory) {
      ASSERT_EQ(mkdir((dir + "/cfgdef.pas").c_str(), 0755), 0);
      ASSERT_TRUE(write_file(dir + "/cfgdef.pas/kept", kOldUnit));
    } else {
      ASSERT_TRUE(write_file(dir + "/cfgdef.pas", kOldUnit));
    }
    RunResult r = run_program({TOVIMAR_PATH}, dir);
    EXPECT_EQ(r.signal, 0) << c.what;
    EXPECT_EQ(r.exit_code, c.exit_code) << c.what;
    EXPECT_EQ(r.out, kBanner) << c.what;
    std::string unit;
    ASSERT_TRUE(read_file(dir + (c.setup == kUnitIsDirectory
                                     ? "/cfgdef.pas/kept"
                                     : "/cfgdef.pas"),
                          unit))
        << c.what;
    if (c.exit_code != 1) {
      EXPECT_EQ(check_unit(unit), "") << c.what;
      if (!c.unit_or_message.empty()) {
        EXPECT_TRUE(unit == c.unit_or_message) << c.what;
      }
    } else {
      EXPECT_EQ(r.err, c.unit_or_message) << c.what;
      EXPECT_EQ(unit, kOldUnit) << c.what;
    }
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{}) << c.what;
    remove_tree(dir);
  }
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define TOVIMAR_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVIMAR_UNDER_ASAN 1
#endif
#endif

namespace {

// Running out of memory ends the run with one message, written at once
// after the warnings before it, exit status 1, the old unit and layout
// test as they were and no temporary file. A name of 64 MiB must be held
// whole to be written, which 32 MiB of address space cannot.
TEST(Faults, OutOfMemoryKeepsTheOldFiles) {
#ifdef TOVIMAR_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the "
                  "limit this test sets";
#endif
  ScratchDir dir;
  const std::string header =
      "struct _cfg {\n  char " + std::string(64 << 20, 'n') + "[3];\n};\n";
  ASSERT_TRUE(write_file(dir.file("cfgdef.h"), header));
  const std::vector<std::pair<std::string, std::string>> old_files = {
      {"cfgdef.pas", kOldUnit},
      {"cfgtest.c", "/* the old test */\r\n"},
      {"cfgtest.pas", "program cfgtest; { old } begin end.\r\n"}};
  for (const auto& [name, text] : old_files)
    ASSERT_TRUE(write_file(dir.file(name), text));
  RunOptions options;
  options.address_space_limit = 32l << 20;
  const RunResult r =
      run_program({TOVIMAR_PATH, "--layout-test"}, dir.path(), options);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, "tovimar: out of memory\n");
  for (const auto& [name, text] : old_files) {
    std::string now;
    ASSERT_TRUE(read_file(dir.file(name), now)) << name;
    EXPECT_EQ(now, text) << name;
  }
  EXPECT_EQ(list_dir(dir.path()),
            (std::vector<std::string>{"cfgdef.h", "cfgdef.pas", "cfgtest.c",
                                      "cfgtest.pas"}));
  // A warning written before is not lost in the buffer of standard error:
  // it comes first, then the message.
  const RunResult named =
      run_program({TOVIMAR_PATH, "-o", "configuration.pas"}, dir.path(), options);
  EXPECT_EQ(named.exit_code, 1);
  EXPECT_EQ(named.err,
            "tovimar: warning: unit name 'configuration' is longer than 8 "
            "characters: Turbo Pascal on DOS finds a unit's file by the first "
            "8, so 'uses configuration' looks for CONFIGUR.TPU\n"
            "tovimar: out of memory\n");
  EXPECT_EQ(list_dir(dir.path()).size(), old_files.size() + 1);
  // The same header converts where memory suffices: the limit, not the
  // header, stopped it.
  options.address_space_limit = -1;
  EXPECT_EQ(run_program({TOVIMAR_PATH}, dir.path(), options).exit_code, 0);
  // So is a warning about the header, handed on before memory ran out.
  ASSERT_TRUE(write_file(dir.file("cfgdef.h"),
                         "struct _cfg {\n  char *p;\n  int a;\n" +
                             header.substr(header.find('\n') + 1)));
  options.address_space_limit = 32l << 20;
  const RunResult warned = run_program({TOVIMAR_PATH, "-q"}, dir.path(), options);
  EXPECT_EQ(warned.exit_code, 1);
  EXPECT_EQ(warned.err,
            "cfgdef.h:2: warning: member 'p' is a pointer: written as word, the "
            "2 bytes of a near pointer (small memory model)\n"
            "tovimar: out of memory\n");
}

// Memory may run out anywhere, the unit's own text too: a name of 4 MiB
// fits the reader in every limit below, but its field line needs as much
// again in the unit. At each limit the run either converts or ends with
// the warning before the message; never by a signal.
TEST(Faults, OutOfMemoryWhileTheUnitGrowsIsReported) {
#ifdef TOVIMAR_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the "
                  "limits this test sets";
#endif
  ScratchDir dir;
  ASSERT_TRUE(write_file(dir.file("cfgdef.h"),
                         "struct _cfg {\n  char *p;\n  int a;\n  char " +
                             std::string(4 << 20, 'n') + "[3];\n};\n"));
  const std::string warning =
      "cfgdef.h:2: warning: member 'p' is a pointer: written as word, the "
      "2 bytes of a near pointer (small memory model)\n";
  RunOptions options;
  for (long mib = 16; mib <= 40; mib += 2) {
    SCOPED_TRACE(std::to_string(mib) + " MiB of address space");
    options.address_space_limit = mib << 20;
    const RunResult r = run_program({TOVIMAR_PATH, "-q"}, dir.path(), options);
    EXPECT_EQ(r.signal, 0);
    if (r.exit_code == 0) {
      EXPECT_EQ(r.err, warning);
      continue;
    }
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, warning + "tovimar: out of memory\n");
  }
}

// Two runs at once on one unit, each with the layout test: the three
// files always come from one run or the other, never some from each.
TEST(Faults, RunsAtOnceNeverMixTheirLayoutTests) {
  ScratchDir dir;
  ASSERT_TRUE(write_file(dir.file("cfgdef.h"),
                         "struct _cfg {\n int a;\n#ifdef X\n int x;\n#endif\n};\n"));
  const std::vector<std::string> names = {"cfgdef.pas", "cfgtest.c",
                                          "cfgtest.pas"};
  // The triple each run writes alone.
  const auto triple = [&] {
    std::vector<std::string> texts;
    for (const std::string& name : names) {
      std::string text;
      EXPECT_TRUE(read_file(dir.file(name), text)) << name;
      texts.push_back(text);
    }
    return texts;
  };
  const std::vector<std::string> with_x = {TOVIMAR_PATH, "--layout-test", "-DX"};
  const std::vector<std::string> without_x = {TOVIMAR_PATH, "--layout-test"};
  ASSERT_EQ(run_program(with_x, dir.path()).exit_code, 0);
  const std::vector<std::string> a = triple();
  ASSERT_EQ(run_program(without_x, dir.path()).exit_code, 0);
  const std::vector<std::string> b = triple();
  ASSERT_NE(a, b);
  int mixed = 0;
  for (int round = 0; round < 40; ++round) {
    const pid_t first = start_program(with_x, dir.path());
    const pid_t second = start_program(without_x, dir.path());
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::vector<std::string> now = triple();
    if (now != a && now != b) ++mixed;
  }
  EXPECT_EQ(mixed, 0) << "rounds that left files of both runs";
  EXPECT_EQ(list_dir(dir.path()),
            (std::vector<std::string>{"cfgdef.h", "cfgdef.pas", "cfgtest.c",
                                      "cfgtest.pas"}));
}

// While another process holds the lock on the unit's directory, a run
// writes its files but renames none of them; it goes on once the lock is
// given back.
TEST(Faults, RunWaitsForTheLockOnTheUnitsDirectory) {
  ScratchDir dir;
  ASSERT_TRUE(write_file(dir.file("cfgdef.h"), "struct _cfg { int a; };\n"));
  ASSERT_TRUE(write_file(dir.file("cfgdef.pas"), kOldUnit));
  const int dir_fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir_fd, 0);
  ASSERT_EQ(flock(dir_fd, LOCK_EX), 0);
  const pid_t pid = start_program({TOVIMAR_PATH, "--layout-test"}, dir.path());
  // Its three temporary files are there once it waits.
  size_t waiting_files = 0;
  for (int i = 0; i < 5000 && waiting_files < 3; ++i) {
    usleep(1000);
    waiting_files = 0;
    for (const std::string& name : list_dir(dir.path()))
      if (name.find(".pas.") != std::string::npos ||
          name.find(".c.") != std::string::npos)
        ++waiting_files;
  }
  EXPECT_EQ(waiting_files, 3u);
  usleep(50000);
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "it did not wait";
  std::string unit;
  ASSERT_TRUE(read_file(dir.file("cfgdef.pas"), unit));
  EXPECT_EQ(unit, kOldUnit);
  close(dir_fd);  // gives the lock back
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(read_file(dir.file("cfgdef.pas"), unit));
  EXPECT_EQ(unit, convert_string("struct _cfg { int a; };\n"));
  EXPECT_EQ(list_dir(dir.path()),
            (std::vector<std::string>{"cfgdef.h", "cfgdef.pas", "cfgtest.c",
                                      "cfgtest.pas"}));
}

}  // namespace
