// The little-endian fields every record of the game keeps.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace zalmo {

// An integer stored low byte first.
template <std::integral T>
constexpr void PutLittleEndian(std::uint8_t* at, T value) {
  const auto u = static_cast<std::make_unsigned_t<T>>(value);
  for (std::size_t n = 0; n < sizeof(T); ++n) at[n] = static_cast<std::uint8_t>(u >> (8 * n));
}

template <std::integral T>
constexpr T GetLittleEndian(const std::uint8_t* at) {
  std::uint64_t u = 0;
  for (std::size_t n = 0; n < sizeof(T); ++n) u |= std::uint64_t{at[n]} << (8 * n);
  return static_cast<T>(static_cast<std::make_unsigned_t<T>>(u));
}

}  // namespace zalmo
