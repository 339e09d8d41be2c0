/*
 * Maps between view pixels and design units. recompute() derives visible_, scale_ and viewportX_
 * from frame_ and design_, so it must run after either changes; viewToGL() and glToView() only
 * read the results and undo each other.
 */
#include "engine/view.hpp"

#include <cmath>

namespace engine {
namespace {

ContextAttributes& attributes() {
    static ContextAttributes a;
    return a;
}
Size& defaultFrame() {
    static Size s{600, 800};
    return s;
}

}  // namespace

GLView::GLView(std::string name, Size frameSizePx) : name_(std::move(name)), frame_(frameSizePx) {
    recompute();
}

std::unique_ptr<GLView> GLView::create(const std::string& name) {
    return std::make_unique<GLView>(name, defaultFrame());
}

std::unique_ptr<GLView> GLView::createWithFrameSize(const std::string& name, Size frameSizePx) {
    return std::make_unique<GLView>(name, frameSizePx);
}

void GLView::setContextAttributes(const ContextAttributes& a) {
    attributes() = a;
}
const ContextAttributes& GLView::contextAttributes() {
    return attributes();
}
void GLView::setDefaultFrameSize(Size px) {
    defaultFrame() = px;
}
Size GLView::defaultFrameSize() {
    return defaultFrame();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    design_ = {width, height};
    recompute();
}

void GLView::recompute() {
    // An empty frame would give a zero scale or a division by zero, so the design size is used as
    // it is; scale 1 keeps viewToGL() dividing by something nonzero.
    if (frame_.height <= 0 || frame_.width <= 0) {
        visible_ = design_;
        scale_ = 1;
        viewportX_ = 0;
        return;
    }
    // Exact in double for every real device size; the small tolerance keeps 576.0000001 at 576.
    const double width = double(frame_.width) * double(design_.height) / double(frame_.height);
    // A 1000 x 1920 frame with a 768 x 1024 design is 533.33 units wide, so the visible width is
    // 534, the scale 1.875 and viewportX_ (1000 - 1001.25) / 2 = -0.625.
    visible_ = {float(std::ceil(width - 1e-7)), design_.height};
    scale_ = float(double(frame_.height) / double(design_.height));
    viewportX_ = (frame_.width - visible_.width * scale_) / 2.0f;
}

Vec2 GLView::viewToGL(Vec2 px) const {
    return {(px.x - viewportX_) / scale_, (frame_.height - px.y) / scale_};
}

Vec2 GLView::glToView(Vec2 gl) const {
    return {gl.x * scale_ + viewportX_, frame_.height - gl.y * scale_};
}

}  // namespace engine
