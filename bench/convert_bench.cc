// Copyright 2026 The tovimar Authors.
// The in-memory conversion core, in bytes of header per second, alone and
// with the layout test.

#include <benchmark/benchmark.h>

#include <sstream>
#include <streambuf>
#include <string>

#include "cfgtest.h"
#include "convert.h"
#include "header_gen.h"

namespace {

// Reads a string in place, without copying it into the stream.
struct MemoryReadBuf : std::streambuf {
  explicit MemoryReadBuf(const std::string& s) {
    char* p = const_cast<char*>(s.data());
    setg(p, p, p + s.size());
  }
};

// Counts what is written and keeps nothing, so that only the conversion
// is timed, not the growth of an output string.
struct CountingWriteBuf : std::streambuf {
  size_t count = 0;
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count += size_t(n);
    return n;
  }
  int_type overflow(int_type c) override {
    ++count;
    return c;
  }
};

std::string header_of(long members) {
  HeaderOptions options;
  options.members = members;
  options.varied = false;
  std::ostringstream out;
  generate_header(options, out, nullptr);
  return out.str();
}

void BM_Convert(benchmark::State& state) {
  const std::string header = header_of(state.range(0));
  size_t unit_size = 0;
  for (auto _ : state) {
    MemoryReadBuf in_buf(header);
    CountingWriteBuf out_buf;
    std::istream in(&in_buf);
    std::ostream out(&out_buf);
    convert_header(in, out, [](const Warning&) {});
    unit_size = out_buf.count;
    benchmark::DoNotOptimize(unit_size);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(header.size()));
  state.counters["members/s"] = benchmark::Counter(
      double(state.iterations()) * double(state.range(0)),
      benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Convert)->Arg(300)->Arg(5000)->Arg(100000)->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// The conversion with --layout-test: the layout kept, then cfgtest.c and
// cfgtest.pas made from it.
void BM_ConvertWithLayoutTest(benchmark::State& state) {
  const std::string header = header_of(state.range(0));
  for (auto _ : state) {
    MemoryReadBuf in_buf(header);
    CountingWriteBuf out_buf;
    std::istream in(&in_buf);
    std::ostream out(&out_buf);
    std::vector<UnitLayout> layouts;
    convert_header(in, out, [](const Warning&) {}, nullptr, {}, UnitNames(), &layouts);
    const size_t written =
        cfgtest_c(layouts.front()).size() + cfgtest_pas(layouts.front()).size();
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(header.size()));
  state.counters["members/s"] = benchmark::Counter(
      double(state.iterations()) * double(state.range(0)),
      benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ConvertWithLayoutTest)->Arg(300)->Arg(5000)->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
