/*
 * Fills a pool of 1000, exhausts it and frees a block to check where allocations land.
 */
#include <gtest/gtest.h>

#include "platform/far_memory.h"

TEST(FarMemory, AllocatesNormalisedPointersAndFailsWhenFull) {
    far_memory_reset(1000);
    FarPtr a = far_alloc(400);
    FarPtr b = far_alloc(400);
    ASSERT_FALSE(a.is_null());
    ASSERT_FALSE(b.is_null());
    EXPECT_LT(a.offset, 16);
    EXPECT_EQ(b.linear(), a.linear() + 400);
    // Two blocks of 400 leave at most 200.
    EXPECT_TRUE(far_alloc(400).is_null());
    far_free(a);
    EXPECT_EQ(far_alloc(300).linear(), a.linear());  // first fit reuses the hole
    far_memory_reset();
}
