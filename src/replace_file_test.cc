// Copyright 2026 The tovimar Authors.
// Replacing files and what a signal leaves at each stage. Every case runs
// in a process of its own: the handlers, once installed, stay for the
// life of the process.

#include "replace_file.h"

#include <gtest/gtest.h>
#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

const std::vector<std::string> kFiles = {"a", "b", "c"};

std::string old_text(const std::string& name) { return "old " + name + "\n"; }
std::string new_text(const std::string& name) { return "new " + name + "\n"; }

// Runs `steps` on the files a, b and c of `dir`, one replacement each:
// "Ba" begins replacing a and writes its new text, "Ca" commits it, "Aa"
// aborts it, "!" raises `sig`. Ends the process with status 100 when a
// step fails, and with 0 after the last one.
void run_steps(const ScratchDir& dir, const std::string& steps, int sig) {
  Replacement r[3];
  std::istringstream words(steps);
  for (std::string step; words >> step;) {
    if (step == "!") {
      raise(sig);
      continue;
    }
    const int i = step[1] - 'a';
    const std::string path = dir.file(kFiles[size_t(i)]);
    const std::string text = new_text(kFiles[size_t(i)]);
    bool ok = true;
    if (step[0] == 'B')
      ok = begin_replacement(path, r[i]) == 0 &&
           write(r[i].fd, text.data(), text.size()) == ssize_t(text.size());
    else if (step[0] == 'C')
      ok = commit_replacement(r[i]) == 0;
    else
      abort_replacement(r[i]);
    if (!ok) _exit(100);
  }
  _exit(0);
}

// The files of `dir` after `steps`: each committed one holds its new text,
// the others their old one, and no temporary file is left.
void expect_files_after(const ScratchDir& dir, const std::string& steps) {
  EXPECT_EQ(list_dir(dir.path()), kFiles) << steps;
  for (const std::string& name : kFiles) {
    std::string text;
    ASSERT_TRUE(read_file(dir.file(name), text));
    const bool committed = steps.find("C" + name) != std::string::npos;
    EXPECT_EQ(text, committed ? new_text(name) : old_text(name))
        << steps << ": " << name;
  }
}

void write_old_files(const ScratchDir& dir) {
  for (const std::string& name : kFiles)
    ASSERT_TRUE(write_file(dir.file(name), old_text(name)));
}

// A signal removes the temporary files of the replacements under way and
// ends the process with that signal; a file already renamed keeps its new
// text, whether the signal comes right after its rename, while later
// files are written (as the layout test's are, after the unit's began),
// or once everything is committed.
TEST(ReplaceFileDeathTest, SignalRemovesOnlyTheFilesUnderWay) {
  const struct {
    const char* steps;
    int sig;
  } cases[] = {
      {"Ba !", SIGTERM},
      {"Ba Ca !", SIGTERM},
      {"Ba Ca Bb !", SIGINT},
      {"Ba Bb Bc Cb !", SIGHUP},
      {"Ba Bb Bc Cb Cc !", SIGQUIT},
      {"Ba Bb Bc Ab Bb !", SIGUSR1},
      {"Ba Bb Bc Cb Cc Ca !", SIGRTMIN},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    write_old_files(dir);
    EXPECT_EXIT(run_steps(dir, c.steps, c.sig), testing::KilledBySignal(c.sig),
                "")
        << c.steps;
    expect_files_after(dir, c.steps);
  }
}

// A signal the process ignores stays ignored, before, during and after a
// replacement; the run goes on to the end.
TEST(ReplaceFileDeathTest, IgnoredSignalStaysIgnored) {
  for (const char* steps : {"! Ba ! Ca !", "Ba Bb ! Cb ! Ca !"}) {
    ScratchDir dir;
    write_old_files(dir);
    EXPECT_EXIT(
        {
          signal(SIGHUP, SIG_IGN);
          run_steps(dir, steps, SIGHUP);
        },
        testing::ExitedWithCode(0), "")
        << steps;
    expect_files_after(dir, steps);
  }
}

// Renames as rename(2) does, except that the second rename of the run
// fails, as one can that no check foresees (a disk that fails).
int rename_failing_second(const char* from, const char* to) {
  static int calls = 0;
  if (++calls == 2) return EIO;
  return rename(from, to) == 0 ? 0 : errno;
}

// Committing together: a precondition that fails is found before the
// first rename, and nothing is replaced; a rename that fails anyway is
// reported with how many were replaced before it. No temporary file is
// left either way.
TEST(ReplaceFileDeathTest, CommitTogetherReplacesAllOrSaysWhich) {
  const struct {
    const char* what;
    bool b_is_directory;
    bool second_rename_fails;
    size_t failed, replaced;
    int error;
  } cases[] = {
      {"all renamed", false, false, 0, 3, 0},
      {"b is a directory", true, false, 1, 0, EISDIR},
      {"b's rename fails", false, true, 1, 1, EIO},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    write_old_files(dir);
    // Each case in a process of its own: the rename counts from 0.
    EXPECT_EXIT(
        {
          Replacement r[3];
          std::vector<Replacement*> list;
          for (size_t i = 0; i < 3; ++i) {
            const std::string text = new_text(kFiles[i]);
            if (begin_replacement(dir.file(kFiles[i]), r[i]) != 0 ||
                write(r[i].fd, text.data(), text.size()) != ssize_t(text.size()))
              _exit(100);
            list.push_back(&r[i]);
          }
          if (c.b_is_directory &&
              (unlink(dir.file("b").c_str()) != 0 ||
               mkdir(dir.file("b").c_str(), 0755) != 0))
            _exit(101);
          const CommitResult result =
              c.second_rename_fails ? commit_together(list, rename_failing_second)
                                    : commit_together(list);
          _exit(result.error == c.error && result.failed == c.failed &&
                        result.replaced == c.replaced
                    ? 0
                    : 102);
        },
        testing::ExitedWithCode(0), "")
        << c.what;
    std::vector<std::string> names = list_dir(dir.path());
    EXPECT_EQ(names, kFiles) << c.what;
    for (size_t i = 0; i < 3; ++i) {
      std::string text;
      if (c.b_is_directory && i == 1) continue;
      ASSERT_TRUE(read_file(dir.file(kFiles[i]), text));
      EXPECT_EQ(text, i < c.replaced ? new_text(kFiles[i]) : old_text(kFiles[i]))
          << c.what << ": " << kFiles[i];
    }
  }
}

}  // namespace
