/*
 * Checks overlap and containment of boxes at their borders. Edges count as inside, and a box
 * without size still meets any box its point lies in or on. Each overlap case runs in both orders,
 * so the answer must not depend on which box asks.
 */
#include "engine/geometry.hpp"

#include <gtest/gtest.h>

using engine::Rect;
using engine::Vec2;

struct IntersectCase {
    const char* name;
    Rect a, b;
    bool meets;
};

TEST(Rect, IntersectsIsInclusiveAndZeroSizeBoxesMeetTheirContainer) {
    const IntersectCase cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 5, 10, 10}, true},
        {"touching edges", {0, 0, 10, 10}, {10, 0, 5, 5}, true},
        {"apart", {0, 0, 10, 10}, {10.5f, 0, 5, 5}, false},
        {"zero-size box inside", {0, 0, 10, 10}, {3, 4, 0, 0}, true},
        {"zero-size box on the edge", {0, 0, 10, 10}, {10, 10, 0, 0}, true},
        {"zero-size box outside", {0, 0, 10, 10}, {11, 4, 0, 0}, false},
        {"two zero-size boxes at one point", {2, 2, 0, 0}, {2, 2, 0, 0}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.intersectsRect(c.b), c.meets) << c.name;
        EXPECT_EQ(c.b.intersectsRect(c.a), c.meets) << c.name << " (swapped)";
    }
}

TEST(Rect, ContainsPointIncludesEdges) {
    // The far corner is 10 + 30, 20 + 40, so 40,60 is the last point still inside.
    const Rect r{10, 20, 30, 40};
    EXPECT_TRUE(r.containsPoint({10, 20}));
    EXPECT_TRUE(r.containsPoint({40, 60}));
    EXPECT_FALSE(r.containsPoint({40.01f, 60}));
    EXPECT_FALSE(r.containsPoint({9.99f, 30}));
}
