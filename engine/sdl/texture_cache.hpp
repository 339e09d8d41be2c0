// TextureCache: the GPU (or software) texture of every picture, decoded once per file name.
//
// Textures belong to one SDL_Renderer, so each renderer (the window's, an offscreen canvas's)
// has its own cache. get() returns the texture of a picture, decoding the file from
// engine::assetPath(name) with SDL_image the first time it is asked for; later calls are a
// lookup. A picture the core could not read (size 0 x 0) draws nothing without a new log line;
// a file that SDL_image cannot decode logs one line and draws nothing from then on.
// Textures are scaled with linear filtering unless the cache is made without it (a software
// renderer drawing every frame, where linear scaling costs twice the CPU). A cache with picture
// scale 2 decodes the 2x set ("2x/<name>", every picture rendered at twice its size) and falls
// back to the 1x file, with one log line, where a 2x file is missing; sprites keep the 1x size as
// their box and draw the 2x texture into it, so only the sharpness changes. setPictureScale()
// switches the set later (the web page fetches the 2x set after its first frame): what is held
// is remade from the other set, each picture drawn as it was until its remake is up.
//
// Prescaled: setPrescale(u) makes every texture from then on at the size a sprite of scale 1
// covers on screen at u output pixels per design unit (resized once, with linear filtering, on
// the decoder's threads where there are any), so a renderer that pays for scaling on every frame
// (the software one) copies most pictures as they are. Drawn at any other size they are still
// right, scaled from there. A new prescale (the window was resized) remakes the textures held:
// with a decoder each is drawn as it was until its remake is uploaded; without one it is remade
// when next asked for.
//
// Opaque pictures: while decoding, the cache looks at the pixels themselves, and isOpaque() says
// whether a texture has no pixel that lets anything show through (no alpha channel, or alpha 255
// everywhere); such a texture may be drawn without blending at full opacity. Of one that is not,
// opaqueCore() gives the opaque rectangle about its middle, which may be copied the same way.
//
// Ahead of drawing: with a PictureDecoder, prefetch() has a picture decoded on the decoder's
// threads, uploadDecoded() turns what the decoder has finished into textures within a time
// budget, and get() takes a picture from the decoder (waiting only for that one) instead of
// decoding it. A big picture goes up a stripe of rows at a time (uploadStripeBytes() each),
// across as many calls as its budget needs, so no frame pays for a whole background at once;
// it is drawn only when complete, and get() finishes it at once if it is wanted before then.
// nextFrame() marks a new frame: a texture not asked for since is one the frame does
// not show. The decoder is told the renderer's pixel formats, so a picture SDL would convert to
// make its texture (an opaque one with a palette) is converted on its threads; the cache counts
// the pictures the drawing thread still had to decode or wait for (decodedWhenDrawn) and those it
// had to convert itself (convertedHere), which a screen prepared ahead leaves at 0.
//
// Bounded: the cache keeps at most budgetBytes() of pixels (4 bytes a pixel; the default grows
// with the picture scale's square). Over it, the textures drawn least recently (never those
// asked for in the current frame) are destroyed; a later get() decodes them again.
//
// Stretched copies: the software renderer draws an opaque picture stretched across the frame
// from a copy made once at that size. The cache holds those beside their texture (holdCopy,
// heldCopy): they count in the budget, go when their texture goes, and are dropped by age like
// textures, never one used in the current frame; at most kMostCopies are held (a new one past
// that drops the oldest). On the software renderer a picture with see-through pixels is made
// a streaming texture, whose pixels the CPU's own drawing reads in place (SDL_LockTexture).
//
//   engine::sdl::TextureCache textures(renderer, 1, true, &decoder);
//   textures.prefetch(nextSprite->picture());        // while the fade runs
//   textures.nextFrame();
//   if (SDL_Texture* t = textures.get(sprite->picture())) SDL_RenderCopyF(renderer, t, ...);
//   textures.uploadDecoded(0.004);
//
// The cache owns its textures; callers never destroy them. It borrows the decoder, which must
// outlive it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/sdl/picture_decoder.hpp"

namespace engine {
struct Picture;
}

namespace engine::sdl {

// The 2x set is used when the frame is more than this many times the design height.
constexpr float kDoublePictureThreshold = 1.5f;

// 2 when what is shown is more than 1.5 times the design height, else 1.
int pictureScaleFor(float shownHeight, float designHeight);
// The set for the director's view's frame.
int pictureScaleForView();

class TextureCache {
  public:
    // Pixel bytes kept at picture scale 1: a few screens' worth.
    static constexpr size_t kDefaultBudgetBytes = size_t(48) << 20;

    explicit TextureCache(SDL_Renderer* renderer, int pictureScale = 1, bool linear = true,
                          PictureDecoder* decoder = nullptr);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of a picture, or null if it cannot be drawn.
    SDL_Texture* get(const Picture* picture);
    // The texture of a file by bare name, or null (logged once) if it cannot be decoded.
    SDL_Texture* get(const std::string& name);
    // Whether a texture from this cache is fully opaque.
    bool isOpaque(const SDL_Texture* texture) const;
    // Whether every pixel of a texture from this cache is one colour, and which; such a picture
    // may be drawn upright as a filled rectangle.
    bool uniformColour(const SDL_Texture* texture, SDL_Color& colour) const;
    // The fully opaque middle of a texture that has see-through pixels (DecodedPicture::core),
    // in texture pixels; false if it has none.
    bool opaqueCore(const SDL_Texture* texture, SDL_Rect& core) const;
    // Each row's shown run of a texture with see-through pixels (DecodedPicture::shownRows),
    // one a row of the texture; null if not known.
    const Uint32* shownRows(const SDL_Texture* texture) const;

    // Has the picture decoded ahead of its first drawing (with a decoder; else nothing). A
    // picture already here counts as drawn now, so it is kept.
    void prefetch(const Picture* picture);
    // Turns decoded pictures into textures until `budgetSeconds` have gone; returns how many
    // were completed.
    int uploadDecoded(double budgetSeconds);
    // The pixel bytes uploadDecoded() sends in one go; a bigger picture goes up in stripes.
    static constexpr size_t kUploadStripeBytes = size_t(256) << 10;
    void setUploadStripeBytes(size_t bytes) { stripeBytes_ = bytes > 0 ? bytes : 1; }
    size_t uploadStripeBytes() const { return stripeBytes_; }
    // Whether a picture is part way up.
    bool uploading() const { return hasPartial_; }
    void nextFrame();

    void setBudgetBytes(size_t bytes);
    size_t budgetBytes() const { return budget_; }
    // Pixel bytes of the textures held now.
    size_t heldBytes() const { return held_; }
    // How many textures handed out by get() have been destroyed (remade or dropped) so far: while
    // it stays the same, a texture seen earlier is still the same picture.
    uint64_t texturesDropped() const { return dropped_; }

    // A copy of one of this cache's textures at w x h (owned by the cache from holdCopy on),
    // marked as used in this frame; null if none is held.
    static constexpr size_t kMostCopies = 6;
    SDL_Texture* heldCopy(const SDL_Texture* from, int w, int h);
    // Holds a copy of `from` from now on; null (the copy destroyed) if `from` is not held here.
    SDL_Texture* holdCopy(const SDL_Texture* from, SDL_Texture* copy);
    size_t heldCopies() const { return copies_.size(); }

    // Output pixels per design unit that textures are made for (0: at the pictures' own size).
    void setPrescale(float pixelsPerUnit);
    float prescale() const { return prescale_; }

    SDL_Renderer* renderer() const { return renderer_; }
    int pictureScale() const { return scale_; }
    // 1 or 2; the budget follows the set as it does at construction.
    void setPictureScale(int pictureScale);
    // How many files are held (textures, and files that failed to decode).
    size_t decodedCount() const { return byName_.size(); }
    // Pictures the drawing thread decoded or waited for when they were first drawn.
    uint64_t decodedWhenDrawn() const { return decodedWhenDrawn_; }
    // Pictures whose pixels the drawing thread converted to make their texture.
    uint64_t convertedHere() const { return convertedHere_; }

    // The file a picture is decoded from at a picture scale ("2x/<name>" at scale 2).
    static std::string fileFor(const std::string& name, int pictureScale);

  private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        size_t bytes = 0;
        uint64_t lastFrame = 0;
        bool stale = false;  // made for another prescale; drawn until its remake arrives
    };
    // A picture on its way up in stripes: rows [0, rowsDone) are in the texture.
    struct Partial {
        std::string name;
        // The decoded pixels (freed once they are all sent) and what was found in them.
        DecodedPicture picture;
        SDL_Texture* texture = nullptr;
        int rowsDone = 0;
    };
    // What the decoder found in a texture's pixels, for drawing it the cheapest way.
    struct Looks {
        bool opaque = false;
        bool uniform = false;
        SDL_Color colour{};
        SDL_Rect core{};
        std::vector<Uint32> shownRows;
    };
    const Looks* looksOf(const SDL_Texture* texture) const;
    float fileScale(int pictureScale) const;
    bool madeForPrescale(const std::string& name, SDL_Texture* texture) const;
    void remakeHeld(bool all);
    // Whether stale pictures are remade on the decoder's threads (else when next asked for).
    bool remakesAhead() const;
    SDL_Texture* decodeNow(const std::string& name);
    DecodedPicture withFallback(const std::string& name, DecodedPicture picture);
    Entry& install(const std::string& name, DecodedPicture picture);
    Entry& adopt(const std::string& name, SDL_Texture* texture, const DecodedPicture& traits,
                 const char* error);
    bool canStripe(const SDL_Surface* surface) const;
    bool beginStripes(const std::string& name, DecodedPicture& picture);
    bool sendStripe(Partial& p);
    Entry& finishStripes();
    void trim();
    // Destroys the copies made of `from` (null: every copy).
    void dropCopiesOf(const SDL_Texture* from);
    void dropCopy(size_t index);

    SDL_Renderer* renderer_;
    int scale_;
    bool linear_;
    PictureDecoder* decoder_;
    std::unordered_map<std::string, Entry> byName_;
    std::unordered_map<const Picture*, Entry*> byPicture_;
    std::unordered_map<const SDL_Texture*, Looks> looks_;  // of textures with anything to say
    struct HeldCopy {
        const SDL_Texture* from = nullptr;
        SDL_Texture* copy = nullptr;
        int w = 0, h = 0;
        size_t bytes = 0;
        uint64_t lastFrame = 0;
    };
    int accessFor(const DecodedPicture& picture) const;
    SDL_Texture* readableTexture(SDL_Surface* surface);
    std::vector<HeldCopy> copies_;
    // What trim() may drop, oldest first: a named texture, or (name null) the copy of `copyFrom`
    // at w x h.
    struct Aged {
        uint64_t lastFrame;
        const std::string* name;
        const SDL_Texture* copyFrom;
        int w, h;
        bool operator<(const Aged& o) const { return lastFrame < o.lastFrame; }
    };
    std::vector<Aged> byAge_;  // reused by trim()
    size_t budget_;
    size_t held_ = 0;
    uint64_t dropped_ = 0;
    uint64_t decodedWhenDrawn_ = 0, convertedHere_ = 0;
    uint64_t frame_ = 1;
    size_t stripeBytes_ = kUploadStripeBytes;
    float prescale_ = 0;
    bool hasPartial_ = false;
    Partial partial_;
    std::vector<Uint32> formats_;  // the pixel formats the renderer takes as they are
    bool software_ = false;        // see-through pictures are made readable (streaming)
};

}  // namespace engine::sdl
