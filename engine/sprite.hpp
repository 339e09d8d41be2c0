// Sprite: a node that shows one picture.
//
// The content size is the picture's size (read once per file, see pictures.hpp) and follows the
// picture when it changes (frame animations, a new picture). The default anchor is the centre.
// A missing picture gives a 0 x 0 sprite that still works. The draw colour tint multiplies the
// picture (white = as drawn). Sprites are owned by their parent like every node.
#pragma once

#include <memory>
#include <string>

#include "engine/node.hpp"

namespace engine {

struct Picture;

class Sprite : public Node {
  public:
    explicit Sprite(const Picture* picture);
    static std::unique_ptr<Sprite> create(const std::string& pictureName);

    void setPicture(const Picture* picture);
    void setPicture(const std::string& pictureName);
    const Picture* picture() const { return picture_; }
    const std::string& pictureName() const;

  private:
    const Picture* picture_ = nullptr;
};

}  // namespace engine
