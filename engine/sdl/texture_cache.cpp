/*
 * Turns picture files into textures for one renderer and keeps their pixels within a budget. A
 * picture comes in through get(), which obtains it on the spot, or through prefetch() and
 * uploadDecoded(), which spread the work over several calls; both ways end in adopt(), where an
 * entry's texture and the byte count change together. Looks, copies and the lookup by picture all
 * refer to those textures and entries, so trim() and adopt() clear what refers to a texture before
 * destroying it. Each use stamps the current frame number, and trim(), run by nextFrame(), goes by
 * that stamp.
 */
#include "engine/sdl/texture_cache.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/pictures.hpp"
#include "engine/sdl/picture_decoder.hpp"
#include "engine/view.hpp"

namespace engine::sdl {
namespace {

constexpr const char kDoubleFolder[] = "2x/";

}  // namespace

// The comparison is strict: with a design height of 720, a frame of 1080 still gives 1 and 1081
// gives 2. A design height of 0 gives 1.
int pictureScaleFor(float shownHeight, float designHeight) {
    return designHeight > 0 && shownHeight > kDoublePictureThreshold * designHeight ? 2 : 1;
}

int pictureScaleForView() {
    const GLView* view = director().view();
    if (!view) return 1;
    return pictureScaleFor(view->frameSize().height, view->designResolutionSize().height);
}

std::string TextureCache::fileFor(const std::string& name, int pictureScale) {
    return pictureScale == 2 ? kDoubleFolder + name : name;
}

// budget_ is computed from scale_, which works because scale_ is declared before it in the class.
// Scale 2 gives 4 x 48 MiB = 192 MiB.
TextureCache::TextureCache(SDL_Renderer* renderer, int pictureScale, bool linear,
                           PictureDecoder* decoder)
    : renderer_(renderer),
      scale_(pictureScale == 2 ? 2 : 1),
      linear_(linear),
      decoder_(decoder),
      budget_(kDefaultBudgetBytes * size_t(scale_ * scale_)) {
    SDL_RendererInfo info{};
    // If the query fails, formats_ stays empty and software_ false, so textures are static and
    // canStripe() refuses every picture.
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
        formats_.assign(info.texture_formats, info.texture_formats + info.num_texture_formats);
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    if (decoder_) decoder_->setTextureFormats(formats_);
}

TextureCache::~TextureCache() {
    // A picture part way up is not in byName_ yet, so its texture and pixels are freed separately.
    if (hasPartial_) {
        SDL_DestroyTexture(partial_.texture);
        SDL_FreeSurface(partial_.picture.surface);
    }
    dropCopiesOf(nullptr);
    for (auto& [name, entry] : byName_)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
}

void TextureCache::setPrescale(float pixelsPerUnit) {
    // Zero and negative values both mean no prescale, so switching between them remakes nothing.
    const float prescale = pixelsPerUnit > 0 ? pixelsPerUnit : 0;
    if (prescale == prescale_) return;
    prescale_ = prescale;
    remakeHeld(false);
}

void TextureCache::setPictureScale(int pictureScale) {
    const int scale = pictureScale == 2 ? 2 : 1;
    if (scale == scale_) return;
    scale_ = scale;
    // This replaces a budget given earlier through setBudgetBytes(); trimming to the new one waits
    // for the next trim().
    budget_ = kDefaultBudgetBytes * size_t(scale_ * scale_);
    remakeHeld(true);
}

// Marks what is held for a remake (all of it, or what does not meet the prescale) and asks the
// decoder for it; a picture part way up starts again.
void TextureCache::remakeHeld(bool all) {
    // The decoder learns the new scale before the requests below, so that they are made at the new
    // size.
    if (decoder_) decoder_->setScale(fileScale(scale_));
    if (hasPartial_) {
        // Part way up at the old size: it starts again at the new one.
        SDL_DestroyTexture(partial_.texture);
        SDL_FreeSurface(partial_.picture.surface);
        hasPartial_ = false;
        // The name is read from partial_, so the request has to come before partial_ is cleared.
        if (decoder_) decoder_->request(fileFor(partial_.name, scale_));
        partial_ = {};
    }
    for (auto& [name, entry] : byName_) {
        // Entries without a texture are files that failed to decode; they are passed over, so a
        // remake does not try them again.
        if (!entry.texture || (!all && madeForPrescale(name, entry.texture))) continue;
        // The old texture stays in the entry. get() goes on returning it while workers make the
        // remake, and decodes anew at once where there are none.
        entry.stale = true;
        if (decoder_) decoder_->request(fileFor(name, scale_));
    }
}

bool TextureCache::remakesAhead() const {
    return decoder_ && PictureDecoder::hasWorkers();
}

// Whether a texture has the size its picture shows at the prescale (any size without one).
bool TextureCache::madeForPrescale(const std::string& name, SDL_Texture* texture) const {
    if (prescale_ <= 0) return true;
    const Size size = pictures().get(name)->size;
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    // One pixel of rounding is allowed either way: a picture 101 wide at prescale 1.5 shows at
    // 151.5, rounded to 152, so widths 151 to 153 pass and no needless remake is made.
    return std::abs(w - int(std::lround(size.width * prescale_))) <= 1 &&
           std::abs(h - int(std::lround(size.height * prescale_))) <= 1;
}

// How much a file at a picture scale is resized to meet the prescale (1: not at all).
float TextureCache::fileScale(int pictureScale) const {
    // At prescale 3 a 2x file is enlarged 1.5 times and a 1x file 3 times, so both come out at the
    // same size.
    return prescale_ > 0 ? prescale_ / float(pictureScale) : 1.0f;
}

// A 2x file that would not decode gives way to the 1x one.
DecodedPicture TextureCache::withFallback(const std::string& name, DecodedPicture picture) {
    if (picture.surface || scale_ != 2) return picture;
    log("picture \"%s\" has no 2x file (%s); the 1x one is drawn", name.c_str(),
        picture.error.c_str());
    // Decoded on the calling thread, with the factor for a 1x file rather than for the current
    // set. If this fails too, the result has no surface and install() records the failure.
    return PictureDecoder::decode(name, fileScale(1), formats_);
}

// On the software renderer a picture with see-through pixels is a streaming texture, whose
// pixels stay readable in place for the CPU's own blending (SDL_LockTexture hands out the very
// pixels SDL draws from); every other one is static, and so is one converted ahead, as SDL's own
// conversion would have made it.
int TextureCache::accessFor(const DecodedPicture& picture) const {
    const SDL_Surface* surface = picture.surface;
    return software_ && surface && !picture.converted &&
                   SDL_ISPIXELFORMAT_ALPHA(surface->format->format) &&
                   std::find(formats_.begin(), formats_.end(), surface->format->format) !=
                       formats_.end() &&
                   !SDL_HasColorKey(const_cast<SDL_Surface*>(surface)) && !surface->format->palette
               ? SDL_TEXTUREACCESS_STREAMING
               : SDL_TEXTUREACCESS_STATIC;
}

// Leaves the surface to the caller. Null on either failure, and install() then lets SDL make an
// ordinary texture instead.
SDL_Texture* TextureCache::readableTexture(SDL_Surface* surface) {
    SDL_Texture* texture = SDL_CreateTexture(renderer_, surface->format->format,
                                             SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
    if (texture && SDL_UpdateTexture(texture, nullptr, surface->pixels, surface->pitch) != 0) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    return texture;
}

// Takes over picture.surface and frees it whether or not a texture could be made.
TextureCache::Entry& TextureCache::install(const std::string& name, DecodedPicture picture) {
    SDL_Texture* texture = nullptr;
    if (picture.surface) {
        texture = accessFor(picture) == SDL_TEXTUREACCESS_STREAMING
                      ? readableTexture(picture.surface)
                      : nullptr;
        if (!texture) {
            SDL_Surface* s = picture.surface;
            const Uint32 format = PictureDecoder::textureFormatFor(s, formats_);
            // Adds 0 or 1: a picture counts when the texture's format differs from the surface's,
            // or when a format with alpha also carries a colour key.
            convertedHere_ +=
                format != s->format->format || (s->format->Amask && SDL_HasColorKey(s));
            texture = SDL_CreateTextureFromSurface(renderer_, s);
        }
        // SDL's error text is copied now, before a later SDL call can replace it.
        if (!texture) picture.error = SDL_GetError();
        SDL_FreeSurface(picture.surface);
    }
    // The surface is already freed here; adopt() must read only what was found in the pixels,
    // never picture.surface.
    return adopt(name, texture, picture, picture.error.c_str());
}

// Makes the texture the entry's own. A null texture is recorded too, so later calls find the entry
// and do not decode the failing file again.
TextureCache::Entry& TextureCache::adopt(const std::string& name, SDL_Texture* texture,
                                         const DecodedPicture& traits, const char* error) {
    Entry& entry = byName_[name];
    if (entry.texture) {
        // A remake replaces the texture drawn meanwhile.
        looks_.erase(entry.texture);
        // Copies are found by the old texture's address, so they go before it is destroyed; a new
        // texture could be given the same address.
        dropCopiesOf(entry.texture);
        SDL_DestroyTexture(entry.texture);
        ++dropped_;
        held_ -= entry.bytes;
        entry.bytes = 0;
    }
    entry.lastFrame = frame_;
    entry.texture = texture;
    entry.stale = false;
    if (texture) {
        int w = 0, h = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
        // Counted at 4 bytes a pixel whatever the format: 512 x 256 counts as 524288 bytes.
        entry.bytes = size_t(w) * size_t(h) * 4;
        held_ += entry.bytes;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        if (linear_) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        const bool core = traits.core.w > 0 && traits.core.h > 0;
        // Only textures with something to tell get a record. The rows are kept only if there is
        // exactly one for each texture row, since shownRows() hands out a bare pointer that is
        // read by row.
        if (traits.opaque || traits.uniform || core || !traits.shownRows.empty())
            looks_[texture] = {
                traits.opaque, traits.uniform, traits.colour, traits.core,
                int(traits.shownRows.size()) == h ? traits.shownRows : std::vector<Uint32>{}};
    } else {
        log("picture \"%s\" could not be decoded for drawing (%s); it is not drawn", name.c_str(),
            error);
        assetFault("picture", name, std::string(error) + "; it is not drawn");
    }
    return entry;
}

// Stripes need a texture made in the surface's own format: one the renderer takes as it is, and
// no colour key (which only a conversion turns into alpha).
bool TextureCache::canStripe(const SDL_Surface* surface) const {
    // A picture that fits in one stripe goes up whole: at 262144 bytes a stripe, 256 x 256 pixels
    // of 4 bytes is exactly the limit and is not striped.
    if (!surface || size_t(surface->pitch) * size_t(surface->h) <= stripeBytes_) return false;
    if (SDL_HasColorKey(const_cast<SDL_Surface*>(surface)) || surface->format->palette)
        return false;
    return std::find(formats_.begin(), formats_.end(), surface->format->format) != formats_.end();
}

// On true the surface belongs to partial_ and `picture` is emptied; on false `picture` is
// untouched and the caller still has to install or free it. Only one picture is on its way up at a
// time.
bool TextureCache::beginStripes(const std::string& name, DecodedPicture& picture) {
    if (hasPartial_ || !canStripe(picture.surface)) return false;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, picture.surface->format->format, accessFor(picture),
                          picture.surface->w, picture.surface->h);
    if (!texture) return false;
    partial_ = {name, std::move(picture), texture, 0};
    picture = {};
    hasPartial_ = true;
    return true;
}

// Sends the next stripe of rows; false if the renderer would not take it.
bool TextureCache::sendStripe(Partial& p) {
    SDL_Surface* surface = p.picture.surface;
    // At least one row goes each time, so a row larger than the stripe size still makes progress.
    // With a pitch of 4096 and 262144 bytes a stripe, 64 rows go at once; a picture of 150 rows
    // goes as 64, 64 and 22.
    const int rows = std::max<int>(1, int(stripeBytes_ / size_t(surface->pitch)));
    const SDL_Rect stripe{0, p.rowsDone, surface->w, std::min(rows, surface->h - p.rowsDone)};
    const auto* pixels =
        static_cast<const Uint8*>(surface->pixels) + size_t(p.rowsDone) * size_t(surface->pitch);
    if (SDL_UpdateTexture(p.texture, &stripe, pixels, surface->pitch) != 0) return false;
    // Advanced only after a successful update, so a failed stripe can be tried again from the same
    // row.
    p.rowsDone += stripe.h;
    return true;
}

// Sends what is left of the picture on its way up and installs it; if the renderer refuses a
// stripe, the whole picture goes up the ordinary way instead.
TextureCache::Entry& TextureCache::finishStripes() {
    // partial_ is emptied first, so the cache no longer counts a picture as under way while this
    // one is installed. Call it only while hasPartial_ is set.
    Partial p = std::move(partial_);
    partial_ = {};
    hasPartial_ = false;
    bool sent = true;
    while (sent && p.rowsDone < p.picture.surface->h) sent = sendStripe(p);
    // The half-filled texture is of no use; install() starts over from the full surface, which is
    // still held.
    if (!sent) {
        SDL_DestroyTexture(p.texture);
        return install(p.name, std::move(p.picture));
    }
    SDL_FreeSurface(p.picture.surface);
    p.picture.surface = nullptr;
    return adopt(p.name, p.texture, p.picture, "");
}

SDL_Texture* TextureCache::get(const std::string& name) {
    if (auto it = byName_.find(name); it != byName_.end()) {
        // Stamping the frame keeps trim() from destroying this texture before the frame is over.
        it->second.lastFrame = frame_;
        if (it->second.stale && !remakesAhead()) return decodeNow(name);
        return it->second.texture;
    }
    // Reached only when the name has no entry. While a remake is going up, the old texture is
    // found above and returned, so the remake is not hurried.
    if (hasPartial_ && partial_.name == name) return finishStripes().texture;
    return decodeNow(name);
}

// Takes the picture from the decoder (waiting for it if need be) or decodes it here.
SDL_Texture* TextureCache::decodeNow(const std::string& name) {
    const std::string file = fileFor(name, scale_);
    DecodedPicture picture;
    // Counts pictures taken from the decoder as well as those decoded here, since the drawing
    // thread may have waited for either.
    ++decodedWhenDrawn_;
    if (!decoder_ || !decoder_->take(file, picture))
        picture = PictureDecoder::decode(file, fileScale(scale_), formats_);
    return install(name, withFallback(name, std::move(picture))).texture;
}

SDL_Texture* TextureCache::get(const Picture* picture) {
    if (!picture || !picture->found) return nullptr;
    if (auto it = byPicture_.find(picture); it != byPicture_.end()) {
        if (it->second->stale && !remakesAhead()) return get(picture->name);  // remade here and now
        it->second->lastFrame = frame_;
        return it->second->texture;
    }
    SDL_Texture* texture = get(picture->name);
    // get() above has left an entry even if decoding failed, so at() finds it. The pointer
    // survives growth of the map, because unordered_map does not move its elements; trim() removes
    // it before erasing the entry.
    byPicture_.emplace(picture, &byName_.at(picture->name));
    return texture;
}

void TextureCache::prefetch(const Picture* picture) {
    if (!decoder_ || !picture || !picture->found) return;
    if (auto it = byName_.find(picture->name); it != byName_.end()) {
        // Nothing is requested, not even for a file that failed earlier; the stamp alone keeps the
        // texture through the next trim.
        it->second.lastFrame = frame_;
        return;
    }
    decoder_->request(fileFor(picture->name, scale_));
}

// The clock is read between steps, not during them, so the last step may overrun the budget. A
// budget of 0 does nothing.
int TextureCache::uploadDecoded(double budgetSeconds) {
    if (!decoder_) return 0;
    const Uint64 start = SDL_GetPerformanceCounter();
    const double ticks = budgetSeconds * double(SDL_GetPerformanceFrequency());
    int uploaded = 0;
    std::string file;
    DecodedPicture picture;
    while (double(SDL_GetPerformanceCounter() - start) < ticks) {
        if (hasPartial_) {
            // A refused stripe is tried once more by finishStripes(), which then falls back to a
            // whole upload. When all rows are sent, it only adopts the texture.
            if (!sendStripe(partial_) || partial_.rowsDone >= partial_.picture.surface->h) {
                finishStripes();
                ++uploaded;
            }
            continue;
        }
        if (!decoder_->takeAny(file, picture)) break;
        const bool doubled = file.rfind(kDoubleFolder, 0) == 0;
        if (doubled != (scale_ == 2)) {  // asked for before the set was switched
            SDL_FreeSurface(picture.surface);
            picture = {};
            continue;
        }
        // sizeof counts the closing zero, hence the - 1: three characters are cut, and
        // "2x/sky.png" becomes "sky.png".
        const std::string name = doubled ? file.substr(sizeof kDoubleFolder - 1) : file;
        if (auto it = byName_.find(name); it != byName_.end() && !it->second.stale) {
            SDL_FreeSurface(picture.surface);  // drawn (and decoded) meanwhile
        } else {
            picture = withFallback(name, std::move(picture));
            // A picture going up in stripes is not counted yet; the count rises when its last
            // stripe is done, perhaps in a later call.
            if (!beginStripes(name, picture)) {
                install(name, std::move(picture));
                ++uploaded;
            }
        }
        // By now the surface is freed or handed on, so the old pointer must not linger into the
        // next round.
        picture = {};
    }
    return uploaded;
}

void TextureCache::nextFrame() {
    // Trimming comes before the count goes up, so textures used in the frame just ended still
    // carry the current number and are spared.
    trim();
    ++frame_;
}

void TextureCache::setBudgetBytes(size_t bytes) {
    budget_ = bytes;
    trim();
}

// Destroys the least recently drawn textures and copies until the held pixels fit the budget
// again.
void TextureCache::trim() {
    // What was used in the current frame is not a candidate, so held_ may stay above the budget
    // after trimming.
    if (held_ <= budget_) return;
    byAge_.clear();
    // Failed entries hold no pixels and are left in place, which keeps their failure remembered.
    // The stored name points at the map's own key, valid until that entry is erased.
    for (const auto& [name, entry] : byName_)
        if (entry.texture && entry.lastFrame < frame_)
            byAge_.push_back({entry.lastFrame, &name, nullptr, 0, 0});
    for (const HeldCopy& c : copies_)
        if (c.lastFrame < frame_) byAge_.push_back({c.lastFrame, nullptr, c.from, c.w, c.h});
    // Among equal ages the stable sort keeps textures ahead of copies, in the order they were
    // added.
    std::stable_sort(byAge_.begin(), byAge_.end());
    for (const Aged& aged : byAge_) {
        if (held_ <= budget_) break;
        if (!aged.name) {
            // Gone already if its texture went before it.
            for (size_t i = 0; i < copies_.size(); ++i)
                if (copies_[i].from == aged.copyFrom && copies_[i].w == aged.w &&
                    copies_[i].h == aged.h) {
                    dropCopy(i);
                    break;
                }
            continue;
        }
        auto it = byName_.find(*aged.name);
        Entry* entry = &it->second;
        // Several pictures can share one entry by name, so the whole map is searched for pointers
        // to it before the entry goes.
        for (auto p = byPicture_.begin(); p != byPicture_.end();)
            p = p->second == entry ? byPicture_.erase(p) : std::next(p);
        looks_.erase(entry->texture);
        dropCopiesOf(entry->texture);
        SDL_DestroyTexture(entry->texture);
        ++dropped_;
        held_ -= entry->bytes;
        byName_.erase(it);
    }
}

// Only an exact size matches; a frame of another size needs a new copy.
SDL_Texture* TextureCache::heldCopy(const SDL_Texture* from, int w, int h) {
    for (HeldCopy& c : copies_)
        if (c.from == from && c.w == w && c.h == h) {
            c.lastFrame = frame_;
            return c.copy;
        }
    return nullptr;
}

SDL_Texture* TextureCache::holdCopy(const SDL_Texture* from, SDL_Texture* copy) {
    // Copies are dropped along with their texture, so one made from a texture not held here would
    // have nothing to end its life; it is refused.
    const bool ours = from && std::any_of(byName_.begin(), byName_.end(), [from](const auto& e) {
                          return e.second.texture == from;
                      });
    int w = 0, h = 0;
    if (!copy || !ours || SDL_QueryTexture(copy, nullptr, nullptr, &w, &h) != 0) {
        if (copy) SDL_DestroyTexture(copy);
        return nullptr;
    }
    // This limit applies even when the budget has room. At six held copies the one used longest
    // ago goes, the first in the list among equals.
    if (copies_.size() >= kMostCopies) {
        const auto oldest = std::min_element(
            copies_.begin(), copies_.end(),
            [](const HeldCopy& a, const HeldCopy& b) { return a.lastFrame < b.lastFrame; });
        dropCopy(size_t(oldest - copies_.begin()));
    }
    const size_t bytes = size_t(w) * size_t(h) * 4;
    held_ += bytes;
    copies_.push_back({from, copy, w, h, bytes, frame_});
    return copy;
}

void TextureCache::dropCopiesOf(const SDL_Texture* from) {
    // Runs from the back because dropCopy() moves later elements down; going forward would skip
    // the one after each removal.
    for (size_t i = copies_.size(); i-- > 0;)
        if (!from || copies_[i].from == from) dropCopy(i);
}

void TextureCache::dropCopy(size_t index) {
    HeldCopy& c = copies_[index];
    SDL_DestroyTexture(c.copy);
    // c refers into the vector, so its bytes are read before the erase.
    held_ -= c.bytes;
    copies_.erase(copies_.begin() + std::ptrdiff_t(index));
}

// The pointer leads into the cache's own record and holds only until the texture is remade or
// dropped.
const Uint32* TextureCache::shownRows(const SDL_Texture* texture) const {
    const Looks* looks = looksOf(texture);
    return looks && !looks->shownRows.empty() ? looks->shownRows.data() : nullptr;
}

// Null means either that nothing special was found or that the texture is not from this cache; the
// callers below treat both as an ordinary picture.
const TextureCache::Looks* TextureCache::looksOf(const SDL_Texture* texture) const {
    const auto it = looks_.find(texture);
    return it == looks_.end() ? nullptr : &it->second;
}

bool TextureCache::isOpaque(const SDL_Texture* texture) const {
    const Looks* looks = looksOf(texture);
    return looks && looks->opaque;
}

// On false, `colour` is left as it was.
bool TextureCache::uniformColour(const SDL_Texture* texture, SDL_Color& colour) const {
    const Looks* looks = looksOf(texture);
    if (!looks || !looks->uniform) return false;
    colour = looks->colour;
    return true;
}

bool TextureCache::opaqueCore(const SDL_Texture* texture, SDL_Rect& core) const {
    const Looks* looks = looksOf(texture);
    // A core without width or height counts as none, and `core` is then left untouched.
    if (!looks || looks->core.w <= 0 || looks->core.h <= 0) return false;
    core = looks->core;
    return true;
}

}  // namespace engine::sdl
