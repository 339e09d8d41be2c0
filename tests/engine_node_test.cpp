// Nodes: properties kept exactly, boxes in the parent's space, z order and reorder, identity
// transforms for the container nodes, and ownership through re-parenting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/action.hpp"
#include "engine/menu.hpp"
#include "engine/particles.hpp"
#include "engine/wave_grid.hpp"
#include "support/engine_fixture.hpp"

using engine::Rect;
using engine::Vec2;
using test::EngineTest;

using Nodes = EngineTest;

namespace {

// Drawing order of a subtree: negative z children, the node, then the rest.
void drawOrder(const engine::Node* n, std::vector<const engine::Node*>& out) {
    // Needs children() sorted by z. Both loops share one index: the first stops at the first child
    // with z 0 or more, and the second goes on from there, so no child is visited twice or left
    // out.
    const auto& kids = n->children();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i) drawOrder(kids[i].get(), out);
    out.push_back(n);
    for (; i < kids.size(); ++i) drawOrder(kids[i].get(), out);
}

// Counts living nodes through an int owned by the test. That int must outlive every node pointing
// at it, since the destructor writes to it.
struct Counted : engine::Node {
    explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
    ~Counted() override { --*alive_; }
    int* alive_;
};

}  // namespace

TEST_F(Nodes, TheDefaultTagIsMinusOneOnEveryNode) {
    EXPECT_EQ(layer->tag(), -1);
    EXPECT_EQ(scene_->tag(), -1);
    EXPECT_EQ(sprite(10, 10)->tag(), -1);
    EXPECT_EQ(engine::Menu::create()->tag(), -1);
    auto* s = sprite(10, 10);
    s->setTag(1003);
    EXPECT_EQ(s->tag(), 1003);
}

TEST_F(Nodes, OpacityIntegersAreExact) {
    auto* dirt = sprite(10, 10);
    // Each step reads the stored value back, so any rounding would pile up over the 84 steps. The
    // run ends at 3, above the lower limit, so clamping cannot hide a drift.
    for (int i = 0; i < 84; ++i) dirt->setOpacity(dirt->opacity() - 3);
    EXPECT_EQ(dirt->opacity(), 3) << "255 - 3*84";
    auto* patch = sprite(10, 10);
    patch->setOpacity(0);
    for (int i = 0; i < 244; ++i) patch->setOpacity(patch->opacity() + 1);
    EXPECT_EQ(patch->opacity(), 244);
    auto* drop = sprite(10, 10);
    drop->setOpacity(0);
    for (int i = 0; i < 81; ++i) drop->setOpacity(drop->opacity() + 3);
    EXPECT_EQ(drop->opacity(), 243);
    // Values outside 0..255 stop at the limit. Wrapped into a byte, 300 would become 44 and -4
    // would become 252.
    drop->setOpacity(300);
    EXPECT_EQ(drop->opacity(), 255);
    drop->setOpacity(-4);
    EXPECT_EQ(drop->opacity(), 0);
}

TEST_F(Nodes, OpacityAndVisibilityAreIndependentAndDoNotCascade) {
    auto* s = sprite(10, 10);
    s->setOpacity(120);
    s->setVisible(false);
    s->setVisible(true);
    EXPECT_EQ(s->opacity(), 120);
    layer->setOpacity(10);
    EXPECT_EQ(s->opacity(), 120);
}

// One setup of a 100x50 sprite at (200, 300), with the box expected for it as x, y, width and
// height.
struct BoxCase {
    const char* name;
    Vec2 anchor;
    float sx, sy, rotation;
    Rect box;
};

TEST_F(Nodes, TheBoundingBoxFollowsPositionAnchorScaleAndRotationInTheParentsSpace) {
    // The anchor point stays at (200, 300) and the box is laid around it. Centred: 200 - 50 = 150
    // and 300 - 25 = 275. Scaled by 2 and 0.5 it is 200x25, so it starts at 200 - 100 = 100 and
    // 300 - 12.5 = 287.5. A quarter turn swaps the sides to 50x100, giving 175 and 250.
    const BoxCase cases[] = {
        {"centre anchor", {0.5f, 0.5f}, 1, 1, 0, {150, 275, 100, 50}},
        {"per-axis scale", {0.5f, 0.5f}, 2, 0.5f, 0, {100, 287.5f, 200, 25}},
        {"scale 0 is a zero box at the anchor point", {0.5f, 0.5f}, 0, 0, 0, {200, 300, 0, 0}},
        {"middle of the lower edge", {0.5f, 0}, 1, 1, 0, {150, 300, 100, 50}},
        {"lower left", {0, 0}, 1, 1, 0, {200, 300, 100, 50}},
        {"quarter turn", {0.5f, 0.5f}, 1, 1, 90, {175, 250, 50, 100}},
    };
    for (const auto& c : cases) {
        auto* s = sprite(100, 50, {200, 300});
        s->setAnchorPoint(c.anchor);
        s->setScale(c.sx, c.sy);
        s->setRotation(c.rotation);
        const Rect b = s->boundingBox();
        // Compared with a tolerance, since a rotated box need not come out exact in floats.
        EXPECT_NEAR(b.minX(), c.box.minX(), 1e-3f) << c.name;
        EXPECT_NEAR(b.minY(), c.box.minY(), 1e-3f) << c.name;
        EXPECT_NEAR(b.size.width, c.box.size.width, 1e-3f) << c.name;
        EXPECT_NEAR(b.size.height, c.box.size.height, 1e-3f) << c.name;
    }
}

TEST_F(Nodes, AZeroSizeBoxIntersectsTheBoxThatContainsItsPoint) {
    auto* piece = sprite(100, 50, {200, 300});
    piece->setScale(0);  // scraped: no size, still at its position
    // The probe covers 185..205 by 295..315, which holds the point (200, 300). Both call orders
    // are checked because either box may be the empty one. At x 250 it covers 240..260 and misses.
    auto* probe = sprite(20, 20, {195, 305});
    EXPECT_TRUE(probe->boundingBox().intersectsRect(piece->boundingBox()));
    EXPECT_TRUE(piece->boundingBox().intersectsRect(probe->boundingBox()));
    probe->setPosition({250, 305});
    EXPECT_FALSE(probe->boundingBox().intersectsRect(piece->boundingBox()));
}

TEST_F(Nodes, HiddenNodesKeepTheirBox) {
    auto* s = sprite(100, 50, {200, 300});
    // Kept as a copy, so the later box is compared with the values from before hiding.
    const Rect shown = s->boundingBox();
    s->setVisible(false);
    EXPECT_EQ(s->boundingBox(), shown);
}

TEST_F(Nodes, ChildrenDrawInAscendingZThenCreationOrder) {
    auto* hair = sprite(10, 10, {}, 5);
    auto* louse3 = sprite(10, 10, {}, 5);  // same z, added later: drawn over
    auto* bg = sprite(10, 10, {}, 0);
    auto* top = sprite(10, 10, {}, 9);
    // The sprites arrived with z 5, 5, 0, 9, so arrival order alone would put hair first.
    const auto& kids = layer->children();
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_EQ(kids[0].get(), bg);
    EXPECT_EQ(kids[1].get(), hair);
    EXPECT_EQ(kids[2].get(), louse3);
    EXPECT_EQ(kids[3].get(), top);
}

// Children arriving in any z order, read in between, reordered and removed, always come back
// sorted by z and then by arrival (or reorder), as a level built piece by piece expects.
TEST_F(Nodes, ABigMixedTreeKeepsZThenArrivalThroughReadsReordersAndRemovals) {
    std::vector<std::pair<int, engine::Node*>> expected;  // (z, node) in arrival order
    for (int i = 0; i < 500; ++i) {
        // Spreads z over -3..7 in a scrambled but repeatable order: i = 0 gives -3, 1 gives 1, 2
        // gives 5. With 500 nodes on eleven values, each z has many ties to keep in order.
        const int z = (i * 37) % 11 - 3;
        expected.push_back({z, sprite(10, 10, {}, z)});
        if (i % 97 == 0) (void)layer->children();  // a read in the middle sorts what is there
    }
    // Reordered nodes count as the newest arrival of their new z.
    for (int k : {3, 250, 499}) {
        // The index refers to the list as it stands after earlier moves. Once entry 3 is gone, 250
        // names the node created with i = 251. That node then sits last, so 499 picks it again and
        // asks for the z it already has, which must leave the order alone.
        engine::Node* n = expected[size_t(k)].second;
        n->setLocalZOrder(5);
        expected.erase(expected.begin() + k);
        expected.push_back({5, n});
    }
    // Taken while expected is still in arrival order. Entry 10 is the node created with i = 11,
    // whose z is -3, so its return at z 2 also changes its group.
    std::unique_ptr<engine::Node> taken = expected[10].second->removeFromParent();
    expected.erase(expected.begin() + 10);
    // The sort must be stable: equal z values have to keep arrival order, which is the very rule
    // being checked.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    const auto& kids = layer->children();
    ASSERT_EQ(kids.size(), expected.size());
    for (size_t i = 0; i < kids.size(); ++i)
        ASSERT_EQ(kids[i].get(), expected[i].second) << "child " << i;
    // Taken out and given back, a node goes after everything at its z.
    engine::Node* back = layer->addChild(std::move(taken), 2);
    const auto& again = layer->children();
    // Searching from the back finds the last node with z 2. It can only be the returned one if
    // addChild both applied the new z and counted it as the newest arrival.
    auto lastAtTwo = std::find_if(again.rbegin(), again.rend(),
                                  [](const auto& c) { return c->localZOrder() == 2; });
    EXPECT_EQ(lastAtTwo->get(), back);
}

TEST_F(Nodes, NegativeZDrawsBeforeTheParentButIsKeptNegative) {
    auto* bg = sprite(10, 10, {}, 0);
    auto* probe = sprite(10, 10, {}, -1);
    EXPECT_EQ(probe->localZOrder(), -1);
    EXPECT_TRUE(probe->isVisible());
    std::vector<const engine::Node*> order;
    // The dividing line is below zero: bg at z 0 still comes after its parent, while the probe at
    // -1 comes before it.
    drawOrder(layer, order);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], probe);
    EXPECT_EQ(order[1], layer);
    EXPECT_EQ(order[2], bg);
}

TEST_F(Nodes, ReorderMovesANodeToTheEndOfItsNewZGroup) {
    auto* a = sprite(10, 10, {}, 100);
    auto* b = sprite(10, 10, {}, 100);
    auto* tooth = sprite(10, 10, {}, 52);
    auto* c = sprite(10, 10, {}, 120);
    // At z 52 the tooth was the lowest of the four. It must pass a and b but stop short of c at
    // 120.
    tooth->setLocalZOrder(100);
    const auto& kids = layer->children();
    EXPECT_EQ(kids[0].get(), a);
    EXPECT_EQ(kids[1].get(), b);
    EXPECT_EQ(kids[2].get(), tooth) << "goes above the siblings already at z 100";
    EXPECT_EQ(kids[3].get(), c);
    EXPECT_EQ(tooth->localZOrder(), 100);
}

TEST_F(Nodes, ReorderToTheSameZChangesNothing) {
    auto* a = sprite(10, 10, {}, 3);
    auto* b = sprite(10, 10, {}, 3);
    // If this counted as a fresh arrival, a would jump over b although its z did not change.
    a->setLocalZOrder(3);
    EXPECT_EQ(layer->children()[0].get(), a);
    EXPECT_EQ(layer->children()[1].get(), b);
}

TEST_F(Nodes, ReorderToNegativeZKeepsItNegative) {
    auto* s = sprite(10, 10, {}, 4);
    // Raising a negative value to 0 would move the node from behind its parent to in front of it.
    s->setLocalZOrder(-3);
    EXPECT_EQ(s->localZOrder(), -3);
    EXPECT_EQ(layer->children().front().get(), s);
}

TEST_F(Nodes, ReparentingKeepsPositionScaleOpacityVisibilityAndRunningActions) {
    auto* snake = sprite(100, 40, {300, 200}, 3);
    snake->setScale(0.5f, 0.75f);
    snake->setOpacity(77);
    snake->setVisible(false);
    snake->runAction(engine::moveTo(1.0f, {360, 200}));
    // Half of the one-second move from x 300 to 360, so the snake stands at 330 when it changes
    // parents.
    frames(30);
    auto grid = engine::WaveGrid::create();
    // removeFromParent hands over ownership and addChild takes it in the same expression, so the
    // raw pointer snake stays valid throughout. The grid has no parent yet at this moment, and the
    // running action must survive that gap too.
    auto* moved = grid->addChild(snake->removeFromParent(), 3);  // taken from its present parent
    auto* g = layer->addChild(std::move(grid), 3);               // the grid joins the layer after
    EXPECT_EQ(moved, snake) << "the same node, not a copy";
    EXPECT_EQ(snake->parent(), g);
    EXPECT_EQ(snake->position(), Vec2(330, 200));
    EXPECT_EQ(snake->scaleX(), 0.5f);
    EXPECT_EQ(snake->scaleY(), 0.75f);
    EXPECT_EQ(snake->opacity(), 77);
    EXPECT_FALSE(snake->isVisible());
    EXPECT_EQ(snake->runningActionCount(), 1u);
    // The remaining half second brings x to 360. A move started afresh from 330 would only have
    // reached 345. The snake is hidden all along, so this also shows that actions run on invisible
    // nodes.
    frames(30);
    EXPECT_EQ(snake->position(), Vec2(360, 200)) << "the move went on in the new parent";
    // Again, into a newer grid: the older one stays, empty.
    auto* g2 = layer->addChild(engine::WaveGrid::create(), 3);
    g2->addChild(snake->removeFromParent(), 3);
    EXPECT_TRUE(g->children().empty());
    EXPECT_EQ(snake->parent(), g2);
}

TEST_F(Nodes, RemovingFromTheParentDoesNotDestroyAndDestroyingASceneDestroysItsTree) {
    int alive = 0;
    auto* a = layer->addChild(std::make_unique<Counted>(&alive));
    a->addChild(std::make_unique<Counted>(&alive));
    EXPECT_EQ(alive, 2);
    // held now owns the node and the child below it, which is why the count stays at 2.
    auto held = a->removeFromParent();
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(a->removeFromParent(), nullptr) << "no parent: nothing to hand back";
    // Ownership has to go back to the tree before the reset; kept in held, both nodes would
    // outlive the scene.
    layer->addChild(std::move(held));
    // From here on layer, a and scene_ point at destroyed nodes, so only the counter may be read.
    engine::director().reset();  // drops the running scene and everything under it
    EXPECT_EQ(alive, 0);
}

TEST_F(Nodes, ContainerNodesPlaceChildrenByPureTranslation) {
    // Layers, scenes, menus and grids apply no anchor offset, whatever their size.
    std::vector<std::unique_ptr<engine::Node>> containers;
    containers.push_back(std::make_unique<engine::Layer>());
    containers.push_back(engine::Scene::create());
    containers.push_back(engine::Menu::create());
    containers.push_back(engine::WaveGrid::create());
    for (auto& c : containers) {
        // These containers belong to no scene, so their world position is simply their own. The
        // child's local centre (10, 5) sits on its position, giving (40 + 5, 30 + 7) = (45, 37).
        // An anchor offset would show up as a shift by part of the container's size.
        c->setPosition({40, 30});
        auto* child = c->addChild(engine::Sprite::create(picture(20, 10)));
        child->setPosition({5, 7});
        EXPECT_EQ(c->convertToWorldSpace({0, 0}), Vec2(40, 30));
        EXPECT_EQ(child->convertToWorldSpace({10, 5}), Vec2(45, 37)) << "child centre";
        EXPECT_TRUE(c->ignoresAnchor());
    }
    auto* grid = layer->addChild(engine::WaveGrid::create(), 3);
    auto* snake = grid->addChild(engine::Sprite::create(picture(20, 10)), 3);
    snake->setPosition({300, 200});
    // The same picture at the same position, but directly in the layer, as the reference for the
    // sprite inside the grid.
    auto* twin = sprite(20, 10, {300, 200});
    EXPECT_EQ(snake->convertToWorldSpace({0, 0}), twin->convertToWorldSpace({0, 0}))
        << "the grid at (0, 0) leaves its children's boxes in the layer's space";
}

TEST_F(Nodes, ConvertToNodeSpaceNeverInvertsAZeroScale) {
    auto* s = sprite(10, 10, {100, 100});
    s->setScale(0);
    // A zero scale has no inverse, and dividing by it would give infinity or NaN that spreads into
    // later sums. The test asks only for finite numbers, not for a particular point.
    const Vec2 p = s->convertToNodeSpace({120, 130});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST_F(Nodes, BadChildrenLogOneLineAndChangeNothing) {
    h.clearLog();
    // A null child gives null back, so code that uses the result at once has to be sure of what it
    // passed in.
    EXPECT_EQ(layer->addChild(std::unique_ptr<engine::Node>()), nullptr);
    EXPECT_EQ(h.log().size(), 1u);
    EXPECT_TRUE(layer->children().empty());
}

TEST_F(Nodes, SceneReturnsTheSceneANodeIsPartOf) {
    auto* s = sprite(10, 10);
    EXPECT_EQ(s->scene(), scene_);
    // held keeps the sprite alive, so it can still be asked for its scene after leaving the tree.
    auto held = s->removeFromParent();
    EXPECT_EQ(s->scene(), nullptr);
}
