// Copyright 2026 The tovimar Authors.
// The program's operator new and delete, linked into this test as into
// the program: blocks of every size class are aligned as malloc's, do not
// overlap, come back for their own size once freed, and still come, from
// malloc, once the area is used up.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// The sanitizers keep their own allocator, which holds a freed block back
// to find it used after it was freed.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define SYSTEM_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SYSTEM_ALLOCATOR 1
#endif

namespace {

struct Block {
  unsigned char* bytes;
  size_t size;
};

// Sizes at and around each class's edges: every 16 bytes up to 512, then
// each power of two up to 256 KiB, one byte below, at and above it.
std::vector<size_t> edge_sizes() {
  std::vector<size_t> sizes = {0, 1};
  for (size_t s = 8; s <= 520; s += 8) sizes.push_back(s);
  for (size_t p = 512; p <= size_t(256) << 10; p *= 2)
    for (const size_t s : {p - 1, p, p + 1}) sizes.push_back(s);
  return sizes;
}

unsigned char mark_of(size_t block, size_t i) {
  return static_cast<unsigned char>(block * 31 + i * 7 + 1);
}

TEST(ProgramMemory, BlocksAreAlignedApartAndWhole) {
  std::vector<Block> blocks;
  for (int round = 0; round < 3; ++round)
    for (const size_t size : edge_sizes())
      blocks.push_back({static_cast<unsigned char*>(::operator new(size)), size});
  for (size_t b = 0; b < blocks.size(); ++b) {
    ASSERT_NE(blocks[b].bytes, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[b].bytes) %
                  alignof(std::max_align_t),
              0u)
        << "size " << blocks[b].size;
    for (size_t i = 0; i < blocks[b].size; ++i)
      blocks[b].bytes[i] = mark_of(b, i);
  }
  // A block that overlapped another would have had its bytes written over.
  for (size_t b = 0; b < blocks.size(); ++b)
    for (size_t i = 0; i < blocks[b].size; ++i)
      ASSERT_EQ(blocks[b].bytes[i], mark_of(b, i))
          << "block " << b << " of size " << blocks[b].size << ", byte " << i;
  for (const Block& b : blocks) ::operator delete(b.bytes, b.size);
}

TEST(ProgramMemory, AFreedBlockServesItsOwnSizeAgain) {
#ifdef SYSTEM_ALLOCATOR
  GTEST_SKIP() << "the sanitizer's allocator holds freed blocks back";
#endif
  for (const size_t size : {size_t(24), size_t(500), size_t(3000)}) {
    void* const first = ::operator new(size);
    ::operator delete(first);
    void* const again = ::operator new(size);
    EXPECT_EQ(again, first) << "size " << size;
    ::operator delete(again);
  }
}

TEST(ProgramMemory, BlocksGoOnComingOnceTheAreaIsUsedUp) {
  // 64 blocks of 100 KiB, far more than any area the program keeps.
  std::vector<std::unique_ptr<unsigned char[]>> blocks;
  constexpr size_t kSize = size_t(100) << 10;
  for (int i = 0; i < 64; ++i) {
    blocks.emplace_back(new unsigned char[kSize]);
    std::memset(blocks.back().get(), i, kSize);
  }
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(blocks[size_t(i)][0], static_cast<unsigned char>(i));
    EXPECT_EQ(blocks[size_t(i)][kSize - 1], static_cast<unsigned char>(i));
  }
}

TEST(ProgramMemory, NothrowNewGivesABlockOrNull) {
  void* p = ::operator new(40, std::nothrow);
  ASSERT_NE(p, nullptr);
  std::memset(p, 0xA5, 40);
  ::operator delete(p, std::nothrow);
}

}  // namespace
