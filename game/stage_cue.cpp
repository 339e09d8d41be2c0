/*
 * Sums up the running scene in one StageCue: whether it is at rest, a hash of the sprites that
 * pulse, and where level 1's living lice can be tapped. A walk over the node tree comes first,
 * then pending timers and lice. Without a running scene the cue keeps its defaults.
 */
#include "game/stage_cue.hpp"

#include "engine/director.hpp"
#include "engine/scene.hpp"
#include "engine/scheduler.hpp"
#include "engine/sprite.hpp"
#include "game/levels/level1.hpp"
#include "game/levels/tool_kit.hpp"

namespace game {
namespace {

// FNV-1a over the name, folded into the running hash.
uint32_t mix(uint32_t hash, const std::string& name) {
    // The closing 0xff step marks the end of a name, so "ab" then "c" feeds other bytes than "a"
    // then "bc".
    for (const char c : name) hash = (hash ^ uint8_t(c)) * 16777619u;
    return (hash ^ 0xff) * 16777619u;
}

void walk(const engine::Node& node, bool shown, StageCue& cue) {
    // A hidden parent hides its whole subtree, but an ending action on a hidden node still clears
    // atRest.
    shown = shown && node.isVisible();
    if (node.runsEndingAction()) cue.atRest = false;
    if (shown && node.runsActionTagged(kit::kPulseTag))
        if (auto* sprite = dynamic_cast<const engine::Sprite*>(&node))
            cue.pulsing = mix(cue.pulsing ? cue.pulsing : 2166136261u, sprite->pictureName());
    for (const auto& child : node.children()) walk(*child, shown, cue);
}

bool inside(const engine::Node* node, const engine::Node* root) {
    for (; node; node = node->parent())
        if (node == root) return true;
    return false;
}

// Level 1's crawling lice, while their close-up takes taps: the ones still alive, where a tap
// hits each (touches are tested against the box in the layer's space).
void addLice(const engine::Scene& scene, StageCue& cue) {
    if (scene.children().empty()) return;
    const auto* level = dynamic_cast<const LevelScreen1*>(scene.children().front().get());
    if (!level || !level->liceStage) return;
    for (int n = 1; n <= 5 && cue.targetCount < kMostTapTargets; ++n) {
        // Lice count from 1, louseKilled from 0: louse 3 is entry 2.
        if (level->louseKilled[n - 1] == 1) continue;
        const engine::Rect box = level->louse(n)->boundingBox();
        const engine::Vec2 world = level->convertToWorldSpace({box.midX(), box.midY()});
        cue.targets[size_t(cue.targetCount++)] = {n, engine::director().convertToView(world)};
    }
}

}  // namespace

StageCue stageCue() {
    StageCue cue;
    const engine::Director& d = engine::director();
    const engine::Scene* scene = d.runningScene();
    if (!scene) return cue;
    // Set before the walk, because the later steps can only clear it.
    cue.atRest = !d.isFading();
    walk(*scene, true, cue);
    for (const engine::PendingTimer& t : engine::scheduler().pending())
        if (!t.cancelled && inside(t.key.target, scene)) cue.atRest = false;
    addLice(*scene, cue);
    return cue;
}

}  // namespace game
