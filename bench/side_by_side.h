// A console reporter that, after the table, prints the ratios of benchmarks that ran side by
// side in the same run, with their noise. Medians are the figure to quote on a busy machine;
// the means come with their spread. Median, mean and spread are Google Benchmark's own
// aggregates of the repetitions; the range needs the repetitions themselves.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zalmo::bench {

// What a series holds: the manual or real time, or the CPU time (in the benchmark's unit), or
// a counter.
inline const std::string RealTime = "real_time";
inline const std::string CpuTime = "cpu_time";

// One quantity of one benchmark over its repetitions. n is 0 until the library has given the
// aggregates (it gives none for fewer than two repetitions that ran).
struct Stats {
  std::size_t n = 0;
  double mean = 0, stddev = 0, median = 0;
  std::vector<double> runs;  // each repetition's value, unless only aggregates were reported
  bool HasRange() const { return !runs.empty(); }
  double Min() const { return *std::min_element(runs.begin(), runs.end()); }
  double Max() const { return *std::max_element(runs.begin(), runs.end()); }
};

class SideBySideReporter : public benchmark::ConsoleReporter {
 public:
  // numerator / denominator of one quantity; without a denominator the numerator's own value
  // (already a ratio) is shown. `goal` says what the figure should be and `met` checks the
  // median against it.
  struct Line {
    std::string label;
    std::string numerator;
    std::string denominator;  // empty: the numerator's value itself
    std::string quantity = RealTime;
    std::string goal;
    std::function<bool(double)> met;
  };

  void Add(Line line) { lines_.push_back(std::move(line)); }

  // The repetitions give the range; with --benchmark_report_aggregates_only they never arrive
  // here, and the lines go without it.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // "BM_Name", "BM_Name/capture" or "BM_Name/arg1/arg2".
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      auto& series = values_[name];
      if (run.run_type == Run::RT_Iteration) {
        series[RealTime].runs.push_back(run.GetAdjustedRealTime());
        series[CpuTime].runs.push_back(run.GetAdjustedCPUTime());
        for (const auto& [counter_name, counter] : run.counters)
          series[counter_name].runs.push_back(counter.value);
        continue;
      }
      double Stats::*field = nullptr;
      if (run.aggregate_name == "mean") field = &Stats::mean;
      if (run.aggregate_name == "median") field = &Stats::median;
      if (run.aggregate_name == "stddev") field = &Stats::stddev;
      if (field == nullptr) continue;
      const auto set = [&](Stats& stats, double value) {
        stats.*field = value;
        stats.n = static_cast<std::size_t>(run.repetitions);
      };
      set(series[RealTime], run.GetAdjustedRealTime());
      set(series[CpuTime], run.GetAdjustedCPUTime());
      for (const auto& [counter_name, counter] : run.counters)
        set(series[counter_name], counter.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n");
    for (const Line& line : lines_) Print(line);
  }

  Stats Of(const std::string& bench, const std::string& quantity) const {
    const auto b = values_.find(bench);
    if (b == values_.end()) return {};
    const auto q = b->second.find(quantity);
    return q == b->second.end() ? Stats{} : q->second;
  }

 private:
  void Print(const Line& line) const {
    const Stats a = Of(line.numerator, line.quantity);
    if (a.n == 0) {
      std::printf("%-42s no runs of %s\n", line.label.c_str(), line.numerator.c_str());
      return;
    }
    if (line.denominator.empty()) {
      std::printf("%-42s median %8.4f  mean %8.4f +- %.4f", line.label.c_str(), a.median, a.mean,
                  a.stddev);
      if (a.HasRange()) std::printf("  [%.4f .. %.4f]", a.Min(), a.Max());
      std::printf("  n=%zu  goal %s: %s\n", a.n, line.goal.c_str(), Verdict(line, a.median));
      return;
    }
    const Stats b = Of(line.denominator, line.quantity);
    if (b.n == 0 || b.median <= 0 || b.mean <= 0) {
      std::printf("%-42s no runs of %s\n", line.label.c_str(), line.denominator.c_str());
      return;
    }
    const double ratio = a.median / b.median;
    const double meanRatio = a.mean / b.mean;
    // The relative spreads of two independent series add in quadrature.
    const double spread = meanRatio * std::hypot(a.stddev / a.mean, b.stddev / b.mean);
    std::printf(
        "%-42s median %7.3f  (%s %.4g / %.4g)  mean %6.3f +- %.3f  n=%zu/%zu  goal %s: %s\n",
        line.label.c_str(), ratio, line.quantity.c_str(), a.median, b.median, meanRatio, spread,
        a.n, b.n, line.goal.c_str(), Verdict(line, ratio));
  }

  static const char* Verdict(const Line& line, double value) {
    if (!line.met) return "-";
    return line.met(value) ? "met" : "NOT MET";
  }

  std::vector<Line> lines_;
  std::map<std::string, std::map<std::string, Stats>> values_;
};

// Runs the benchmarks with `reporter`; repetitions and interleaving by default, so that the
// benchmarks of one comparison share the machine's noise. Flags given on the command line win.
inline int RunSideBySide(int argc, char** argv, SideBySideReporter& reporter, int repetitions) {
  std::vector<std::string> args(argv, argv + argc);
  const auto given = [&](const std::string& flag) {
    return std::any_of(args.begin(), args.end(),
                       [&](const std::string& a) { return a.rfind(flag, 0) == 0; });
  };
  if (!given("--benchmark_repetitions")) {
    args.push_back("--benchmark_repetitions=" + std::to_string(repetitions));
  }
  if (!given("--benchmark_enable_random_interleaving")) {
    args.push_back("--benchmark_enable_random_interleaving=true");
  }
  std::vector<char*> pointers;
  for (std::string& a : args) pointers.push_back(a.data());
  int count = static_cast<int>(pointers.size());
  pointers.push_back(nullptr);
  benchmark::Initialize(&count, pointers.data());
  if (benchmark::ReportUnrecognizedArguments(count, pointers.data())) return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace zalmo::bench
