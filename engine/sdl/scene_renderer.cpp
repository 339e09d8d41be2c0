#include "engine/sdl/scene_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/director.hpp"
#include "engine/frame_counters.hpp"
#include "engine/menu.hpp"
#include "engine/particles.hpp"
#include "engine/pictures.hpp"
#include "engine/scene.hpp"
#include "engine/sdl/cpu/cpu_drawing.hpp"
#include "engine/sdl/texture_cache.hpp"
#include "engine/sprite.hpp"
#include "engine/view.hpp"
#include "engine/wave_grid.hpp"

namespace engine::sdl {
namespace {

constexpr float kDegreesPerRadian = 180.0f / std::numbers::pi_v<float>;

Uint8 channel(float v) {
    return Uint8(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

constexpr uint64_t kHashStart = 14695981039346656037ull;

void mix(uint64_t& h, const void* data, size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
}

void mixTree(uint64_t& h, const Node& node, const Affine& parentWorld) {
    const bool visible = node.isVisible();
    mix(h, &visible, sizeof visible);
    if (!visible) return;
    const Affine world = parentWorld * node.nodeToParentTransform();
    mix(h, &world, sizeof world);
    const Picture* picture = nullptr;
    int opacity = 0;
    if (const auto* sprite = dynamic_cast<const Sprite*>(&node)) {
        picture = sprite->picture(), opacity = sprite->opacity();
    } else if (const auto* button = dynamic_cast<const ImageButton*>(&node)) {
        picture = button->shownPicture(), opacity = button->opacity();
    }
    mix(h, &picture, sizeof picture);
    mix(h, &opacity, sizeof opacity);
    if (const auto* emitter = dynamic_cast<const Emitter*>(&node)) {
        const int live = emitter->liveCount(), shown = emitter->opacity();
        mix(h, &live, sizeof live);
        mix(h, &shown, sizeof shown);
        if (live > 0) mix(h, emitter->particles(), size_t(live) * sizeof(Particle));
    }
    const size_t children = node.children().size();
    mix(h, &children, sizeof children);
    for (const auto& child : node.children()) mixTree(h, *child, world);
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, TextureCache& textures)
    : renderer_(renderer), textures_(textures), cpu_(renderer) {
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SceneRenderer::~SceneRenderer() {
    if (scratch_) SDL_DestroyTexture(scratch_);
    for (auto* targets : {&gridTargets_, &warpTargets_})
        for (Target& t : *targets)
            if (t.texture) SDL_DestroyTexture(t.texture);
}

void SceneRenderer::beginFrame() {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const GLView* view = director().view();
    const Size frame = view ? view->frameSize() : Size{float(outW), float(outH)};
    const float scale = view ? view->scale() : 1.0f;
    const float viewportX = view ? view->viewportX() : 0.0f;
    const float fit = (frame.width > 0 && frame.height > 0)
                          ? std::min(float(outW) / frame.width, float(outH) / frame.height)
                          : 1.0f;
    frame_ = {(float(outW) - frame.width * fit) / 2, (float(outH) - frame.height * fit) / 2,
              frame.width * fit, frame.height * fit};
    unit_ = fit * scale;
    designToOutput_ = {
        unit_, 0, 0, -unit_, frame_.x + fit * viewportX, frame_.y + fit * frame.height};
    area_ = frame_;
    const SDL_Rect clip = roundRect(frame_);
    clip_ = {float(clip.x), float(clip.y), float(clip.w), float(clip.h)};
    SDL_RenderSetClipRect(renderer_, &clip);
    gridDepth_ = 0;
}

void SceneRenderer::drawFrame() {
    const Uint64 started = SDL_GetPerformanceCounter();
    textures_.nextFrame();
    prefetchRunningScene();
    SDL_RenderSetClipRect(renderer_, nullptr);
    beginFrame();
    if (textures_.prescale() > 0) followWindowSize();
    const Director& d = director();
    const Node* shown = d.runningScene();
    float darkness = 0;
    if (d.isFading()) {
        const float p = d.fadeProgress();
        if (p < 0.5f) {
            shown = d.outgoingScene();
            darkness = p * 2.0f;
        } else {
            darkness = (1.0f - p) * 2.0f;
        }
    }
    // On the software renderer the walk is made once without drawing, to see what changed.
    const bool keeping = software_ && !redrawWhole_;
    bool whole = true;
    if (keeping) {
        marks_.clear();
        noting_ = true;
        drawShown(shown, darkness);
        noting_ = false;
        whole = !findChanges();
    }
    redrawn_.clear();
    if (whole) {
        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(renderer_, &outW, &outH);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        const SDL_Rect clip = roundRect(clip_);
        SDL_RenderSetClipRect(renderer_, &clip);
        drawShown(shown, darkness);
        redrawn_.push_back({0, 0, outW, outH});
    } else {
        for (const SDL_Rect& r : dirty_) {
            limited_ = true;
            limit_ = r;
            SDL_RenderSetClipRect(renderer_, &r);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderFillRect(renderer_, &r);
            drawShown(shown, darkness);
            limited_ = false;
            redrawn_.push_back(r);
        }
    }
    overdrawn_.clear();
    if (keeping) std::swap(marks_, lastMarks_);
    if (std::exchange(drewWave_, false)) ++tinyvet_frame_counters.waveFrames;
    // While every texture the frame drew is surely still there.
    prepareOffscreenWays();
    SDL_RenderSetClipRect(renderer_, nullptr);
    // The drawing is done now rather than at the present, so that what it cost is known: pictures
    // decoded ahead go up in what is left of the frame's share, and always a little, so a busy
    // screen still gets its next pictures ready.
    SDL_RenderFlush(renderer_);
    // The very first frame goes to the screen as soon as it is drawn: a quick start.
    if (std::exchange(firstFrame_, false)) return;
    const double spent =
        double(SDL_GetPerformanceCounter() - started) / double(SDL_GetPerformanceFrequency());
    textures_.uploadDecoded(std::max(kLeastUploadSeconds, kFrameWorkSeconds - spent));
}

void SceneRenderer::drawShown(const Node* shown, float darkness) {
    if (shown) drawTree(*shown);
    if (darkness <= 0) return;
    const Uint8 dark = channel(darkness);
    if (noting()) {
        note(frame_.x, frame_.y, frame_.x + frame_.w, frame_.y + frame_.h, dark, false);
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, dark);
    SDL_RenderFillRectF(renderer_, &frame_);
}

// The clip of the current target: what is visible, and on the frame itself only the dirty
// rectangle being drawn.
SDL_Rect SceneRenderer::targetClip() const {
    SDL_Rect clip = roundRect(clip_);
    if (limited_ && gridDepth_ == 0 && !SDL_IntersectRect(&clip, &limit_, &clip))
        clip = {limit_.x, limit_.y, 0, 0};
    return clip;
}

// The pixels a drawing call may touch: its box in output pixels with a margin for SDL's rounding
// of where it lands, inside the frame. Nothing is noted for what lands outside it.
bool SceneRenderer::boxOf(float minX, float minY, float maxX, float maxY, SDL_Rect& box) const {
    constexpr float kFar = 1e6f;
    constexpr int kMargin = 3;
    minX = std::clamp(minX, -kFar, kFar), maxX = std::clamp(maxX, -kFar, kFar);
    minY = std::clamp(minY, -kFar, kFar), maxY = std::clamp(maxY, -kFar, kFar);
    const int x0 = int(std::floor(minX)) - kMargin, y0 = int(std::floor(minY)) - kMargin;
    const int x1 = int(std::ceil(maxX)) + kMargin, y1 = int(std::ceil(maxY)) + kMargin;
    box = {x0, y0, x1 - x0, y1 - y0};
    const SDL_Rect frame = roundRect(clip_);
    return SDL_IntersectRect(&box, &frame, &box);
}

void SceneRenderer::note(float minX, float minY, float maxX, float maxY, uint64_t key, bool whole) {
    if (SDL_Rect box; boxOf(minX, minY, maxX, maxY, box)) marks_.push_back({box, key, whole});
}

namespace {

// Whether two rectangles overlap or come within a few pixels of each other (drawing one
// rectangle round both costs less than two walks of the scene).
bool near(const SDL_Rect& a, const SDL_Rect& b) {
    constexpr int kGap = 8;
    return a.x <= b.x + b.w + kGap && b.x <= a.x + a.w + kGap && a.y <= b.y + b.h + kGap &&
           b.y <= a.y + a.h + kGap;
}

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

}  // namespace

void SceneRenderer::addDirty(const SDL_Rect& box) {
    dirty_.push_back(box);
}

void SceneRenderer::drawnOver(const SDL_Rect& area) {
    if (area.w <= 0 || area.h <= 0) return;
    redrawn_.push_back(area);
    overdrawn_.push_back(area);
}

// This frame's marks against the last frame's, in drawing order: what is in both, unchanged
// and in the same order, draws the same pixels; everything else is dirty where it was and where
// it is. False when the frame is to be drawn whole.
bool SceneRenderer::findChanges() {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const Kept now{cpu_.softwareOutput(),
                   outW,
                   outH,
                   frame_.x,
                   frame_.y,
                   frame_.w,
                   frame_.h,
                   unit_,
                   textures_.prescale(),
                   textures_.texturesDropped(),
                   referenceOnly()};
    const bool same = haveKept_ && now == kept_ && now.surface;
    kept_ = now;
    haveKept_ = true;
    if (!same) return false;

    dirty_.clear();
    auto sameMark = [](const Mark& a, const Mark& b) {
        return a.key == b.key && a.whole == b.whole && SDL_RectEquals(&a.box, &b.box);
    };
    const std::vector<Mark>& was = lastMarks_;
    const std::vector<Mark>& is = marks_;
    // Where `mark` stands among the next few of `marks` from `from`; marks.size() if not there.
    constexpr size_t kLookAhead = 32;
    auto ahead = [&](const std::vector<Mark>& marks, size_t from, const Mark& mark) {
        for (size_t k = from; k < marks.size() && k < from + kLookAhead; ++k)
            if (sameMark(marks[k], mark)) return k;
        return marks.size();
    };
    size_t i = 0, j = 0;
    while (i < was.size() || j < is.size()) {
        if (i < was.size() && j < is.size() && sameMark(was[i], is[j])) {
            ++i, ++j;
            continue;
        }
        // Something came (the old mark is a little further on) or went (the new one is).
        if (const size_t k = i < was.size() ? ahead(is, j, was[i]) : is.size(); k < is.size()) {
            for (; j < k; ++j) addDirty(is[j].box);
            continue;
        }
        if (const size_t m = j < is.size() ? ahead(was, i, is[j]) : was.size(); m < was.size()) {
            for (; i < m; ++i) addDirty(was[i].box);
            continue;
        }
        if (i < was.size()) addDirty(was[i++].box);
        if (j < is.size()) addDirty(is[j++].box);
    }
    for (const SDL_Rect& r : overdrawn_) addDirty(r);
    if (dirty_.empty()) return true;
    mergeDirty();
    long area = 0;
    for (const SDL_Rect& r : dirty_) area += long(r.w) * long(r.h);
    const SDL_Rect frame = roundRect(clip_);
    return double(area) <= kMostRedrawn * double(frame.w) * double(frame.h);
}

// Rectangles near each other become one, and one that meets a mark drawn whole takes in all of
// it, until no two are near and no whole mark is cut; many become the one round them all.
void SceneRenderer::mergeDirty() {
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t a = 0; a < dirty_.size(); ++a) {
            for (size_t b = a + 1; b < dirty_.size();) {
                if (!near(dirty_[a], dirty_[b])) {
                    ++b;
                    continue;
                }
                SDL_UnionRect(&dirty_[a], &dirty_[b], &dirty_[a]);
                dirty_[b] = dirty_.back();
                dirty_.pop_back();
                changed = true;
            }
        }
        for (const Mark& mark : marks_) {
            if (!mark.whole) continue;
            for (SDL_Rect& r : dirty_) {
                if (!SDL_HasIntersection(&r, &mark.box) || contains(r, mark.box)) continue;
                SDL_UnionRect(&r, &mark.box, &r);
                changed = true;
            }
        }
        if (dirty_.size() > kMostRectangles) {
            for (size_t r = 1; r < dirty_.size(); ++r)
                SDL_UnionRect(&dirty_[0], &dirty_[r], &dirty_[0]);
            dirty_.resize(1);
            changed = true;
        }
    }
}

// A scene that has just arrived has every picture in its tree decoded on the decoder's thread
// while the fade still shows the old one, and uploaded a few at a time after each frame.
void SceneRenderer::prefetchRunningScene() {
    const Node* running = director().runningScene();
    if (running && running != prefetched_) {
        prefetched_ = running;
        prefetchTree(*running);
    }
    for (const Picture* picture : later_) textures_.prefetch(picture);
    later_.clear();
}

// Pictures held at the size they show follow the window once its size has settled (a drag
// resizes it on every frame); until then they are drawn scaled from the size they were made for.
void SceneRenderer::followWindowSize() {
    const float tolerance = 1e-3f * unit_;
    if (std::fabs(unit_ - textures_.prescale()) <= tolerance) {
        unitFrames_ = 0;
        return;
    }
    if (std::fabs(unit_ - seenUnit_) > tolerance) {
        seenUnit_ = unit_;
        unitFrames_ = 0;
        return;
    }
    if (++unitFrames_ >= kSettleFrames) {
        textures_.setPrescale(unit_);
        unitFrames_ = 0;
    }
}

void SceneRenderer::prepareLater(const Picture* picture) {
    if (picture && picture->found) later_.push_back(picture);
}

void SceneRenderer::prefetchTree(const Node& root) {
    forEachPicture(root, [this](const Picture* picture) { textures_.prefetch(picture); });
}

void SceneRenderer::forEachPicture(const Node& node,
                                   const std::function<void(const Picture*)>& fn) {
    if (const auto* sprite = dynamic_cast<const Sprite*>(&node)) {
        fn(sprite->picture());
    } else if (const auto* button = dynamic_cast<const ImageButton*>(&node)) {
        fn(button->normalPicture());
        fn(button->pressedPicture());
    } else if (const auto* emitter = dynamic_cast<const Emitter*>(&node)) {
        fn(emitter->texture());
    }
    for (const auto& child : node.children()) forEachPicture(*child, fn);
}

void SceneRenderer::drawTree(const Node& root) {
    visit(root, root.parent() ? root.parent()->nodeToWorldTransform() : Affine{});
}

void SceneRenderer::visit(const Node& node, const Affine& parentWorld) {
    if (!node.isVisible()) return;
    const Affine world = parentWorld * node.nodeToParentTransform();
    if (const auto* grid = dynamic_cast<const WaveGrid*>(&node); grid && grid->hasWave()) {
        drawWaveGrid(*grid, world);
        return;
    }
    const auto& children = node.children();
    size_t i = 0;
    for (; i < children.size() && children[i]->localZOrder() < 0; ++i) visit(*children[i], world);
    if (const auto* emitter = dynamic_cast<const Emitter*>(&node)) {
        drawParticles(*emitter, parentWorld);
    } else {
        drawSelf(node, world);
    }
    for (; i < children.size(); ++i) visit(*children[i], world);
}

void SceneRenderer::visitChildren(const Node& node, const Affine& world) {
    for (const auto& child : node.children()) visit(*child, world);
}

void SceneRenderer::drawSelf(const Node& node, const Affine& world) {
    if (const auto* sprite = dynamic_cast<const Sprite*>(&node)) {
        drawPicture(sprite->picture(), world, sprite->opacity());
    } else if (const auto* button = dynamic_cast<const ImageButton*>(&node)) {
        drawPicture(button->shownPicture(), world, button->opacity());
    }
}

void SceneRenderer::drawPicture(const Picture* picture, const Affine& world, int opacity) {
    if (!picture || opacity <= 0) return;
    const float w = picture->size.width, h = picture->size.height;
    if (w <= 0 || h <= 0) return;
    SDL_Texture* texture = textures_.get(picture);
    if (!texture) return;
    drawQuad(texture, designToOutput_ * world, w, h, opacity, textures_.isOpaque(texture));
}

bool SceneRenderer::onScreen(float minX, float minY, float maxX, float maxY) const {
    if (limited_ && gridDepth_ == 0 &&
        (maxX < float(limit_.x) || minX > float(limit_.x + limit_.w) || maxY < float(limit_.y) ||
         minY > float(limit_.y + limit_.h)))
        return false;
    return maxX >= clip_.x && minX <= clip_.x + clip_.w && maxY >= clip_.y &&
           minY <= clip_.y + clip_.h;
}

// Draws a w x h picture whose content space maps to output pixels through `t`. A picture that is
// only scaled, rotated or mirrored goes through SDL_RenderCopyExF; a skewed one through a quad.
// An opaque picture drawn upright at full opacity is copied without blending (the same pixels,
// far cheaper in the software renderer); anything else blends.
void SceneRenderer::drawQuad(SDL_Texture* texture, const Affine& t, float w, float h, int opacity,
                             bool opaque) {
    // The texture's top-left corner is the content point (0, h); its rows run down to (0, 0).
    const Vec2 topLeft = t.apply({0, h});
    const float ax = t.a * w, ay = t.b * w;    // along a texture row
    const float dx = -t.c * h, dy = -t.d * h;  // down a texture column
    const float minX = topLeft.x + std::min(0.0f, ax) + std::min(0.0f, dx);
    const float maxX = topLeft.x + std::max(0.0f, ax) + std::max(0.0f, dx);
    const float minY = topLeft.y + std::min(0.0f, ay) + std::min(0.0f, dy);
    const float maxY = topLeft.y + std::max(0.0f, ay) + std::max(0.0f, dy);
    if (!onScreen(minX, minY, maxX, maxY)) return;
    const float widthPx = std::hypot(ax, ay), heightPx = std::hypot(dx, dy);
    if (widthPx < 0.01f || heightPx < 0.01f) return;
    const Uint8 alpha = Uint8(opacity);

    const float dot = ax * dx + ay * dy;
    uint64_t key = 0;
    if (noting()) {
        key = kHashStart;
        const float drawn[] = {t.a, t.b, t.c, t.d, t.tx, t.ty, w, h};
        mix(key, &texture, sizeof texture);
        mix(key, drawn, sizeof drawn);
        mix(key, &opacity, sizeof opacity);
        mix(key, &opaque, sizeof opaque);
    }
    if (std::fabs(dot) > 1e-3f * widthPx * heightPx) {
        if (noting()) return note(minX, minY, maxX, maxY, key, true);
        const SDL_Color c{255, 255, 255, alpha};
        const SDL_Vertex quad[4] = {
            {{topLeft.x, topLeft.y}, c, {0, 0}},
            {{topLeft.x + ax, topLeft.y + ay}, c, {1, 0}},
            {{topLeft.x + ax + dx, topLeft.y + ay + dy}, c, {1, 1}},
            {{topLeft.x + dx, topLeft.y + dy}, c, {0, 1}},
        };
        static constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(texture, 255);
        noteDrawn(texture, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer_, texture, quad, 4, kQuadIndices, 6);
        return;
    }
    const float angle = std::atan2(ay, ax) * kDegreesPerRadian;
    const bool mirrored = ax * dy - ay * dx < 0;
    const float cx = topLeft.x + (ax + dx) * 0.5f, cy = topLeft.y + (ay + dy) * 0.5f;
    SDL_FRect dst{cx - widthPx * 0.5f, cy - heightPx * 0.5f, widthPx, heightPx};
    const bool upright = std::fabs(angle) < 1e-3f;
    if (textures_.prescale() > 0 && upright) {
        // A texture made at the size it is drawn: whole pixels, so it is copied, not scaled. Its
        // size is the drawn one rounded, so half a pixel off (62.5 made as 63) is still it.
        int tw = 0, th = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        constexpr float kRounded = 0.5f + 1e-3f;
        if (std::fabs(widthPx - float(tw)) <= kRounded &&
            std::fabs(heightPx - float(th)) <= kRounded)
            dst = {std::round(dst.x), std::round(dst.y), float(tw), float(th)};
    }
    const bool fast = !referenceOnly();
    if (noting()) {
        // Fills and copies at a picture's own size land on the same pixels however they are
        // clipped; anything scaled, turned or mirrored is drawn whole.
        int tw = 0, th = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        SDL_Color c;
        const bool filled = fast && upright && textures_.uniformColour(texture, c) &&
                            ((c.a == 255 && alpha == 255) || alpha == 255 || cpu_.blendsInPlace());
        const bool copied = angle == 0 && !mirrored && int(dst.w) == tw && int(dst.h) == th;
        // Made here if need be, so the drawing that follows is sure to take the same way.
        const bool stretched = stretchable(texture, dst, opaque, angle, mirrored, alpha) &&
                               stretchedCopy(texture, dst);
        const bool blended = blendsScaled(texture, dst, opaque, angle, mirrored, alpha);
        return note(std::min(minX, dst.x), std::min(minY, dst.y), std::max(maxX, dst.x + dst.w),
                    std::max(maxY, dst.y + dst.h), key,
                    !filled && !copied && !stretched && !blended);
    }
    // A picture of one colour (a dimmer behind a popup) drawn upright is that colour filled in:
    // the same pixels, without reading a texture for each of them. On the software renderer a
    // see-through or faded one gets the sums of SDL's blended copy of it, on the pixels that copy
    // covers (one faded that cannot be blended in place is copied after all).
    SDL_Color c;
    const bool oneColour = fast && upright && textures_.uniformColour(texture, c);
    if (oneColour && software_ && (c.a < 255 || alpha < 255)) {
        if (cpu_.fillSeeThrough(c, alpha, dst, targetClip())) return;
    } else if (oneColour) {
        const Uint8 a = Uint8((unsigned(c.a) * alpha + 127) / 255);
        if (a == 0) return;
        SDL_SetRenderDrawBlendMode(renderer_, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, a);
        SDL_RenderFillRectF(renderer_, &dst);
        return;
    }
    SDL_SetTextureAlphaMod(texture, alpha);
    if (SDL_Rect core; fast && software_ && gridDepth_ == 0 && !opaque && upright && !mirrored &&
                       alpha == 255 && textures_.opaqueCore(texture, core) &&
                       cpu_.copyAroundCore(texture, dst, core))
        return;
    if (stretchable(texture, dst, opaque, angle, mirrored, alpha) &&
        cpu_.copyStretched(stretchedCopy(texture, dst), dst))
        return;
    if (blendsScaled(texture, dst, opaque, angle, mirrored, alpha) &&
        cpu_.blendScaled(texture, dst, alpha, targetClip(), textures_.shownRows(texture)))
        return;
    const SDL_BlendMode blend =
        opaque && upright && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    SDL_SetTextureBlendMode(texture, blend);
    noteDrawn(texture, blend);
    SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, double(angle), nullptr,
                      mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
}

// An opaque picture copied scaled onto the frame of the software renderer goes through a copy
// stretched once (CpuDrawing::copyStretched).
bool SceneRenderer::stretchable(SDL_Texture* texture, const SDL_FRect& dst, bool opaque,
                                float angle, bool mirrored, int alpha) const {
    return software_ && gridDepth_ == 0 && !referenceOnly() && opaque && angle == 0 && !mirrored &&
           alpha == 255 && cpu_.canCopyStretched(texture, dst, roundRect(clip_));
}

// The copy of a texture stretched to `dst`'s size, held by the cache (made now if need be).
SDL_Texture* SceneRenderer::stretchedCopy(SDL_Texture* texture, const SDL_FRect& dst) {
    if (SDL_Texture* held = textures_.heldCopy(texture, int(dst.w), int(dst.h))) return held;
    return textures_.holdCopy(texture, cpu_.stretch(texture, dst));
}

// A picture blended scaled onto the frame of the software renderer (the popup's see-through
// panel squeezed across a narrow frame) is blended by the CPU with SDL's sums
// (CpuDrawing::blendScaled), so that any part of it can be drawn again.
bool SceneRenderer::blendsScaled(SDL_Texture* texture, const SDL_FRect& dst, bool opaque,
                                 float angle, bool mirrored, int alpha) const {
    return software_ && gridDepth_ == 0 && !referenceOnly() && !(opaque && alpha == 255) &&
           angle == 0 && !mirrored && cpu_.canBlendScaled(texture, dst, roundRect(clip_));
}

// Particles live in the emitter's parent space; each is a square of its size, centred on it.
void SceneRenderer::drawParticles(const Emitter& emitter, const Affine& parentWorld) {
    const int count = emitter.liveCount();
    if (count <= 0 || emitter.opacity() <= 0) return;
    SDL_Texture* texture = textures_.get(emitter.texture());
    if (!texture) return;
    const Affine t = designToOutput_ * parentWorld;
    const float unit = std::sqrt(std::fabs(t.a * t.d - t.b * t.c));
    const float opacity = float(emitter.opacity()) / 255.0f;
    vertices_.clear();
    indices_.clear();
    const Particle* particles = emitter.particles();
    for (int i = 0; i < count; ++i) {
        const Particle& p = particles[i];
        const float half = p.size * 0.5f * unit;
        if (half < 0.05f) continue;
        const Vec2 c = t.apply(p.position);
        if (!onScreen(c.x - half, c.y - half, c.x + half, c.y + half)) continue;
        const SDL_Color colour{channel(p.colour.r), channel(p.colour.g), channel(p.colour.b),
                               channel(p.colour.a * opacity)};
        if (colour.a == 0) continue;
        const int base = int(vertices_.size());
        vertices_.push_back({{c.x - half, c.y - half}, colour, {0, 0}});
        vertices_.push_back({{c.x + half, c.y - half}, colour, {1, 0}});
        vertices_.push_back({{c.x + half, c.y + half}, colour, {1, 1}});
        vertices_.push_back({{c.x - half, c.y + half}, colour, {0, 1}});
        for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
    }
    if (indices_.empty()) return;
    if (noting()) {
        uint64_t key = kHashStart;
        mix(key, &texture, sizeof texture);
        mix(key, vertices_.data(), vertices_.size() * sizeof(SDL_Vertex));
        float x0 = vertices_[0].position.x, x1 = x0, y0 = vertices_[0].position.y, y1 = y0;
        for (const SDL_Vertex& v : vertices_) {
            x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
            y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
        }
        return note(x0, y0, x1, y1, key, true);
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(texture, 255);
    noteDrawn(texture, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), int(vertices_.size()), indices_.data(),
                       int(indices_.size()));
}

void SceneRenderer::noteDrawn(SDL_Texture* texture, SDL_BlendMode blend) {
    if (software_ || gridDepth_ > 0) return;
    DrawWay way{.blend = blend};
    SDL_QueryTexture(texture, &way.format, nullptr, nullptr, nullptr);
    SDL_GetTextureScaleMode(texture, &way.scale);
    if (std::find(preparedWays_.begin(), preparedWays_.end(), way) != preparedWays_.end()) return;
    for (const auto& pending : pendingWays_)
        if (pending.first == way) return;
    pendingWays_.emplace_back(way, texture);
}

// One step a frame, after its own drawing: the scratch target made and cleared as a grid's
// picture is, the mesh's way from it into the window, then one way of drawing a picture into it.
// What lands in the window is drawn fully see-through, so the frame shows no trace of it.
void SceneRenderer::prepareOffscreenWays() {
    // Not before the very first frame, which is wanted on screen at once.
    if (software_ || firstFrame_ || (scratchSteps_ == 2 && pendingWays_.empty())) return;
    if (!SDL_RenderTargetSupported(renderer_)) {
        pendingWays_.clear();
        scratchSteps_ = 2;
        return;
    }
    constexpr int kSide = 3;
    if (!scratch_) {
        scratch_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     kSide, kSide);
        if (!scratch_) {
            pendingWays_.clear();
            scratchSteps_ = 2;
            return;
        }
        SDL_SetTextureBlendMode(scratch_, SDL_BLENDMODE_BLEND);
    }
    const SDL_Rect all{0, 0, kSide, kSide};
    if (scratchSteps_ == 1) {
        const SDL_Color clear{255, 255, 255, 0};
        const SDL_Vertex mesh[3] = {
            {{0, 0}, clear, {0, 0}}, {{1, 0}, clear, {1, 0}}, {{0, 1}, clear, {0, 1}}};
        SDL_SetTextureAlphaMod(scratch_, 255);
        SDL_RenderGeometry(renderer_, scratch_, mesh, 3, nullptr, 0);
        ++scratchSteps_;
        pendingWays_.clear();
        return;
    }
    SDL_SetRenderTarget(renderer_, scratch_);
    SDL_RenderSetClipRect(renderer_, &all);
    if (scratchSteps_ == 0) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderFillRect(renderer_, &all);
        ++scratchSteps_;
    } else {
        const auto [way, texture] = pendingWays_.front();
        preparedWays_.push_back(way);
        SDL_SetTextureBlendMode(texture, way.blend);
        SDL_SetTextureAlphaMod(texture, 255);
        const SDL_FRect to{0, 0, float(kSide), float(kSide)};
        SDL_RenderCopyExF(renderer_, texture, nullptr, &to, 0.0, nullptr, SDL_FLIP_NONE);
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    // The others wait to be drawn again; their textures may be gone by then.
    pendingWays_.clear();
}

// The grid's offscreen picture grows to the largest part of the frame it has had to hold and is
// kept, so a wave that follows its content does not make a new texture every frame.
SDL_Texture* SceneRenderer::offscreenTarget(std::vector<Target>& targets, int depth, int w, int h,
                                            int access) {
    if (targets.size() <= size_t(depth)) targets.resize(size_t(depth) + 1);
    Target& t = targets[size_t(depth)];
    if (t.texture && t.w >= w && t.h >= h) return t.texture;
    if (t.texture) SDL_DestroyTexture(t.texture);
    w = std::max(w, t.w);
    h = std::max(h, t.h);
    t = {SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access, w, h), w, h};
    if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    return t.texture;
}

// Grows `box` (output pixels) by what a subtree may draw; false when a part of it cannot be
// bounded (particles fly anywhere), so the whole frame has to be taken.
bool SceneRenderer::addDrawnBounds(const Node& node, const Affine& parentWorld, Rect& box) const {
    if (!node.isVisible()) return true;
    if (dynamic_cast<const Emitter*>(&node) || dynamic_cast<const WaveGrid*>(&node)) return false;
    const Affine world = parentWorld * node.nodeToParentTransform();
    const Picture* picture = nullptr;
    if (const auto* sprite = dynamic_cast<const Sprite*>(&node))
        picture = sprite->picture();
    else if (const auto* button = dynamic_cast<const ImageButton*>(&node))
        picture = button->shownPicture();
    if (picture && picture->size.width > 0 && picture->size.height > 0) {
        const Rect r = (designToOutput_ * world)
                           .applyToRect({0, 0, picture->size.width, picture->size.height});
        if (box.size.width <= 0 || box.size.height <= 0) {
            box = r;
        } else {
            const float x0 = std::min(box.minX(), r.minX()), y0 = std::min(box.minY(), r.minY());
            const float x1 = std::max(box.maxX(), r.maxX()), y1 = std::max(box.maxY(), r.maxY());
            box = {x0, y0, x1 - x0, y1 - y0};
        }
    }
    for (const auto& child : node.children())
        if (!addDrawnBounds(*child, world, box)) return false;
    return true;
}

// Where each vertex (i, r) of the mesh cells [i0, i1] x [r0, r1] (rows from the top) lands, and
// which pixel of the children's offscreen picture (whose corner is at left, top) it shows.
template <class Fn>
void SceneRenderer::forEachMeshVertex(const WaveGrid& grid, float left, float top, int r0, int r1,
                                      int i0, int i1, Fn&& fn) const {
    const int cols = std::clamp(int(grid.gridSize().width), 1, 64);
    const int rows = std::clamp(int(grid.gridSize().height), 1, 64);
    for (int r = r0; r <= r1; ++r) {
        const int j = rows - r;  // the wave counts its rows from the bottom
        for (int i = i0; i <= i1; ++i) {
            const float x = area_.x + area_.w * float(i) / float(cols);
            const float y = area_.y + area_.h * float(r) / float(rows);
            const Vec2 offset = grid.vertexOffset(i, j);
            fn(x + offset.x * unit_, y - offset.y * unit_, x - left, y - top);
        }
    }
}

// What the grid's children draw, as far as the offscreen picture is concerned: the same value
// means the same pixels.
uint64_t SceneRenderer::subtreeSignature(const WaveGrid& grid, const Affine& world, float left,
                                         float top, int w, int h) const {
    uint64_t sig = kHashStart;
    const float frame[] = {left, top, float(w), float(h), unit_, textures_.prescale()};
    mix(sig, frame, sizeof frame);
    mix(sig, &designToOutput_, sizeof designToOutput_);
    for (const auto& child : grid.children()) mixTree(sig, *child, world);
    return sig;
}

// The grid's children are drawn into an offscreen picture, which is then drawn through the grid's
// mesh with every vertex moved by the wave. The mesh spans the frame, but only its cells over what
// the children draw can show anything, so only those are drawn, and the offscreen picture holds
// just their rectangle.
void SceneRenderer::drawWaveGrid(const WaveGrid& grid, const Affine& world) {
    const bool anyShown = std::any_of(grid.children().begin(), grid.children().end(),
                                      [](const auto& c) { return c->isVisible(); });
    if (!anyShown || grid.opacity() <= 0) return;
    const int cols = std::clamp(int(grid.gridSize().width), 1, 64);
    const int rows = std::clamp(int(grid.gridSize().height), 1, 64);

    // The cells [i0, i1) x [r0, r1) (rows counted from the top) that the content touches.
    int i0 = 0, i1 = cols, r0 = 0, r1 = rows;
    Rect content{};
    bool bounded = true;
    for (const auto& child : grid.children())
        bounded = bounded && addDrawnBounds(*child, world, content);
    if (bounded) {
        if (content.size.width <= 0 || content.size.height <= 0) return;
        const float cellW = area_.w / float(cols), cellH = area_.h / float(rows);
        i0 = std::clamp(int(std::floor((content.minX() - area_.x) / cellW)), 0, cols);
        i1 = std::clamp(int(std::ceil((content.maxX() - area_.x) / cellW)), 0, cols);
        r0 = std::clamp(int(std::floor((content.minY() - area_.y) / cellH)), 0, rows);
        r1 = std::clamp(int(std::ceil((content.maxY() - area_.y) / cellH)), 0, rows);
        if (i0 >= i1 || r0 >= r1) return;
    }
    // That rectangle in the current target's pixels, widened to whole pixels.
    const float left = std::floor(area_.x + area_.w * float(i0) / float(cols));
    const float top = std::floor(area_.y + area_.h * float(r0) / float(rows));
    const float right = std::ceil(area_.x + area_.w * float(i1) / float(cols));
    const float bottom = std::ceil(area_.y + area_.h * float(r1) / float(rows));
    const int w = std::max(1, int(right - left)), h = std::max(1, int(bottom - top));
    SDL_Texture* target = offscreenTarget(gridTargets_, gridDepth_, w, h);
    if (!target || (!SDL_RenderTargetSupported(renderer_))) {
        visitChildren(grid, world);
        return;
    }
    // On the frame of the software renderer the wave is noted, or drawn only into the dirty
    // rectangle that holds all of it.
    if (software_ && gridDepth_ == 0 && (noting_ || limited_)) {
        const float mx = std::ceil(std::fabs(grid.amplitude()) * 0.5f * unit_) + 1;
        const float my = std::ceil(std::fabs(grid.amplitude()) * unit_) + 1;
        float x0 = left - mx, y0 = top - my, x1 = right + mx, y1 = bottom + my;
        uint64_t key = noting_ ? subtreeSignature(grid, world, left, top, w, h) : 0;
        forEachMeshVertex(grid, left, top, r0, r1, i0, i1, [&](float x, float y, float, float) {
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            if (noting_) {
                const float at[] = {x, y};
                mix(key, at, sizeof at);
            }
        });
        if (noting_) {
            const int opacity = grid.opacity();
            mix(key, &opacity, sizeof opacity);
            return note(x0, y0, x1, y1, key, true);
        }
        if (SDL_Rect box; !boxOf(x0, y0, x1, y1, box) || !SDL_HasIntersection(&box, &limit_))
            return;
    }
    if (gridDepth_ == 0) drewWave_ = true;
    const Target& held = gridTargets_[size_t(gridDepth_)];
    // Two triangles a cell, its vertices numbered row by row.
    const int across = i1 - i0 + 1;
    meshIndices_.clear();
    for (int r = 0; r < r1 - r0; ++r) {
        for (int i = 0; i < i1 - i0; ++i) {
            const int a = r * across + i, b = a + 1, c = a + across, d = c + 1;
            for (int k : {a, b, d, a, d, c}) meshIndices_.push_back(k);
        }
    }
    // On the software renderer the children's picture is kept on the CPU; while they show the
    // same pictures in the same places it is not drawn again.
    uint64_t drawn = 0;
    if (software_ && gridDepth_ == 0) {
        drawn = subtreeSignature(grid, world, left, top, w, h);
        if (drawn == drawnSignature_ && warpWithCpu(grid, nullptr, w, h, left, top, r0, r1, i0, i1))
            return;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    const Affine savedTransform = designToOutput_;
    const SDL_FRect savedArea = area_, savedClip = clip_;

    SDL_SetRenderTarget(renderer_, target);
    const SDL_Rect used{0, 0, w, h};
    SDL_RenderSetClipRect(renderer_, &used);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    // One pixel more each way: linear filtering at the rectangle's edge reads it, and the texture
    // may hold an older, bigger frame's drawing there.
    const SDL_Rect cleared{0, 0, std::min(w + 1, held.w), std::min(h + 1, held.h)};
    SDL_RenderSetClipRect(renderer_, &cleared);
    SDL_RenderFillRect(renderer_, &cleared);
    SDL_RenderSetClipRect(renderer_, &used);
    designToOutput_.tx -= left;
    designToOutput_.ty -= top;
    area_ = {savedArea.x - left, savedArea.y - top, savedArea.w, savedArea.h};
    clip_ = {0, 0, float(w), float(h)};
    ++gridDepth_;
    visitChildren(grid, world);
    --gridDepth_;
    SDL_SetRenderTarget(renderer_, previous);
    designToOutput_ = savedTransform;
    area_ = savedArea;
    clip_ = savedClip;
    const SDL_Rect clip = targetClip();
    SDL_RenderSetClipRect(renderer_, &clip);

    if (software_) {
        drawnSignature_ = 0;
        if (warpWithCpu(grid, target, w, h, left, top, r0, r1, i0, i1)) {
            if (gridDepth_ == 0) drawnSignature_ = drawn;
            return;
        }
    }

    const SDL_Color colour{255, 255, 255, Uint8(grid.opacity())};
    const float texW = float(held.w), texH = float(held.h);
    vertices_.clear();
    forEachMeshVertex(grid, left, top, r0, r1, i0, i1, [&](float x, float y, float u, float v) {
        vertices_.push_back({{x, y}, colour, {u / texW, v / texH}});
    });
    SDL_SetTextureAlphaMod(target, 255);
    SDL_RenderGeometry(renderer_, target, vertices_.data(), int(vertices_.size()),
                       meshIndices_.data(), int(meshIndices_.size()));
}

// The software renderer blends a textured triangle a pixel at a time, several times slower than
// it copies: there the mesh is drawn by the CPU (CpuDrawing), from the children's picture read
// back (null `drawn`: the one read back last time is still what they show).
bool SceneRenderer::warpWithCpu(const WaveGrid& grid, SDL_Texture* drawn, int w, int h, float left,
                                float top, int r0, int r1, int i0, int i1) {
    meshVertices_.clear();
    forEachMeshVertex(grid, left, top, r0, r1, i0, i1, [&](float x, float y, float u, float v) {
        meshVertices_.push_back({x, y, u, v});
    });
    WaveMesh mesh{meshVertices_.data(), meshIndices_.data(), i1 - i0, r1 - r0, left, top};
    mesh.reachX = int(std::ceil(std::fabs(grid.amplitude()) * 0.5f * unit_)) + 1;
    mesh.reachY = int(std::ceil(std::fabs(grid.amplitude()) * unit_)) + 1;
    mesh.opacity = Uint8(grid.opacity());
    // The frame's own clip places the mesh in the frame, so it lands on the same pixels whichever
    // dirty rectangle it is drawn in.
    const SDL_Rect clip = roundRect(clip_);
    if (drawn && !cpu_.readBack(drawn, w, h, mesh, targetClip())) return false;
    if (gridDepth_ == 0 && cpu_.canWarpIntoFrame(mesh)) return cpu_.warpIntoFrame(mesh, clip);
    const SDL_Point size = cpu_.warpedSize(mesh);
    SDL_Texture* warped =
        offscreenTarget(warpTargets_, gridDepth_, size.x, size.y, SDL_TEXTUREACCESS_STREAMING);
    return warped && cpu_.warpThroughPicture(mesh, warped);
}

}  // namespace engine::sdl
