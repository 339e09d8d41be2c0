#include "engine/sdl/picture_decoder.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/pictures.hpp"
#include "engine/sdl/hushed_stderr.hpp"
#include "engine/sdl/sdl_threads.hpp"

namespace engine::sdl {
namespace {
// A web page built without threads has no workers: each picture is decoded when first drawn.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kWorkersAvailable = false;
#else
constexpr bool kWorkersAvailable = true;
#endif
}  // namespace

bool PictureDecoder::hasWorkers() {
    return kWorkersAvailable;
}

PictureDecoder::~PictureDecoder() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // Joined without holding the mutex, since a worker needs it to wake and see stopping_. One in
    // the middle of a file finishes it and stores the result first, which is why the results are
    // freed only after the joins.
    for (std::thread& worker : workers_) worker.join();
    for (auto& [name, job] : jobs_)
        if (job.result.surface) SDL_FreeSurface(job.result.surface);
}

void PictureDecoder::request(const std::string& name) {
    // Nothing enters jobs_ here, so take() returns false and the caller has to decode the picture
    // itself.
    if (!kWorkersAvailable) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A name is refused while it is queued, being decoded or waiting to be collected; once
        // handed over it can be requested again.
        if (stopping_ || jobs_.count(name)) return;
        jobs_.emplace(name, Job{});
        queue_.push_back(name);
        // Has to run before the first thread exists. The new threads then block on the mutex until
        // this scope ends.
        if (workers_.empty()) prepareSdlForThreads();
        while (workers_.size() < size_t(kWorkers))
            workers_.emplace_back([this] {
                work();
                SDL_TLSCleanup();  // SDL's per-thread error text, which SDL_image may have set
            });
    }
    changed_.notify_all();
}

bool PictureDecoder::take(const std::string& name, DecodedPicture& out) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = jobs_.find(name);
    if (it == jobs_.end()) return false;
    if (it->second.state == State::Queued) {
        // Not started: doing it here beats waiting behind the rest of the queue.
        queue_.erase(std::find(queue_.begin(), queue_.end(), name));
        jobs_.erase(it);
        const std::vector<Uint32> formats = formats_;
        lock.unlock();
        out = decode(name, scale_, formats);
        return true;
    }
    changed_.wait(lock, [&] { return jobs_.at(name).state == State::Done; });
    it = jobs_.find(name);
    out = std::move(it->second.result);
    jobs_.erase(it);
    return true;
}

bool PictureDecoder::takeAny(std::string& name, DecodedPicture& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
        // Failed decodes are Done too, so the caller can receive a null surface with an error. The
        // order is the map's, not that of the requests.
        if (it->second.state != State::Done) continue;
        name = it->first;
        out = std::move(it->second.result);
        jobs_.erase(it);
        return true;
    }
    return false;
}

void PictureDecoder::setScale(float scale) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (scale == scale_) return;
        scale_ = scale;
        redoAll();
    }
    changed_.notify_all();
}

void PictureDecoder::setTextureFormats(const std::vector<Uint32>& formats) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (formats == formats_) return;
        formats_ = formats;
        redoAll();
    }
    changed_.notify_all();
}

// Every result not handed over is done again (the caller holds the lock and wakes the workers).
void PictureDecoder::redoAll() {
    for (auto& [name, job] : jobs_) {
        if (job.state == State::Decoding) {
            job.redo = true;
        } else if (job.state == State::Done) {
            SDL_FreeSurface(job.result.surface);
            job = Job{};
            queue_.push_back(name);
        }
    }
}

size_t PictureDecoder::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size();
}

void PictureDecoder::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        const std::string name = std::move(queue_.front());
        queue_.pop_front();
        jobs_[name].state = State::Decoding;
        const float scale = scale_;
        const std::vector<Uint32> formats = formats_;
        lock.unlock();
        DecodedPicture result = decode(name, scale, formats);
        lock.lock();
        Job& job = jobs_[name];
        if (job.redo) {
            SDL_FreeSurface(result.surface);
            job.redo = false;
            job.state = State::Queued;
            queue_.push_back(name);
        } else {
            job.result = std::move(result);
            job.state = State::Done;
        }
        changed_.notify_all();
    }
}

namespace {

// The surface resized by `scale` with linear filtering, or the surface itself where that cannot
// be done (a scale of about 1, pixels that are not 32-bit).
SDL_Surface* resized(SDL_Surface* surface, float scale) {
    if (std::fabs(scale - 1.0f) < 1e-3f || scale <= 0 || surface->format->BytesPerPixel != 4)
        return surface;
    // Rounded, and at least one pixel: 125 at 0.5 gives 62.5, so 63, while 1 at 0.3 would give 0
    // and becomes 1.
    const int w = std::max(1, int(std::lround(float(surface->w) * scale)));
    const int h = std::max(1, int(std::lround(float(surface->h) * scale)));
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, surface->format->format);
    if (!out) return surface;
    if (SDL_SoftStretchLinear(surface, nullptr, out, nullptr) != 0) {
        SDL_FreeSurface(out);
        return surface;
    }
    // The input is freed only on success; on failure it is returned at its old size. Either way
    // the caller owns just the returned surface.
    SDL_FreeSurface(surface);
    return out;
}

}  // namespace

// SDL_CreateTextureFromSurface's own choice: the surface's format where the renderer takes it
// (a colour key over no alpha asks for the matching alpha format), else the first format the
// renderer takes with alpha if the picture has any (an alpha channel, a colour key, a palette
// entry that is not opaque), without if not. A palette whose entries are all clear counts as
// opaque, as SDL counts it (such a palette has no alpha filled in).
Uint32 PictureDecoder::textureFormatFor(SDL_Surface* surface, const std::vector<Uint32>& formats) {
    if (formats.empty()) return SDL_PIXELFORMAT_UNKNOWN;
    const SDL_PixelFormat* f = surface->format;
    const bool keyed = SDL_HasColorKey(surface);
    bool needAlpha = f->Amask != 0 || keyed;
    if (const SDL_Palette* palette = f->palette) {
        bool allOpaque = true, allClear = true;
        for (int i = 0; i < palette->ncolors; ++i) {
            allOpaque = allOpaque && palette->colors[i].a == SDL_ALPHA_OPAQUE;
            allClear = allClear && palette->colors[i].a == SDL_ALPHA_TRANSPARENT;
        }
        if (!allOpaque && !allClear) needAlpha = true;
    }
    const auto takes = [&](Uint32 format) {
        return std::find(formats.begin(), formats.end(), format) != formats.end();
    };
    if (!f->Amask && keyed) {
        if (f->format == SDL_PIXELFORMAT_RGB888 && takes(SDL_PIXELFORMAT_ARGB8888))
            return SDL_PIXELFORMAT_ARGB8888;
        if (f->format == SDL_PIXELFORMAT_BGR888 && takes(SDL_PIXELFORMAT_ABGR8888))
            return SDL_PIXELFORMAT_ABGR8888;
    } else if (takes(f->format)) {
        return f->format;
    }
    for (const Uint32 format : formats)
        if (!SDL_ISPIXELFORMAT_FOURCC(format) && bool(SDL_ISPIXELFORMAT_ALPHA(format)) == needAlpha)
            return format;
    return formats.front();
}

SDL_Surface* PictureDecoder::convertedForTexture(SDL_Surface* surface,
                                                 const std::vector<Uint32>& formats) {
    const Uint32 format = textureFormatFor(surface, formats);
    if (format == SDL_PIXELFORMAT_UNKNOWN) return nullptr;
    // SDL copies the pixels as they are only into their own format, and only with no colour key
    // over an alpha channel (that key is made alpha by a conversion).
    if (format == surface->format->format && !(surface->format->Amask && SDL_HasColorKey(surface)))
        return nullptr;
    SDL_PixelFormat* to = SDL_AllocFormat(format);
    if (!to) return nullptr;
    SDL_Surface* converted = SDL_ConvertSurface(surface, to, 0);
    SDL_FreeFormat(to);
    if (!converted) return nullptr;
    // SDL uploads the converted pixels as they are; a key left on them is not a texture's.
    SDL_SetColorKey(converted, SDL_FALSE, 0);
    SDL_FreeSurface(surface);
    return converted;
}

DecodedPicture PictureDecoder::decode(const std::string& name, float scale,
                                      const std::vector<Uint32>& formats) {
    DecodedPicture out;
    // A header above the largest picture the game decodes is never handed to the decoder.
    Size header;
    if (readPngHeader(assetPath(name), header) == PngHeader::TooLarge) {
        char why[96];
        std::snprintf(why, sizeof why, "it is %.0fx%.0f, larger than the game decodes",
                      double(header.width), double(header.height));
        out.error = why;
        return out;
    }
    {
        // libpng's own line on a broken file; the game says it in one line of its own.
        const LibraryLinesHushed quiet;
        out.surface = IMG_Load(assetPath(name).c_str());
    }
    if (!out.surface) {
        out.error = IMG_GetError();
        return out;
    }
    out.opaque = isOpaque(out.surface);
    out.uniform = isUniform(out.surface, out.colour);
    // Renderers take 32-bit pixels; converting 24-bit ones here spares the drawing thread it.
    if (out.surface->format->BytesPerPixel == 3) {
        if (SDL_Surface* wide = SDL_ConvertSurfaceFormat(out.surface, SDL_PIXELFORMAT_RGB888, 0)) {
            SDL_FreeSurface(out.surface);
            out.surface = wide;
        }
    }
    out.surface = resized(out.surface, scale);
    if (!out.opaque && !out.uniform) {
        out.core = opaqueCore(out.surface);
        out.shownRows = shownRows(out.surface);
    }
    // Last, so that what was found above is what the unconverted pixels say.
    if (SDL_Surface* converted = convertedForTexture(out.surface, formats)) {
        out.surface = converted;
        out.converted = true;
    }
    return out;
}

std::vector<Uint32> PictureDecoder::shownRows(SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface ? surface->format : nullptr;
    if (!f || f->BytesPerPixel != 4 || f->Amask == 0 || SDL_HasColorKey(surface) ||
        surface->w <= 0 || surface->w > 0xffff)
        return {};
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    std::vector<Uint32> rows(size_t(surface->h), 0);
    const Uint32 amask = f->Amask;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(surface->pixels) + size_t(y) * size_t(surface->pitch));
        int first = 0, end = surface->w;
        while (first < end && !(row[first] & amask)) ++first;
        while (end > first && !(row[end - 1] & amask)) --end;
        if (first < end) rows[size_t(y)] = Uint32(first) << 16 | Uint32(end);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return rows;
}

SDL_Rect PictureDecoder::opaqueCore(SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface ? surface->format : nullptr;
    if (!f || f->BytesPerPixel != 4 || f->Amask == 0 || SDL_HasColorKey(surface)) return {};
    const int w = surface->w, h = surface->h;
    if (w <= 0 || h <= 0) return {};
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const auto* pixels = static_cast<const Uint8*>(surface->pixels);
    const Uint32 amask = f->Amask;
    auto solid = [&](int x, int y) {
        return (reinterpret_cast<const Uint32*>(pixels + size_t(y) * size_t(surface->pitch))[x] &
                amask) == amask;
    };
    // A run along the middle row (across) or column (down), then widened the other way.
    auto grow = [&](bool across) {
        SDL_Rect r{w / 2, h / 2, 1, 1};
        // With a see-through centre there is no run to grow, and the empty rectangle fails the
        // size test at the end.
        if (!solid(r.x, r.y)) return SDL_Rect{};
        auto inside = [&](int along, int side) {
            return across ? solid(along, side) : solid(side, along);
        };
        const int length = across ? w : h, breadth = across ? h : w;
        // The run is half-open, [a0, a1), and starts as the centre pixel alone; b0 and b1 work the
        // same way for the breadth.
        int a0 = across ? r.x : r.y, a1 = a0 + 1;
        const int mid = across ? r.y : r.x;
        while (a0 > 0 && inside(a0 - 1, mid)) --a0;
        while (a1 < length && inside(a1, mid)) ++a1;
        auto whole = [&](int side) {
            for (int a = a0; a < a1; ++a)
                if (!inside(a, side)) return false;
            return true;
        };
        int b0 = mid, b1 = mid + 1;
        while (b0 > 0 && whole(b0 - 1)) --b0;
        while (b1 < breadth && whole(b1)) ++b1;
        return across ? SDL_Rect{a0, b0, a1 - a0, b1 - b0} : SDL_Rect{b0, a0, b1 - b0, a1 - a0};
    };
    // For a 100x60 card whose corners cut 10 pixels each way, the row run gives 100x40 = 4000
    // pixels and the column run 80x60 = 4800, so the columns win.
    const SDL_Rect rows = grow(true), columns = grow(false);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    const SDL_Rect best = rows.w * rows.h >= columns.w * columns.h ? rows : columns;
    // Exactly a quarter is enough: a 100x60 picture needs 1500 pixels.
    return size_t(best.w) * size_t(best.h) * 4 >= size_t(w) * size_t(h) ? best : SDL_Rect{};
}

bool PictureDecoder::isOpaque(SDL_Surface* surface) {
    Uint32 key = 0;
    const bool keyed = SDL_GetColorKey(surface, &key) == 0;
    const SDL_PixelFormat* f = surface->format;
    if (!keyed && f->Amask == 0 && !f->palette) return true;
    // Anything but plain 32-bit pixels (a palette, a colour key) is looked at as 32-bit.
    SDL_Surface* argb = surface;
    // Conversion turns keyed pixels and palette transparency into alpha, so one test covers them
    // all.
    if (keyed || f->BytesPerPixel != 4 || f->Amask == 0) {
        argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        // Answering false costs only blending; a wrong true would draw see-through pixels as
        // solid.
        if (!argb) return false;
    }
    const Uint32 amask = argb->format->Amask;
    bool opaque = true;
    if (SDL_MUSTLOCK(argb)) SDL_LockSurface(argb);
    for (int y = 0; y < argb->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                          size_t(y) * size_t(argb->pitch));
        Uint32 all = amask;
        // ANDing keeps a bit only if every pixel has it: one alpha of 254 among 255s leaves 254,
        // which differs from the mask.
        for (int x = 0; x < argb->w; ++x) all &= row[x];
        opaque = all == amask;
    }
    if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
    if (argb != surface) SDL_FreeSurface(argb);
    return opaque;
}

bool PictureDecoder::isUniform(SDL_Surface* surface, SDL_Color& colour) {
    if (!surface || surface->w <= 0 || surface->h <= 0) return false;
    SDL_Surface* argb = surface;
    // The fixed ARGB layout is what the shifts at the end rely on.
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_HasColorKey(surface)) {
        argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!argb) return false;
    }
    if (SDL_MUSTLOCK(argb)) SDL_LockSurface(argb);
    const auto* pixels = static_cast<const Uint8*>(argb->pixels);
    const Uint32 first = *reinterpret_cast<const Uint32*>(pixels);
    bool uniform = true;
    for (int y = 0; y < argb->h && uniform; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(pixels + size_t(y) * size_t(argb->pitch));
        for (int x = 0; x < argb->w && uniform; ++x) uniform = row[x] == first;
    }
    if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
    if (argb != surface) SDL_FreeSurface(argb);
    // Written only on success, from a copied pixel, so argb may already be freed. 0x80102030 gives
    // red 16, green 32, blue 48, alpha 128.
    if (uniform) colour = {Uint8(first >> 16), Uint8(first >> 8), Uint8(first), Uint8(first >> 24)};
    return uniform;
}

}  // namespace engine::sdl
