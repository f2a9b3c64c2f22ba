// Copyright 2026 The tovimar Authors.
// The in-memory conversion core, in bytes of header per second.

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "convert.h"
#include "header_gen.h"

namespace {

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
    std::istringstream in(header);
    std::ostringstream out;
    convert_header(in, out, [](const Warning&) {});
    unit_size = size_t(out.tellp());
    benchmark::DoNotOptimize(unit_size);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(header.size()));
  state.counters["members/s"] = benchmark::Counter(
      double(state.iterations()) * double(state.range(0)),
      benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Convert)->Arg(300)->Arg(5000)->Arg(100000)->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
