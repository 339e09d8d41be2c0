// GLView: the device's drawing surface as the core sees it.
//
// It knows the frame size in pixels and the design resolution with its policy. Under the
// fixed-height policy the visible height is the design height and the visible width is the frame
// width divided by (frame height / design height), rounded up; one design unit is drawn as
// frameHeight / designHeight pixels on both axes, centred horizontally. It converts view pixels
// (origin top left, y down) to GL design units (origin bottom left, y up) and back.
// The director owns the view; the context attributes are process-wide and read by the backend.
#pragma once

#include <memory>
#include <string>

#include "engine/geometry.hpp"

namespace engine {

enum class ResolutionPolicy { FixedHeight };

struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
    bool operator==(const ContextAttributes&) const = default;
};

class GLView {
  public:
    GLView(std::string name, Size frameSizePx);
    // A view with the default frame size (what the platform window will be).
    static std::unique_ptr<GLView> create(const std::string& name);
    static std::unique_ptr<GLView> createWithFrameSize(const std::string& name, Size frameSizePx);

    static void setContextAttributes(const ContextAttributes& attributes);
    static const ContextAttributes& contextAttributes();
    static void setDefaultFrameSize(Size px);
    static Size defaultFrameSize();

    const std::string& name() const { return name_; }
    Size frameSize() const { return frame_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size designResolutionSize() const { return design_; }
    Size visibleSize() const { return visible_; }
    // Pixels per design unit.
    float scale() const { return scale_; }
    // Pixel x of the design origin (0, or slightly negative after rounding the width up).
    float viewportX() const { return viewportX_; }
    Vec2 viewToGL(Vec2 px) const;
    Vec2 glToView(Vec2 gl) const;

  private:
    void recompute();

    std::string name_;
    Size frame_;
    Size design_{768, 1024};
    Size visible_{768, 1024};
    float scale_ = 1;
    float viewportX_ = 0;
};

}  // namespace engine
