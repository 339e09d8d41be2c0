// The tool kit's group hint: one arrow standing for several pieces shows while any of them is
// left and hides once all are done, whatever the order they go in.
#include <gtest/gtest.h>

#include "engine/node.hpp"
#include "game/levels/tool_kit.hpp"

namespace {

namespace kit = game::kit;

TEST(ToolKitGroupHint, ShowsWhileAnyPieceOfItsGroupIsLeft) {
    struct Case {
        int done[8];
        bool single, left, right;  // groups 0..0, 1..4, 5..7
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, true, true, true},
        {{1, 0, 0, 0, 0, 0, 0, 0}, false, true, true},
        {{0, 1, 1, 1, 0, 1, 1, 0}, true, true, true},
        {{0, 1, 1, 1, 1, 0, 0, 0}, true, false, true},
        {{1, 0, 0, 0, 0, 1, 1, 1}, false, true, false},
        {{1, 1, 1, 1, 1, 1, 1, 1}, false, false, false},
        {{2, 1, 1, 1, 1, 1, 1, 1}, true, false, false},  // only 1 counts as done
    };
    engine::Node single, left, right;
    for (const Case& c : cases) {
        for (engine::Node* arrow : {&single, &left, &right}) arrow->setVisible(true);
        kit::showGroupHint(&single, c.done, 0, 0);
        kit::showGroupHint(&left, c.done, 1, 4);
        kit::showGroupHint(&right, c.done, 5, 7);
        EXPECT_EQ(single.isVisible(), c.single);
        EXPECT_EQ(left.isVisible(), c.left);
        EXPECT_EQ(right.isVisible(), c.right);
    }
    // A hidden arrow comes back when its group has a piece left.
    const int oneLeft[3] = {1, 0, 1};
    single.setVisible(false);
    kit::showGroupHint(&single, oneLeft, 0, 2);
    EXPECT_TRUE(single.isVisible());
}

}  // namespace
