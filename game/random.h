// Where the rules take their chance from: uniform integers 0..n-1.
#pragma once

#include <cstdint>
#include <random>

namespace zalmo {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniformly distributed integer in 0..n-1; n >= 1.
  virtual int Next(int n) = 0;
};

// The program's one generator, seeded once at start-up.
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(std::uint32_t seed) : engine_(seed) {}
  int Next(int n) override { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }

 private:
  std::mt19937 engine_;
};

// The seed of the design: the time of day in milliseconds since midnight, universal time.
std::uint32_t MillisecondsSinceMidnightUtc();

}  // namespace zalmo
