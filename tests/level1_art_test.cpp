// Level 1's pictures in their places, as a parent looks at them: the dog's eyes sit on its head
// and not on an ear, each of its long nails grows from a toe of a paw, the keys pile lies on the
// clinic's wooden floor, and the leg in the nail close-up runs up to the card's top edge.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "level1_fixture.hpp"
#include "support/drawn_box.hpp"

namespace {

using engine::Vec2;
using test::AlphaMap;
using test::alphaMapOf;
using test::Level1;

// Palette colours the pictures are drawn with (tools/art/palette.txt), as 0xRRGGBBAA.
constexpr uint32_t kPaw = 0xfbe3bfff;    // tanlight: the paws and the muzzle
constexpr uint32_t kEar = 0x7d5236ff;    // browndark: the dog's ears
constexpr uint32_t kFloor = 0xf2c28bff;  // tan: the clinic's floorboards

class Level1Art : public ::testing::TestWithParam<engine::Size> {};

TEST_P(Level1Art, EachLongNailGrowsFromAPawsToe) {
    Level1 t(GetParam());
    const game::LevelScreen1* L = t.level;
    for (const engine::Sprite* nail : {L->dogNail1, L->dogNail2, L->dogNail3}) {
        const engine::Rect drawn = test::drawnBox(nail);
        // Just above where the claw leaves the fur: the paw's own colour, not the gap between
        // the paws nor a paw's outline.
        const Vec2 root{drawn.midX(), drawn.maxY() + 5.0f * L->scaleY};
        EXPECT_EQ(test::colourUnder(L->dog, root), kPaw) << nail->pictureName();
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, Level1Art,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{450, 800}));

// Both blink frames: under every pixel an eye draws, the dog shows its head, never an ear.
TEST(Level1Pictures, TheEyesLieOnTheHeadAndNoEarCoversThem) {
    const AlphaMap& dog = alphaMapOf("L1_dog.png");
    for (const char* frame : {"L1_dog_eyesAnim_01.png", "L1_dog_eyesAnim_02.png"}) {
        const AlphaMap& eyes = alphaMapOf(frame);
        ASSERT_EQ(eyes.width, dog.width);
        ASSERT_EQ(eyes.height, dog.height);
        int onEar = 0;
        for (int y = 0; y < eyes.height; ++y)
            for (int x = 0; x < eyes.width; ++x)
                if (eyes.at(x, y) > test::kOpaqueAlpha && dog.colourAt(x, y) == kEar) ++onEar;
        EXPECT_EQ(onEar, 0) << frame << " pixels over an ear";
    }
}

// The hole cover lies on the clinic floor, so its close-up shows those floorboards.
TEST(Level1Pictures, TheKeysPileLiesOnTheClinicFloor) {
    const AlphaMap& back = alphaMapOf("L1_finding_key_back.png");
    for (auto [x, y] : {std::pair{68, 40}, std::pair{360, 40}, std::pair{68, 520}})
        EXPECT_EQ(back.colourAt(x, y), kFloor) << "at " << x << "," << y;
}

// The leg comes down from the card's top edge (under the magnifier's ring) into the paw.
TEST(Level1Pictures, TheLegInTheNailCloseUpRunsUpToTheCardsEdge) {
    const AlphaMap& back = alphaMapOf("L1_popup_bg.png");
    const AlphaMap& paw = alphaMapOf("L1_leg_01.png");
    const uint32_t leg = paw.colourAt(paw.width / 2, 2);
    ASSERT_NE(leg, 0u) << "the paw picture's leg reaches its top";
    for (int y : {14, 60, 120}) EXPECT_EQ(back.colourAt(back.width / 2, y), leg) << "at y " << y;
}

}  // namespace
