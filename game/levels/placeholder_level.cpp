#include "game/levels/placeholder_level.hpp"

#include "engine/director.hpp"
#include "engine/log.hpp"

namespace game {
namespace {

// The file names follow no single pattern (level 3 differs), so they are listed, not put together
// from the number.
const char* backgroundOf(int number) {
    switch (number) {
        case 1:
            return "L1_bg.png";
        case 2:
            return "L2_bg.png";
        case 3:
            return "level_3_bg.png";
        case 4:
            return "L4_bg.png";
        default:
            return "L5_bg.png";
    }
}

const char* labelOf(int number) {
    switch (number) {
        case 1:
            return "levelscreen_L1.png";
        case 2:
            return "levelscreen_L2.png";
        case 3:
            return "levelscreen_L3.png";
        case 4:
            return "levelscreen_L4.png";
        default:
            return "levelscreen_L5.png";
    }
}

// The level-select picture, shown smaller in the middle, says which level this stands for.
constexpr float kLabelScale = 0.6f;

}  // namespace

PlaceholderLevel::PlaceholderLevel(int number) : LevelFrame(LevelTraits::forLevel(number)) {}

void PlaceholderLevel::buildContent() {
    const engine::Size visible = engine::director().visibleSize();
    const engine::Vec2 centre{visible.width / 2, visible.height / 2};
    background = placeSprite(this, backgroundOf(traits().number), centre, {scaleX, scaleY}, 0);
    // At z 1 the label draws over the background, which shares its centre at z 0.
    label = placeSprite(this, labelOf(traits().number), centre,
                        {kLabelScale * scaleX, kLabelScale * scaleY}, 1);
}

std::unique_ptr<engine::Scene> PlaceholderLevel::makeSameLevel() const {
    return makePlaceholderLevelScene(traits().number);
}

std::unique_ptr<engine::Scene> makePlaceholderLevelScene(int number) {
    // Checked before the layer is made, because both picture lookups answer any number outside 1
    // to 4 with level 5's picture.
    if (number < 1 || number > 5) {
        engine::log("no level %d", number);
        return nullptr;
    }
    auto scene = engine::Scene::create();
    auto layer = std::make_unique<PlaceholderLevel>(number);
    if (!layer->build()) return nullptr;
    scene->addChild(std::move(layer));
    return scene;
}

bool completeRunningPlaceholder() {
    engine::Scene* scene = engine::director().runningScene();
    PlaceholderLevel* level = nullptr;
    // No running scene, an empty one and another kind of first child all leave the pointer null
    // and end in the same log line.
    if (scene && !scene->children().empty())
        level = dynamic_cast<PlaceholderLevel*>(scene->children().front().get());
    if (!level) {
        engine::log("completeRunningPlaceholder: the running screen is not a placeholder level");
        return false;
    }
    level->LevelCompleted(0.0f);
    return true;
}

}  // namespace game
