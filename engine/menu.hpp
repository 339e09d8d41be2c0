// Menus of image buttons.
//
// An ImageButton shows its normal picture, or its pressed picture while a touch that began on it
// is over it. It can be disabled (it then shows its normal picture and ignores touches), tagged,
// moved and animated like any node. Its content size follows its normal picture, which can be
// replaced. A Menu holds buttons at z 0, 1, 2, ... in the order they are added, sits at the
// window centre unless moved, and places them by pure translation. On a touch it tests its
// buttons from the topmost down and takes the first visible, enabled one whose box holds the
// point; only then does it claim (and swallow) the touch. A button fires when the touch that
// began on it ends on it while it is still enabled. The menu owns its buttons.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/node.hpp"

namespace engine {

struct Picture;
struct Touch;

class ImageButton : public Node {
  public:
    using Callback = std::function<void(ImageButton*)>;

    ImageButton(const Picture* normal, const Picture* pressed, Callback callback);
    static std::unique_ptr<ImageButton> create(const std::string& normalPicture,
                                               const std::string& pressedPicture,
                                               Callback callback);

    void setNormalPicture(const std::string& pictureName);
    const Picture* normalPicture() const { return normal_; }
    const Picture* pressedPicture() const { return pressed_; }
    // The picture drawn at this moment.
    const Picture* shownPicture() const { return isPressed_ ? pressed_ : normal_; }

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setPressed(bool pressed) { isPressed_ = pressed && enabled_; }
    bool isPressed() const { return isPressed_; }
    void activate();

  private:
    const Picture* normal_;
    const Picture* pressed_;
    Callback callback_;
    bool enabled_ = true;
    bool isPressed_ = false;
};

class Menu : public Node {
  public:
    Menu();
    static std::unique_ptr<Menu> create() { return std::make_unique<Menu>(); }

    // Adds a button on top of the others (z = number of buttons so far).
    ImageButton* addItem(std::unique_ptr<ImageButton> item);
    // The topmost visible, enabled button whose box holds the GL point, or null.
    ImageButton* itemAt(Vec2 gl) const;
    bool isShownWithAncestors() const;

  private:
    bool onBegan(const Touch& t);
    void onMoved(const Touch& t);
    void onEnded(const Touch& t);
    void onCancelled(const Touch& t);

    int itemCount_ = 0;
    ImageButton* tracked_ = nullptr;
};

}  // namespace engine
