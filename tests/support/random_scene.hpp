// RandomScene: a scene of the game's pictures changed at random between frames, for tests that
// draw it two ways and compare the pixels.
//
// It fills a layer with sprites (see-through and opaque pictures, a one-colour dimmer, a card
// with an opaque middle, big and small), an image button, two particle emitters and a wave grid,
// and change(frame) makes a few changes a frame (now and then none, or very many): moved, scaled
// (not alike both ways, so skewed under a turned parent), turned, mirrored, faded, hidden, new
// pictures, children coming and going, the button pressed and let go. Time is the caller's.
//
//   test::RandomScene scene(*layer, 7);
//   for (int frame = 0; frame < 400; ++frame) { scene.change(frame); /* draw both ways */ }
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/action.hpp"
#include "engine/director.hpp"
#include "engine/menu.hpp"
#include "engine/particles.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "engine/wave_grid.hpp"

namespace test {

class Random {
  public:
    explicit Random(uint32_t seed) : seed_(seed) {}
    float unit() {
        seed_ = seed_ * 1664525u + 1013904223u;
        return float(seed_ >> 8) / float(1u << 24);
    }
    int below(int n) { return std::min(n - 1, int(unit() * float(n))); }
    float between(float a, float b) { return a + (b - a) * unit(); }

  private:
    uint32_t seed_;
};

class RandomScene {
  public:
    static constexpr const char* kPictures[] = {"popup_bg.png",           "Button_home.png",
                                                "Button_next_screen.png", "Button_refresh.png",
                                                "Button_music_on.png",    "Button_music_off.png"};
    static constexpr const char* kEmitters[] = {"Bubble.plist", "Clean Stars.plist"};

    RandomScene(engine::Layer& layer, uint32_t seed)
        : layer_(layer), random_(seed), visible_(engine::director().visibleSize()) {
        for (int i = 0; i < 16; ++i) addSprite(&layer_);
        auto* dimmer = layer_.addChild(engine::Sprite::create(kPictures[0]), 1);
        dimmer->setPosition({200, 300});
        dimmer->setOpacity(120);
        nodes_.push_back(dimmer);
        button_ = layer_.addChild(
            engine::ImageButton::create("Button_home.png", "Button_refresh.png", nullptr), 2);
        button_->setPosition({300, 300});
        nodes_.push_back(button_);
        for (const char* file : kEmitters) {
            auto* emitter = layer_.addChild(engine::Emitter::create(file), 5);
            emitter->setPosition({random_.between(100, 600), random_.between(100, 900)});
        }
        engine::WaveGrid* grid = layer_.addChild(engine::WaveGrid::create(), 3);
        grid->addChild(engine::Sprite::create("Button_next_screen.png"))->setPosition({400, 500});
        grid->runAction(engine::repeatForever(engine::waves3D(10.0f, {10, 10}, 10, 10.0f)));
    }

    void change(int frame) {
        const int changes = frame % 17 == 0 ? 0 : frame % 23 == 0 ? 30 : 1 + random_.below(3);
        for (int c = 0; c < changes; ++c) changeOne();
        if (frame % 40 == 20) button_->setPressed(!button_->isPressed());
    }

  private:
    void addSprite(engine::Node* parent) {
        auto* s = parent->addChild(engine::Sprite::create(kPictures[1 + random_.below(5)]),
                                   random_.below(9) - 4);
        s->setPosition({random_.between(0, visible_.width), random_.between(0, visible_.height)});
        nodes_.push_back(s);
    }

    void changeOne() {
        engine::Node* n = nodes_[size_t(random_.below(int(nodes_.size())))];
        switch (random_.below(10)) {
            case 0:
                n->setPosition(n->position() +
                               engine::Vec2(random_.between(-40, 40), random_.between(-40, 40)));
                break;
            case 1:
                n->setScale(random_.below(2) ? 1.0f : random_.between(0.3f, 2.5f));
                break;
            case 2:
                n->setRotation(random_.below(2) ? 0.0f : random_.between(-180, 180));
                break;
            case 3:
                n->setScaleX(-n->scaleX());
                break;  // mirrored
            case 4:     // skewed under a turned parent
                n->setScaleY(random_.below(2) ? n->scaleX() : random_.between(0.3f, 2.5f));
                break;
            case 5:
                if (auto* s = dynamic_cast<engine::Sprite*>(n))
                    s->setOpacity(random_.below(3) == 0 ? 255 : random_.below(256));
                break;
            case 6:
                n->setVisible(!n->isVisible());
                break;
            case 7:
                if (auto* s = dynamic_cast<engine::Sprite*>(n))
                    s->setPicture(kPictures[1 + random_.below(5)]);
                break;
            case 8:
                addSprite(random_.below(4) == 0 ? n : &layer_);
                break;
            case 9:
                if (n != button_ && n->children().empty() && nodes_.size() > 8) {
                    nodes_.erase(std::find(nodes_.begin(), nodes_.end(), n));
                    n->removeFromParent();
                }
                break;
        }
    }

    engine::Layer& layer_;
    Random random_;
    engine::Size visible_;
    std::vector<engine::Node*> nodes_;
    engine::ImageButton* button_ = nullptr;
};

}  // namespace test
