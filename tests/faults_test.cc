// Copyright 2026 The tovimar Authors.
// Faults and bad input, end to end on the built program: whatever happens,
// the result is a well-formed unit or a clean failure that kept the old one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert.h"
#include "run_program.h"
#include "unit_check.h"

namespace {

const char kBanner[] = "\r\nTovimar v1\r\n\r\n";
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
