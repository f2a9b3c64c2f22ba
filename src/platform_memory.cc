// Copyright 2026 The tovimar Authors.
// The program's operator new and delete. A run makes most of its small
// objects as it starts (the tables, the first vectors and strings) and
// each costs the C library's allocator a hundred instructions or more the
// first time, as much as the rest of the set-up. Here a block of up to
// 128 KiB is cut from a fixed area, or taken back from a list of freed
// blocks of its size, in some twenty; larger blocks, and every block once
// the area is used up, come from malloc.
//
// The area is mapped at the first block cut from it, not kept in static
// memory, so that the program needs no more memory to start than without
// it: its pages cost nothing until a block is cut from them, and where it
// cannot be mapped, malloc serves. A freed block is kept for the next
// block of its size, never handed to another size, so the area bounds
// what that can waste. Windows keeps its own allocator: its console handler runs on
// a thread of its own. So do the sanitizer builds, whose allocator is what
// finds a block used after it was freed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define TOVIMAR_SYSTEM_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(_WIN32)
#define TOVIMAR_SYSTEM_ALLOCATOR 1
#endif

#ifndef TOVIMAR_SYSTEM_ALLOCATOR

#include <sys/mman.h>

namespace {

// Blocks of up to 512 bytes are kept in sizes of 16 bytes: 8 for the
// size's index in front, the rest for the caller, who gets memory aligned
// as malloc's is. Larger ones, up to 128 KiB (the buffers of the reader
// and of the writer, of some 64 KiB), take the next power of two, and 16
// bytes for the index; the pages of such a block that the caller never
// touches cost nothing.
constexpr size_t kStep = 16;
constexpr size_t kHeader = 8;
constexpr size_t kStepSizes = 32;
constexpr size_t kLargestStepped = kStepSizes * kStep - kHeader;
constexpr int kFirstPowerOfTwo = 9;  // 512 bytes, the first above stepped
constexpr int kLastPowerOfTwo = 17;
constexpr size_t kLargestSmall = size_t(1) << kLastPowerOfTwo;
constexpr size_t kSizes = kStepSizes + kLastPowerOfTwo - kFirstPowerOfTwo + 1;
constexpr size_t kAreaBytes = size_t(1) << 20;

struct FreeBlock {
  FreeBlock* next;
};

// A block's first byte sits 8 bytes into a step of 16, so that what
// follows its index is aligned to 16.
constexpr size_t kFirstBlock = kStep - kHeader;

struct SmallBlocks {
  FreeBlock* freed[kSizes + 1];  // by size index, the last freed first
  size_t used;                   // bytes of the area cut into blocks
  unsigned char* area;           // null until the first block is cut
};
SmallBlocks g_blocks;

// Maps the area; where it cannot be, marks it used up, so that malloc
// serves every block. False then.
bool map_area() {
  void* const p = mmap(nullptr, kAreaBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    g_blocks.used = kAreaBytes - kFirstBlock;  // no block fits
    return false;
  }
  g_blocks.area = static_cast<unsigned char*>(p);
  return true;
}

bool is_small_block(const void* p) {
  // Unsigned, so that a pointer below the area is far past its end, and
  // with no area none is in it.
  return g_blocks.area && reinterpret_cast<uintptr_t>(p) -
                                  reinterpret_cast<uintptr_t>(g_blocks.area) <
                              kAreaBytes;
}

// malloc's way with a request, as the standard operator new does it: the
// new handler is called until the memory is had, and std::bad_alloc is
// thrown when there is none.
void* large_block(size_t size) {
  for (;;) {
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

// A block of size index `index`, `bytes` long, for `size` bytes: the last
// of its size freed, else cut from the area, else malloc's.
inline void* block_of(size_t index, size_t bytes, size_t size) {
  if (FreeBlock* b = g_blocks.freed[index]) {
    g_blocks.freed[index] = b->next;
    return b;
  }
  const size_t at = g_blocks.used;
  if (bytes > kAreaBytes - kFirstBlock - at) return large_block(size);
  if (!g_blocks.area && !map_area()) return large_block(size);
  g_blocks.used = at + bytes;
  unsigned char* const block = g_blocks.area + kFirstBlock + at;
  std::memcpy(block, &index, sizeof index);
  return block + kHeader;
}

void* new_block(size_t size) {
  if (size <= kLargestStepped) {
    const size_t index = (size + kHeader + kStep - 1) / kStep;
    return block_of(index, index * kStep, size);
  }
  if (size > kLargestSmall) return large_block(size);
  const int power = std::numeric_limits<unsigned long long>::digits -
                    __builtin_clzll(static_cast<unsigned long long>(size - 1));
  return block_of(kStepSizes + size_t(power - kFirstPowerOfTwo) + 1,
                  (size_t(1) << power) + kStep, size);
}

void delete_block(void* p) {
  if (!is_small_block(p)) {
    std::free(p);
    return;
  }
  unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
  size_t index;
  std::memcpy(&index, block, sizeof index);
  FreeBlock* b = static_cast<FreeBlock*>(p);
  b->next = g_blocks.freed[index];
  g_blocks.freed[index] = b;
}

}  // namespace

void* operator new(size_t size) { return new_block(size); }
void* operator new[](size_t size) { return new_block(size); }
void operator delete(void* p) noexcept { delete_block(p); }
void operator delete[](void* p) noexcept { delete_block(p); }
void operator delete(void* p, size_t) noexcept { delete_block(p); }
void operator delete[](void* p, size_t) noexcept { delete_block(p); }

void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return new_block(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return new_block(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  delete_block(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  delete_block(p);
}

#endif  // TOVIMAR_SYSTEM_ALLOCATOR
