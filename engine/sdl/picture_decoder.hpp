// PictureDecoder: decodes pictures into memory on a worker thread, ahead of their first drawing.
//
// request(name) queues a file (by bare name, from engine::assetPath) once; a worker reads it
// with SDL_image and works out whether every pixel is fully opaque. take(name) hands the result
// over, waiting for it if the worker is on it, decoding it at once on the calling thread if it is
// still queued, and returning false if it was never asked for. takeAny() hands over any finished
// one (to upload ahead of drawing). Two workers start with the first request (after
// prepareSdlForThreads) and stop when the decoder dies; results nobody took are freed then.
//
//   engine::sdl::PictureDecoder decoder;
//   decoder.request("L1_bg.png");
//   engine::sdl::DecodedPicture p;
//   if (decoder.take("L1_bg.png", p) && p.surface) { /* upload, then */ SDL_FreeSurface(p.surface);
//   }
//
// setScale(f) has every picture handed over from then on resized by f (linear filtering), for a
// renderer that draws fastest what needs no scaling on screen; 1, the default, leaves them as
// they are. setTextureFormats(f) names the pixel formats the renderer takes: a picture in none of
// them (every opaque picture with a palette, say) is converted on the worker into the format SDL
// would convert it to when made into a texture, so the drawing thread only copies its pixels.
// decode() does the same work synchronously for one file. A file whose PNG header is
// above the largest picture the game decodes (engine::kMaxPicturePixels) is never handed to
// SDL_image: no surface, and the error says how big it claims to be. Surfaces handed out belong to
// the caller.
#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine::sdl {

struct DecodedPicture {
    SDL_Surface* surface = nullptr;  // null if the file could not be decoded
    bool opaque = false;             // no pixel lets what is behind it show through
    bool uniform = false;            // every pixel is the same colour (a dimmer, a plain card)
    SDL_Color colour{};              // that colour, when uniform
    // A rectangle of fully opaque pixels about the middle of a picture that is not opaque all
    // over (a card with rounded corners): drawn at its own size, that part needs no blending.
    // Empty when there is none worth the trouble.
    SDL_Rect core{};
    // Of a picture with see-through pixels, each row's run from its first pixel that is not
    // fully clear to just past its last ((first << 16) | end; 0 for a row with nothing in it),
    // so a blend can leave the rest alone. Empty when not worked out.
    std::vector<Uint32> shownRows;
    // Converted from the decoded pixels into a format the renderer takes, as SDL's own texture
    // making would have done: such a texture is made static, as SDL makes it.
    bool converted = false;
    std::string error;  // why not, when surface is null
};

class PictureDecoder {
  public:
    PictureDecoder() = default;
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    void request(const std::string& name);
    bool take(const std::string& name, DecodedPicture& out);
    bool takeAny(std::string& name, DecodedPicture& out);
    // How many are asked for and not yet handed over.
    size_t pending() const;

    // Results not yet handed over are redone at the new scale.
    void setScale(float scale);
    float scale() const { return scale_; }
    // Results not yet handed over are redone for the new formats (none: no conversion).
    void setTextureFormats(const std::vector<Uint32>& formats);

    static DecodedPicture decode(const std::string& name, float scale = 1.0f,
                                 const std::vector<Uint32>& formats = {});
    // The format SDL_CreateTextureFromSurface makes a texture of this surface in, for a renderer
    // taking `formats` (the first of them if none fits better).
    static Uint32 textureFormatFor(SDL_Surface* surface, const std::vector<Uint32>& formats);
    // The surface as SDL_CreateTextureFromSurface would upload it for such a renderer: converted
    // (the surface freed) where SDL converts, else null and the surface left as it is.
    static SDL_Surface* convertedForTexture(SDL_Surface* surface,
                                            const std::vector<Uint32>& formats);
    // Whether every pixel of the surface is the same colour, and which (straight alpha).
    static bool isUniform(SDL_Surface* surface, SDL_Color& colour);
    // Whether every pixel of the surface is fully opaque (no alpha channel, or all alpha 255).
    static bool isOpaque(SDL_Surface* surface);
    // The opaque middle of a 32-bit surface with alpha (see DecodedPicture::core): the opaque
    // run through the centre along the middle row, grown up and down while the rows stay
    // opaque over it, or the same with the middle column, whichever is larger. Empty if that
    // is under a quarter of the picture.
    static SDL_Rect opaqueCore(SDL_Surface* surface);
    // Each row's shown run of a 32-bit surface with alpha (see DecodedPicture::shownRows);
    // empty for any other surface.
    static std::vector<Uint32> shownRows(SDL_Surface* surface);
    // False in a web page built without threads: request() does nothing there.
    static bool hasWorkers();

  private:
    static constexpr int kWorkers = 2;
    enum class State { Queued, Decoding, Done };
    struct Job {
        State state = State::Queued;
        bool redo = false;  // the scale changed while it was being decoded
        DecodedPicture result;
    };
    void work();
    void redoAll();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;
    std::unordered_map<std::string, Job> jobs_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
    std::atomic<float> scale_{1.0f};
    std::vector<Uint32> formats_;  // guarded by mutex_
};

}  // namespace engine::sdl
