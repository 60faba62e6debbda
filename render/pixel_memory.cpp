// Pixel memory: mmap with every page populated from a threshold up, the heap below it.
#include "render/pixel_memory.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace zalmo::render::detail {

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZALMO_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZALMO_ADDRESS_SANITIZER 1
#endif

#ifdef ZALMO_ADDRESS_SANITIZER
// The sanitizer guards heap blocks only: every bitmap stays on the heap so overruns are caught.
constexpr std::size_t MappedFrom = SIZE_MAX;
#else
constexpr std::size_t MappedFrom = 256 * 1024;
#endif

}  // namespace

void* AllocatePixels(std::size_t bytes) {
  if (bytes < MappedFrom) return ::operator new(bytes);
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}

void FreePixels(void* block, std::size_t bytes) noexcept {
  if (bytes < MappedFrom) {
    ::operator delete(block);
  } else {
    munmap(block, bytes);
  }
}

}  // namespace zalmo::render::detail
