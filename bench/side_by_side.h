// A console reporter that keeps every repetition and, after the table, prints the ratios of
// benchmarks that ran side by side in the same run, with their noise. Medians are the figure
// to quote on a busy machine; the means come with their spread.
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

// What a series holds: the manual or real time (in the benchmark's unit), or a counter.
inline const std::string RealTime = "real_time";

struct Stats {
  std::size_t n = 0;
  double mean = 0, stddev = 0, median = 0, min = 0, max = 0;
};

inline Stats StatsOf(std::vector<double> v) {
  Stats s;
  if (v.empty()) return s;
  s.n = v.size();
  std::sort(v.begin(), v.end());
  s.min = v.front();
  s.max = v.back();
  s.median = s.n % 2 ? v[s.n / 2] : (v[s.n / 2 - 1] + v[s.n / 2]) / 2;
  for (double x : v) s.mean += x;
  s.mean /= static_cast<double>(s.n);
  if (s.n > 1) {
    for (double x : v) s.stddev += (x - s.mean) * (x - s.mean);
    s.stddev = std::sqrt(s.stddev / static_cast<double>(s.n - 1));
  }
  return s;
}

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

  // Every repetition of every benchmark: needs the repetitions, so do not pass
  // --benchmark_report_aggregates_only or --benchmark_display_aggregates_only.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      // "BM_Name", "BM_Name/capture" or "BM_Name/arg1/arg2".
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      auto& series = values_[name];
      series[RealTime].push_back(run.GetAdjustedRealTime());
      for (const auto& [counter_name, counter] : run.counters)
        series[counter_name].push_back(counter.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n");
    for (const Line& line : lines_) Print(line);
  }

  std::vector<double> Values(const std::string& bench, const std::string& quantity) const {
    const auto b = values_.find(bench);
    if (b == values_.end()) return {};
    const auto q = b->second.find(quantity);
    return q == b->second.end() ? std::vector<double>{} : q->second;
  }

 private:
  void Print(const Line& line) const {
    const Stats a = StatsOf(Values(line.numerator, line.quantity));
    if (a.n == 0) {
      std::printf("%-42s no runs of %s\n", line.label.c_str(), line.numerator.c_str());
      return;
    }
    if (line.denominator.empty()) {
      std::printf("%-42s median %8.4f  mean %8.4f +- %.4f  [%.4f .. %.4f]  n=%zu  goal %s: %s\n",
                  line.label.c_str(), a.median, a.mean, a.stddev, a.min, a.max, a.n,
                  line.goal.c_str(), Verdict(line, a.median));
      return;
    }
    const Stats b = StatsOf(Values(line.denominator, line.quantity));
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
  std::map<std::string, std::map<std::string, std::vector<double>>> values_;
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
