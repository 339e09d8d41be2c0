/*
 * Turns touches into button presses. A Menu registers one touch listener for all its buttons;
 * onBegan() picks a button through itemAt() and keeps it in tracked_, and the later handlers work
 * on that button until the touch ends or is cancelled. Ending on the same button runs its callback
 * through activate().
 */
#include "engine/menu.hpp"

#include "engine/director.hpp"
#include "engine/events.hpp"
#include "engine/pictures.hpp"

namespace engine {

ImageButton::ImageButton(const Picture* normal, const Picture* pressed, Callback callback)
    : normal_(normal), pressed_(pressed), callback_(std::move(callback)) {
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(normal_ ? normal_->size : Size{});
}

std::unique_ptr<ImageButton> ImageButton::create(const std::string& normalPicture,
                                                 const std::string& pressedPicture,
                                                 Callback callback) {
    // The button stores plain pointers and does not own the pictures, so they must outlive it.
    return std::make_unique<ImageButton>(pictures().get(normalPicture),
                                         pictures().get(pressedPicture), std::move(callback));
}

void ImageButton::setNormalPicture(const std::string& pictureName) {
    normal_ = pictures().get(pictureName);
    // The touch area follows too, because hit tests use the bounding box, which is computed from
    // the content size.
    setContentSize(normal_ ? normal_->size : Size{});
}

void ImageButton::setEnabled(bool enabled) {
    enabled_ = enabled;
    // setPressed() refuses while disabled, so together they ensure a disabled button is never
    // pressed.
    if (!enabled) isPressed_ = false;
}

void ImageButton::activate() {
    if (enabled_ && callback_) callback_(this);
}

Menu::Menu() {
    setIgnoresAnchor(true);
    const Size visible = director().visibleSize();
    // With the anchor ignored, button positions count from this point: in a 480x320 window the
    // menu sits at (240, 160), and a button at (0, 50) is centred at (240, 210) if no ancestor
    // shifts it.
    setPosition({visible.width / 2, visible.height / 2});
    auto listener = std::make_shared<TouchListener>();
    listener->swallowTouches = true;
    listener->onBegan = [this](const Touch& t) { return onBegan(t); };
    listener->onMoved = [this](const Touch& t) { onMoved(t); };
    listener->onEnded = [this](const Touch& t) { onEnded(t); };
    listener->onCancelled = [this](const Touch& t) { onCancelled(t); };
    // The lambdas hold a raw `this`; registering the menu as owner lets Node's destructor remove
    // the listener.
    events().addTouchListener(listener, this);
}

ImageButton* Menu::addItem(std::unique_ptr<ImageButton> item) {
    return addChild(std::move(item), itemCount_++);
}

ImageButton* Menu::itemAt(Vec2 gl) const {
    // Bounding boxes are in the menu's space, so the point must be converted to it first.
    const Vec2 local = convertToNodeSpace(gl);
    const auto& kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<ImageButton*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->boundingBox().containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::isShownWithAncestors() const {
    for (const Node* n = this; n; n = n->parent())
        if (!n->isVisible()) return false;
    return true;
}

bool Menu::onBegan(const Touch& t) {
    if (!isShownWithAncestors()) return false;
    tracked_ = itemAt(t.location);
    if (!tracked_) return false;
    tracked_->setPressed(true);
    return true;
}

void Menu::onMoved(const Touch& t) {
    // Sliding off releases the button and sliding back presses it again. A button covered by
    // another at that point counts as left.
    if (tracked_) tracked_->setPressed(itemAt(t.location) == tracked_);
}

void Menu::onEnded(const Touch& t) {
    ImageButton* item = tracked_;
    // Cleared before activate(), so the callback finds no touch still being tracked.
    tracked_ = nullptr;
    if (!item) return;
    item->setPressed(false);
    if (itemAt(t.location) == item) item->activate();
}

void Menu::onCancelled(const Touch&) {
    if (tracked_) tracked_->setPressed(false);
    tracked_ = nullptr;
}

}  // namespace engine
