/*
 * Scenes and layers take the director's visible size when built; a layer reads it again in init(),
 * which fails while a countdown shared by all layers is above zero.
 */
#include "engine/scene.hpp"

#include "engine/director.hpp"

namespace engine {
namespace {
int failingInits = 0;
}

Scene::Scene() {
    setIgnoresAnchor(true);
    setContentSize(director().visibleSize());
}

Layer::Layer() {
    setIgnoresAnchor(true);
    setContentSize(director().visibleSize());
}

bool Layer::init() {
    if (failingInits > 0) {
        --failingInits;
        return false;
    }
    setContentSize(director().visibleSize());
    return true;
}

void Layer::failNextInits(int count) {
    // Replaces the remaining count, so 0 cancels pending failures.
    failingInits = count;
}

}  // namespace engine
