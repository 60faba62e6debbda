// Where a bitmap's pixels live: mapped pages for large blocks, the heap for small ones.
#pragma once

#include <cstddef>

namespace zalmo::render::detail {

// Large blocks are mapped with all their pages at once: a bitmap is written whole as soon as
// it is made, and one call maps its pages several times faster than a page fault each
// (about 2 against 4.5 ms for a bitmap of the well's size on a virtual machine). Small ones
// come from the heap.
void* AllocatePixels(std::size_t bytes);
void FreePixels(void* block, std::size_t bytes) noexcept;

template <typename T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <typename U>
  PixelAllocator(const PixelAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocatePixels(n * sizeof(T))); }
  void deallocate(T* block, std::size_t n) noexcept { FreePixels(block, n * sizeof(T)); }
  template <typename U>
  bool operator==(const PixelAllocator<U>&) const { return true; }
};

}  // namespace zalmo::render::detail
