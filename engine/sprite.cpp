/*
 * Keeps a borrowed picture pointer and the node's content size in step: the calls that take a name
 * look the picture up, then go through the pointer form of setPicture().
 */
#include "engine/sprite.hpp"

#include "engine/pictures.hpp"

namespace engine {

Sprite::Sprite(const Picture* picture) {
    setAnchorPoint({0.5f, 0.5f});
    setPicture(picture);
}

std::unique_ptr<Sprite> Sprite::create(const std::string& pictureName) {
    return std::make_unique<Sprite>(pictures().get(pictureName));
}

void Sprite::setPicture(const Picture* picture) {
    picture_ = picture;
    setContentSize(picture ? picture->size : Size{});
}

void Sprite::setPicture(const std::string& pictureName) {
    setPicture(pictures().get(pictureName));
}

const std::string& Sprite::pictureName() const {
    // Static so the returned reference stays valid when there is no picture.
    static const std::string none;
    return picture_ ? picture_->name : none;
}

}  // namespace engine
