// Copyright 2026 The tovimar Authors.
// Runs the Windows program tovimar.exe under wine, as a user of it would,
// beside the POSIX build: the same units, Windows line ends on the
// console, the unit replaced over an old one, Ctrl-C cleaning up.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "tovimar_run.h"
#include "unit_check.h"

namespace {

const char kOldUnit[] = "unit cfgdef; { the unit from last time }\r\n";

// A wine prefix of its own for the whole run, in a temporary directory:
// nothing of the user's, and no window or display is needed for a console
// program. Its first start (a few seconds) happens here, and the messages
// wine prints while setting the prefix up go nowhere.
class WinePrefix : public ::testing::Environment {
 public:
  void SetUp() override {
    prefix_ = make_temp_dir();
    ASSERT_FALSE(prefix_.empty());
    setenv("WINEPREFIX", prefix_.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    // No .NET or HTML engine: the prefix is made without asking for them.
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    const std::string dir = make_temp_dir();
    const RunResult r = run_program({WINE_PATH, TOVIMAR_EXE, "--version"}, dir);
    remove_tree(dir);
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  void TearDown() override {
    run_program({WINESERVER_PATH, "-k"}, prefix_);
    remove_tree(prefix_);
  }

 private:
  std::string prefix_;
};

RunResult run_windows(const std::string& dir,
                      const std::vector<std::string>& args = {}) {
  std::vector<std::string> argv = {WINE_PATH, TOVIMAR_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv, dir);
}

std::string read_or_empty(const std::string& path) {
  std::string text;
  read_file(path, text);
  return text;
}

// The example and the fixture give the Windows program the unit the POSIX
// build writes, byte for byte, and the same warnings; a second run over
// that unit replaces it again.
TEST(UnderWine, WritesTheUnitOfThePosixBuildAndReplacesIt) {
  struct {
    const char* dir;
    std::vector<std::string> files;
  } inputs[] = {
      {EXAMPLES_DIR, {"cfgdef.h", "mailtypes.h"}},
      {FIXTURE_DIR "/basic", {"cfgdef.h"}},
  };
  for (const auto& input : inputs) {
    ScratchDir posix, windows;
    for (const std::string& name : input.files) {
      const std::string text = read_or_empty(std::string(input.dir) + "/" + name);
      ASSERT_FALSE(text.empty()) << name;
      ASSERT_TRUE(write_file(posix.file(name), text));
      ASSERT_TRUE(write_file(windows.file(name), text));
    }
    const RunResult expected = run_program({TOVIMAR_PATH}, posix.path());
    ASSERT_EQ(expected.exit_code, 0) << expected.err;
    const std::string unit = read_or_empty(posix.file("cfgdef.pas"));
    ASSERT_FALSE(unit.empty());
    ASSERT_TRUE(write_file(windows.file("cfgdef.pas"), kOldUnit));
    for (int run = 1; run <= 2; ++run) {
      const RunResult r = run_windows(windows.path());
      EXPECT_EQ(r.exit_code, 0) << input.dir << " run " << run << ": " << r.err;
      EXPECT_EQ(r.out, kBanner) << input.dir << " run " << run;
      EXPECT_EQ(r.err, with_crlf(expected.err)) << input.dir << " run " << run;
      EXPECT_EQ(read_or_empty(windows.file("cfgdef.pas")), unit)
          << input.dir << " run " << run;
      EXPECT_EQ(list_dir(windows.path()), list_dir(posix.path())) << input.dir;
    }
  }
}

// Help and version print Windows lines, touch no file and print no banner.
TEST(UnderWine, HelpAndVersionEndEachLineInCrLf) {
  const RunResult posix_help = run_program({TOVIMAR_PATH, "--help"}, "/");
  ASSERT_EQ(posix_help.exit_code, 0);
  const RunResult posix_version = run_program({TOVIMAR_PATH, "--version"}, "/");
  ASSERT_EQ(posix_version.exit_code, 0);
  const struct {
    const char* arg;
    std::string out;
  } cases[] = {
      {"--help", with_crlf(posix_help.out)},
      {"-h", with_crlf(posix_help.out)},
      {"--version", with_crlf(posix_version.out)},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.file("cfgdef.h"), "struct _cfg { int a; };\n"));
    ASSERT_TRUE(write_file(dir.file("cfgdef.pas"), kOldUnit));
    const RunResult r = run_windows(dir.path(), {c.arg});
    EXPECT_EQ(r.exit_code, 0) << c.arg;
    EXPECT_EQ(r.out, c.out) << c.arg;
    EXPECT_EQ(r.err, "") << c.arg;
    EXPECT_EQ(read_or_empty(dir.file("cfgdef.pas")), kOldUnit) << c.arg;
    EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{}) << c.arg;
  }
}

// Each failure prints the banner and one message, exits 1 and leaves the
// old unit exactly as it was, with no temporary file beside it.
TEST(UnderWine, FailuresKeepTheOldUnit) {
  enum Setup { kHeader, kNoHeader, kHeaderIsDirectory, kUnitIsReadOnly,
               kUnitIsDirectory };
  const struct {
    const char* what;
    Setup setup;
    const char* message;
  } cases[] = {
      {"no header", kNoHeader,
       "tovimar: cfgdef.h: No such file or directory\r\n"},
      {"header is a directory", kHeaderIsDirectory,
       "tovimar: cfgdef.h: Is a directory\r\n"},
      {"no struct _cfg", kHeader,
       "tovimar: cfgdef.h: no definition of 'struct _cfg' found\r\n"},
      {"read-only unit", kUnitIsReadOnly,
       "tovimar: cfgdef.pas: Permission denied\r\n"},
      {"unit is a directory", kUnitIsDirectory,
       "tovimar: cfgdef.pas: Is a directory\r\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    if (c.setup == kHeaderIsDirectory) {
      ASSERT_EQ(mkdir(dir.file("cfgdef.h").c_str(), 0755), 0);
    } else if (c.setup != kNoHeader) {
      ASSERT_TRUE(write_file(dir.file("cfgdef.h"),
                             c.setup == kHeader ? "struct other { int a; };\n"
                                                : "struct _cfg { int a; };\n"));
    }
    if (c.setup == kUnitIsDirectory) {
      ASSERT_EQ(mkdir(dir.file("cfgdef.pas").c_str(), 0755), 0);
    } else {
      ASSERT_TRUE(write_file(dir.file("cfgdef.pas"), kOldUnit));
    }
    // Wine shows a file without write permission as read-only.
    if (c.setup == kUnitIsReadOnly) {
      ASSERT_EQ(chmod(dir.file("cfgdef.pas").c_str(), 0444), 0);
    }
    const std::vector<std::string> before = list_dir(dir.path());
    const RunResult r = run_windows(dir.path());
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_EQ(r.out, kBanner) << c.what;
    EXPECT_EQ(r.err, c.message) << c.what;
    if (c.setup != kUnitIsDirectory) {
      EXPECT_EQ(read_or_empty(dir.file("cfgdef.pas")), kOldUnit) << c.what;
    }
    EXPECT_EQ(list_dir(dir.path()), before) << c.what;
  }
}

// Paths as Windows spells them: the unit is named after the base name
// behind either slash, and the layout test in another directory includes
// the header by its path from there. A device's name, which Windows keeps
// in every directory, is refused as such; nothing is written then.
TEST(UnderWine, BackslashPathsAndDeviceNames) {
  ScratchDir dir;
  ASSERT_EQ(mkdir(dir.file("cfg").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0);
  ASSERT_TRUE(write_file(dir.file("cfg/user.h"), "struct _cfg { int a; };\n"));
  const std::string field = "\ta                    : integer;\r\n";
  struct {
    std::vector<std::string> args;
    const char* unit_file;
    const char* unit_name;
  } written[] = {
      {{"cfg\\user.h"}, "cfg/user.pas", "user"},
      {{"-o", "cfg\\x.pas", "cfg/user.h"}, "cfg/x.pas", "x"},
      {{"-o", "out\\y.pas", "--layout-test", "cfg\\user.h"}, "out/y.pas", "y"},
  };
  for (const auto& c : written) {
    const RunResult r = run_windows(dir.path(), c.args);
    EXPECT_EQ(r.exit_code, 0) << c.unit_file << r.err;
    const std::string unit = read_or_empty(dir.file(c.unit_file));
    EXPECT_EQ(unit.rfind(std::string("unit ") + c.unit_name + ";\r\n", 0), 0u)
        << c.unit_file;
    EXPECT_NE(unit.find(field), std::string::npos) << c.unit_file;
  }
  EXPECT_NE(read_or_empty(dir.file("out/ytest.c")).find("#include \"../cfg/user.h\""),
            std::string::npos);
  for (const char* device : {"aux.pas", "NUL.pas", "com1.pas", "cfg\\lpt9.pas"}) {
    const RunResult r = run_windows(dir.path(), {"-o", device, "cfg/user.h"});
    EXPECT_EQ(r.exit_code, 1) << device;
    EXPECT_EQ(r.err, std::string("tovimar: ") + device +
                         ": the name is a device's, which Windows keeps in "
                         "every directory (CON, PRN, AUX, NUL, COM1, LPT1, "
                         "...)\r\n")
        << device;
  }
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"cfg", "out"}));
  EXPECT_EQ(list_dir(dir.file("cfg")),
            (std::vector<std::string>{"user.h", "user.pas", "x.pas"}));
}

// Includes named as a DOS header names them: backslashes, "..", a drive
// letter (wine's Z: is the root of the file system), another case. Each
// file is told apart by what it is, not by its name: `#pragma once` keeps
// a second name of one file out, never a different file. A pipe, a device
// or a directory is not read.
TEST(UnderWine, IncludesByDosPathsAndPragmaOnce) {
  ScratchDir top;
  const std::string work = top.file("work");
  ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
  for (const char* sub : {"common", "work/a", "work/b"})
    ASSERT_EQ(mkdir(top.file(sub).c_str(), 0755), 0);
  ASSERT_TRUE(write_file(top.file("common/types.h"),
                         "#pragma once\r\ntypedef unsigned char flag_t;\r\n"
                         "#define LEN 8\r\n"));
  ASSERT_TRUE(write_file(top.file("work/a/part.h"), "#pragma once\r\nint a;\r\n"));
  ASSERT_TRUE(write_file(top.file("work/b/part.h"), "#pragma once\r\nint b;\r\n"));
  std::string drive_path = "Z:" + top.file("work/b/part.h");
  for (char& c : drive_path)
    if (c == '/') c = '\\';
  ASSERT_EQ(mkfifo((work + "/fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((work + "/sub").c_str(), 0755), 0);
  ASSERT_TRUE(write_file(
      work + "/cfgdef.h",
      "#include \"fifo\"\r\n#include \"NUL\"\r\n#include \"sub\"\r\n"
      "#include \"..\\common\\types.h\"\r\n"
      "#include \"..\\COMMON\\TYPES.H\"\r\n"
      "struct _cfg {\r\n"
      "#include \"a\\part.h\"\r\n"
      "#include \".\\A\\PART.H\"\r\n"
      "#include \"a/../a/part.h\"\r\n"
      "#include \"b\\part.h\"\r\n"
      "#include \"" + drive_path + "\"\r\n"
      "  flag_t f; char name[LEN];\r\n"
      "};\r\n"));
  RunOptions options;
  options.timeout = 20;  // a FIFO opened for reading would hang the run
  const RunResult r = run_program({WINE_PATH, TOVIMAR_EXE}, work, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err,
            "cfgdef.h:1: warning: cannot read included file 'fifo': not a "
            "regular file; its macros and types are unknown\r\n"
            "cfgdef.h:2: warning: cannot read included file 'NUL': not a "
            "regular file; its macros and types are unknown\r\n"
            "cfgdef.h:3: warning: cannot read included file 'sub': Is a "
            "directory; its macros and types are unknown\r\n");
  const std::string unit = read_or_empty(work + "/cfgdef.pas");
  EXPECT_NE(unit.find("const\r\n\tLEN = 8;\r\n\r\ntype znnp"), std::string::npos)
      << unit;
  EXPECT_NE(unit.find("type _cfg = record\r\n"
                      "\ta                    : integer;\r\n"
                      "\tb                    : integer;\r\n"
                      "\tf                    : byte;\r\n"
                      "\tname                 : array [0..LEN-1] of char;\r\n"
                      "end;\r\n"),
            std::string::npos)
      << unit;
}

// Ctrl-C in the middle of a run (wine hands SIGINT to the program as a
// Ctrl-C event) removes the temporary unit and keeps the old one. The
// header is a FIFO fed until the temporary unit holds data, so the run is
// caught mid-conversion every time.
TEST(UnderWine, CtrlCRemovesTheTemporaryUnit) {
  ScratchDir dir;
  ASSERT_EQ(mkfifo(dir.file("cfgdef.h").c_str(), 0600), 0);
  ASSERT_TRUE(write_file(dir.file("cfgdef.pas"), kOldUnit));
  const pid_t pid = start_program({WINE_PATH, TOVIMAR_EXE}, dir.path());
  const int fifo = open(dir.file("cfgdef.h").c_str(), O_WRONLY);
  ASSERT_GE(fifo, 0);
  std::string members;
  for (int i = 0; i < 2000; ++i)
    members += "  char member_number_" + std::to_string(i) + "[12];\n";
  const std::string head = "struct _cfg\n{\n";
  ASSERT_EQ(write(fifo, head.data(), head.size()), ssize_t(head.size()));
  bool temp_has_data = false;
  for (int round = 0; round < 2000 && !temp_has_data; ++round) {
    ASSERT_EQ(write(fifo, members.data(), members.size()),
              ssize_t(members.size()));
    for (const std::string& name : leftovers(dir.path())) {
      struct stat st;
      if (stat(dir.file(name).c_str(), &st) == 0 && st.st_size > 0)
        temp_has_data = true;
    }
  }
  ASSERT_TRUE(temp_has_data);
  kill(pid, SIGINT);
  // The FIFO stays open until the run has ended: the event reaches the
  // program on a thread of its own, and the end of the input must not let
  // the run complete first.
  int status = 0;
  pid_t ended = 0;
  for (int waited_ms = 0; waited_ms < 60000 && ended == 0; waited_ms += 10) {
    ended = waitpid(pid, &status, WNOHANG);
    if (ended == 0) usleep(10000);
  }
  EXPECT_EQ(ended, pid) << "Ctrl-C did not end the run";
  close(fifo);
  if (ended != pid) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  EXPECT_EQ(read_or_empty(dir.file("cfgdef.pas")), kOldUnit);
  EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new WinePrefix);
  return RUN_ALL_TESTS();
}
