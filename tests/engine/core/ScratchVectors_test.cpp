#include "engine/core/ScratchVectors.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(ScratchVectors, NestedBorrowsGetTheirOwnListsAndReturnedOnesKeepTheirStorage) {
    ScratchVectors<int> scratch;
    const int* outerData = nullptr;
    {
        auto outer = scratch.Borrow();
        outer->assign(100, 1);
        outerData = outer->data();
        {
            auto inner = scratch.Borrow();  // a handler calling back in
            EXPECT_TRUE(inner->empty());
            inner->push_back(2);
            EXPECT_NE(inner->data(), outer->data());
        }
        EXPECT_EQ(outer->size(), 100u);  // the inner one left it alone
    }
    auto again = scratch.Borrow();
    EXPECT_TRUE(again->empty());
    EXPECT_GE(again->capacity(), 100u);
    EXPECT_EQ(again->data(), outerData);  // the same storage, not a new one
}

}  // namespace
}  // namespace vorn
