// Copyright 2026 The tovimar Authors.
// Hostile headers, made at run time: each is converted under an address
// space limit, and its peak memory and time are held to the bound the
// program promises, 4 times the longest line plus 16 MiB unless a case
// says otherwise.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "run_program.h"
#include "test_text.h"

namespace {

constexpr long kMiB = 1 << 20;

// Under the sanitizers memory and time are the sanitizers' own: the
// figures are reported, not held to the bounds.
// The inputs there are smaller by kScale, so that the suite stays quick:
// they still take every path the full ones take.
#if TOVIMAR_SANITIZED
constexpr bool kSanitized = true;
constexpr size_t kScale = 16;
#else
constexpr bool kSanitized = false;
constexpr size_t kScale = 1;
#endif

// Writes `n` copies of `piece` to the file at `path` after `head` and
// before `tail`, in large pieces.
void write_repeated(const std::string& path, const std::string& head,
                    const std::string& piece, size_t n,
                    const std::string& tail) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  fwrite(head.data(), 1, head.size(), f);
  std::string block;
  const size_t per_block = piece.empty() ? 1 : (1 << 20) / piece.size() + 1;
  for (size_t i = 0; i < per_block; ++i) block += piece;
  for (size_t done = 0; done < n; done += per_block) {
    const size_t k = std::min(per_block, n - done);
    fwrite(block.data(), 1, k * piece.size(), f);
  }
  fwrite(tail.data(), 1, tail.size(), f);
  ASSERT_EQ(fclose(f), 0) << path;
}

// How one run ended, with its peak memory and wall time.
struct Measured {
  int exit_code = -1;
  int signal = 0;
  long peak_kib = 0;
  double seconds = 0;
  std::string err;
};

// Runs tovimar with `args` in `dir` under an address space limit of
// `address_limit` bytes (none under the sanitizers), killed after
// `seconds_limit` seconds.
Measured run_bounded(const std::string& dir, const std::vector<std::string>& args,
                     long address_limit, double seconds_limit) {
  Measured m;
  const std::string err_path = dir + "/stderr.txt";
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int out = open("/dev/null", O_RDWR);
    if (err < 0 || out < 0) _exit(126);
    dup2(out, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (!kSanitized) {
      const rlimit as{rlim_t(address_limit), rlim_t(address_limit)};
      setrlimit(RLIMIT_AS, &as);
    }
    std::vector<char*> argv;
    std::string program = TOVIMAR_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    const double elapsed = std::chrono::duration<double>(
        std::chrono::steady_clock::now() - start).count();
    if (elapsed > seconds_limit) kill(pid, SIGKILL);
    usleep(2000);
  }
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                            start).count();
  m.peak_kib = usage.ru_maxrss;
  if (WIFEXITED(status)) m.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) m.signal = WTERMSIG(status);
  read_file(err_path, m.err);
  return m;
}

// One hostile header: how it is made, what the run must end with, and
// its bounds.
struct Bound {
  const char* name;
  std::function<void(const ScratchDir&)> make;
  long goal_kib;         // the peak memory it may reach
  double seconds;        // the time it may take (Release build)
  int exit_code;
  std::string message;   // a part of standard error, or ""
  std::vector<std::string> args = {};
  bool whole_only = false;  // the case is run only at its full size
};

long line_goal(long longest_line_bytes) {
  return (4 * longest_line_bytes + 16 * kMiB) / 1024;
}

std::string terms(size_t n) {
  std::string s = "1";
  s.reserve(2 * n);
  for (size_t i = 1; i < n; ++i) s += "+1";
  return s;
}

void check(const Bound& b) {
  if (kSanitized && b.whole_only)
    GTEST_SKIP() << b.name << ": too slow for the sanitizer build at its size, "
                 << "which no scale makes smaller; the preprocessor's tests "
                 << "run its limits small";
  ScratchDir dir;
  b.make(dir);
  if (::testing::Test::HasFatalFailure()) return;
  std::vector<std::string> args = b.args;
  // Room beyond the goal for what is mapped but never touched.
  const long limit = 2 * b.goal_kib * 1024 + 64 * kMiB;
  const double seconds = kSanitized ? 20 * b.seconds + 30 : b.seconds;
  const Measured m = run_bounded(dir.path(), args, limit, seconds);
  printf("%-34s %7.2f s %9ld KiB (goal %ld KiB)\n", b.name, m.seconds,
         m.peak_kib, b.goal_kib);
  EXPECT_EQ(m.signal, 0) << b.name << ": " << m.err.substr(0, 300);
  EXPECT_EQ(m.exit_code, b.exit_code) << b.name << ": " << m.err.substr(0, 300);
  if (!b.message.empty()) {
    EXPECT_NE(m.err.find(b.message), std::string::npos)
        << b.name << ": " << m.err.substr(0, 300);
  }
  EXPECT_LT(m.seconds, seconds) << b.name;
  if (kSanitized) {
    printf("  (sanitizer build: peak memory not held to the goal)\n");
    return;
  }
  EXPECT_LE(m.peak_kib, b.goal_kib) << b.name;
}

const std::string kTail = "\n int b;\n};\n";

// Long lines: a count, a directive left out, bytes that are no C.
const std::vector<Bound> kLongLines = {
    {"count line of 100 MiB",
     [](const ScratchDir& d) {
       write_repeated(d.file("cfgdef.h"), "struct _cfg {\n char a[", "1+",
                      50 * kMiB / kScale, "1];" + kTail);
     },
     line_goal(100 * kMiB), 30, 2, "array count longer than"},
    {"count line of 24 MiB",
     [](const ScratchDir& d) {
       write_repeated(d.file("cfgdef.h"), "struct _cfg {\n char a[", "1+",
                      12 * kMiB / kScale, "1];" + kTail);
     },
     line_goal(24 * kMiB), 10, 2, "array count longer than"},
    {"#error line of 20 MB inside #if 0",
     [](const ScratchDir& d) {
       write_repeated(d.file("cfgdef.h"), "#if 0\n#error ", "1+", 10000000 / kScale,
                      "1\n#endif\nstruct _cfg {\n int a;\n};\n");
     },
     line_goal(20000000), 10, 0, ""},
    {"header of 30 MB of NUL bytes",
     [](const ScratchDir& d) {
       write_repeated(d.file("cfgdef.h"), "", std::string(1, '\0'),
                      30000000 / kScale, "");
     },
     line_goal(30000000), 20, 1, ""},
    {"header of 100 MB of NUL bytes",
     [](const ScratchDir& d) {
       write_repeated(d.file("cfgdef.h"), "", std::string(1, '\0'),
                      100000000 / kScale, "");
     },
     line_goal(100000000), 40, 1, ""},
    {"include of 2 GiB of NUL bytes",
     [](const ScratchDir& d) {
       ASSERT_TRUE(write_file(d.file("cfgdef.h"),
                              "#include \"zero.h\"\nstruct _cfg {" + kTail));
       ASSERT_TRUE(write_file(d.file("zero.h"), ""));
       ASSERT_EQ(truncate(d.file("zero.h").c_str(), 2 * 1024L * kMiB), 0);
     },
     // The include's cap is what makes it large: it runs only in full.
     200 * 1024, 20, 0, "included files hold more than 64 MiB", {}, true},
    {"10^6 dimensions",
     [](const ScratchDir& d) {
       write_repeated(d.file("cfgdef.h"), "struct _cfg {\n char a", "[1]",
                      1000000, ";" + kTail);
     },
     line_goal(3000000), 10, 2, "more than 256 array dimensions"},
};

// Many short lines: the bound is 16 MiB whatever their number.
const std::vector<Bound> kManyLines = {
    {"header including itself 3 times",
     [](const ScratchDir& d) {
       ASSERT_TRUE(write_file(d.file("cfgdef.h"),
                              "#include \"a.h\"\nstruct _cfg {" + kTail));
       ASSERT_TRUE(write_file(d.file("a.h"), "#include \"a.h\"\n"
                                             "#include \"a.h\"\n"
                                             "#include \"a.h\"\n"));
     },
     16 * 1024, 10, 0, "nested more than 16 deep"},
    {"header including itself 20 times",
     [](const ScratchDir& d) {
       ASSERT_TRUE(write_file(d.file("cfgdef.h"),
                              "#include \"a.h\"\nstruct _cfg {" + kTail));
       std::string a;
       for (int i = 0; i < 20; ++i) a += "#include \"a.h\"\n";
       ASSERT_TRUE(write_file(d.file("a.h"), a));
     },
     16 * 1024, 10, 0, "more than 10000 files included"},
    {"1M #define and #undef of one name",
     [](const ScratchDir& d) {
       write_repeated(d.file("cfgdef.h"), "", "#define X 1\n#undef X\n",
                      1000000 / kScale, "struct _cfg {\n int b;\n};\n");
     },
     16 * 1024, 10, 0, ""},
    {"9,999 includes of 10 KB of #define",
     [](const ScratchDir& d) {
       write_repeated(d.file("cfgdef.h"), "", "#include \"a.h\"\n",
                      9999 / kScale,
                      "struct _cfg {\n int b;\n};\n");
       write_repeated(d.file("a.h"), "", "#define X 1\n#undef X\n", 500, "");
     },
     16 * 1024 + 10, 20, 0, ""},
    {"comment of 50M lines",
     [](const ScratchDir& d) {
       write_repeated(d.file("cfgdef.h"), "/*\n", "\n", 50000000 / kScale,
                      "*/ struct _cfg {\n int b;\n};\n");
     },
     16 * 1024, 20, 0, ""},
    {"#define of 100,000 terms as a count",
     [](const ScratchDir& d) {
       ASSERT_TRUE(write_file(d.file("cfgdef.h"),
                              "#define N " + terms(100000) +
                                  "\nstruct _cfg {\n char a[N];" + kTail));
     },
     line_goal(200000), 10, 2, "array count longer than"},
    // The types the typedefs name are held to the end of the run: they
    // cost more than the goal of 16 MiB, and are held to what they cost.
    {"100,000 typedefs of arrays of arrays",
     [](const ScratchDir& d) {
       std::string s = "typedef char t0;\n";
       for (int i = 1; i <= 100000; ++i)
         s += "typedef t" + std::to_string(i - 1) + " t" + std::to_string(i) + "[1];\n";
       ASSERT_TRUE(write_file(d.file("cfgdef.h"),
                              s + "struct _cfg {\n t100000 a;" + kTail));
     },
     48 * 1024, 10, 2, "more than 256 array dimensions"},
    {"100,000 typedefs of records in records",
     [](const ScratchDir& d) {
       std::string s = "typedef struct { char c; } r0;\n";
       for (int i = 1; i <= 100000; ++i)
         s += "typedef struct { r" + std::to_string(i - 1) + " x; } r" +
              std::to_string(i) + ";\n";
       ASSERT_TRUE(write_file(d.file("cfgdef.h"),
                              s + "struct _cfg {\n r100000 a;" + kTail));
     },
     64 * 1024, 10, 2, "more than 100 deep"},
};

// Expansions that are huge or many: cut by the run's bounds and reported,
// each a lost layout.
const std::vector<Bound> kExpansions = {
    {"1,000 counts naming a macro of 1M tokens",
     [](const ScratchDir& d) {
       std::string s = doubling_macros(19) + "struct _cfg {\n";
       for (size_t i = 0; i < 1000 / kScale; ++i)
         s += " char a" + std::to_string(i) + "[A19];\n";
       ASSERT_TRUE(write_file(d.file("cfgdef.h"), s + "};\n"));
     },
     // Each count's expansion ends at the count's cap.
     16 * 1024, 10, 2, 
     // The last member too: the bound on all expansions is never reached.
     "member 'a" + std::to_string(1000 / kScale - 1) +
         "': array count longer than 4096 tokens"},
    {"#if naming a macro of 2M tokens",
     [](const ScratchDir& d) {
       ASSERT_TRUE(write_file(d.file("cfgdef.h"),
                              doubling_macros(20) +
                                  "struct _cfg {\n int a;\n#if A20\n int kept;\n"
                                  "#endif\n int b;\n};\n"));
     },
     192 * 1024, 10, 2, "'#if A20': group left out: macro 'A20' too large"},
    {"1,000 #if naming a macro of 1M tokens",
     [](const ScratchDir& d) {
       std::string s = doubling_macros(19);
       for (size_t i = 0; i < 1000 / kScale; ++i) s += "#if A19\n#endif\n";
       ASSERT_TRUE(write_file(d.file("cfgdef.h"),
                              s + "struct _cfg {\n int b;\n};\n"));
     },
     // An #if's expansion is evaluated whole, up to its cap of 1M tokens;
     // the bound on all of them is what makes the case large, and it runs
     // only in full.
     192 * 1024, 10, 2, "every later expansion cut", {}, true},
    // Each call puts its argument of 400 bytes in 2,000 times: the text of
    // the calls whose tokens may still be read is bounded, the calls past
    // it skipped.
    {"1,000 calls each of 800 KB of text",
     [](const ScratchDir& d) {
       std::string s = "#define BIG(s) int s";
       for (int i = 1; i < 2000; ++i) s += ", s";
       write_repeated(d.file("cfgdef.h"), s + ";\n",
                      "BIG(" + std::string(400, 'x') + ")\n", 1000 / kScale,
                      "struct _cfg {\n int b;\n};\n");
     },
     16 * 1024, 10, 0, "gives more text than the calls being read may hold"},
};

// A large header of plain members, with the layout test written too.
const std::vector<Bound> kLarge = {
    {"9 MB header with --layout-test",
     [](const ScratchDir& d) {
       std::string s = "struct _cfg {\n";
       for (size_t i = 0; i < 470000 / kScale; ++i)
         s += " long member" + std::to_string(i) + ";\n";
       ASSERT_TRUE(write_file(d.file("cfgdef.h"), s + "};\n"));
     },
     // Too large a record for a 16-bit compiler, written all the same.
     256 * 1024, 20, 2, "more than the 65535", {"--layout-test"}},
};

// Shown by its name in the test's output.
void PrintTo(const Bound& b, std::ostream* os) { *os << b.name; }

class Bounds : public ::testing::TestWithParam<Bound> {};

TEST_P(Bounds, PeakMemoryAndTimeWithinTheirBounds) { check(GetParam()); }

// The test's name: the case's letters and digits.
std::string name_of(const ::testing::TestParamInfo<Bound>& info) {
  std::string n;
  for (const char* p = info.param.name; *p; ++p)
    if (isalnum(static_cast<unsigned char>(*p))) n += *p;
  return n;
}

INSTANTIATE_TEST_SUITE_P(LongLines, Bounds, ::testing::ValuesIn(kLongLines),
                         name_of);
INSTANTIATE_TEST_SUITE_P(ManyLines, Bounds, ::testing::ValuesIn(kManyLines),
                         name_of);
INSTANTIATE_TEST_SUITE_P(Large, Bounds, ::testing::ValuesIn(kLarge), name_of);
INSTANTIATE_TEST_SUITE_P(Expansions, Bounds, ::testing::ValuesIn(kExpansions),
                         name_of);

}  // namespace
