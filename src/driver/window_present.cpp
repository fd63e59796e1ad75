/*
 * Draws the one-bit-per-pixel framebuffer into an SDL window in one of two ways, chosen once by
 * make_window_presenter. Both turn the changed text cells into rectangles with changed_rects and
 * expand their bytes to 32-bit pixels with draw_cells and a 256-entry table. The surface way
 * scales while drawing and sends just those rectangles to the window. The renderer way keeps an
 * unscaled copy, uploads the changed parts to a texture and lets SDL scale the whole picture. Each
 * present call clears the framebuffer's change marks, so a framebuffer should feed a single
 * presenter.
 */
#include "driver/window_present.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/system_allocations.h"

namespace {

// Where the picture lies in a window of w x h pixels.
struct Placement {
    int scale = 1, x = 0, y = 0;
};

// Integer division picks the scale: a 640 x 400 picture in a 1500 x 900 window gets min(2, 2) = 2,
// with x = (1500 - 1280) / 2 = 110 and y = (900 - 800) / 2 = 50. In a window smaller than the
// picture the scale stays 1 and the offsets can be negative.
Placement place(const Framebuffer& fb, int w, int h) {
    Placement p;
    p.scale = std::max(1, std::min(w / fb.width(), h / fb.height()));
    p.x = (w - fb.width() * p.scale) / 2;
    p.y = (h - fb.height() * p.scale) / 2;
    return p;
}

// A run of text rows whose changed columns are the same: one rectangle to send.
struct CellRect {
    // Both ends are included. A column is 8 pixels wide and a row 16 pixels tall before scaling.
    int col1, row1, col2, row2;
};

// Rows join a rectangle only if they follow it directly and have the same span: rows 3, 4 and 5
// with columns 10 to 12 changed become {10, 3, 12, 5}. An unchanged row in between starts a new
// one.
std::vector<CellRect> changed_rects(const Framebuffer& fb, bool whole) {
    std::vector<CellRect> out;
    if (whole) {
        out.push_back({0, 0, fb.columns() - 1, fb.rows() - 1});
        return out;
    }
    for (int row = 0; row < fb.rows(); ++row) {
        Framebuffer::Span s = fb.changed_columns(row);
        if (s.empty()) continue;
        if (!out.empty() && out.back().row2 == row - 1 && out.back().col1 == s.first && out.back().col2 == s.last)
            out.back().row2 = row;
        else
            out.push_back({s.first, row, s.last, row});
    }
    return out;
}

// Writes the cells of r, scaled, as 32-bit pixels into pixels (pitch bytes a row), with the
// picture's top-left corner at p.
void draw_cells(const Framebuffer& fb, const CellRect& r, const Placement& p, const uint32_t byte_pixels[256][8],
                uint8_t* pixels, int pitch) {
    // Nothing is clipped here: the caller must pass cells that lie wholly inside the target.
    const int s = p.scale;
    const size_t row_pixels = size_t(r.col2 - r.col1 + 1) * 8 * size_t(s);
    for (int y = r.row1 * 16; y < (r.row2 + 1) * 16; ++y) {
        const uint8_t* in = fb.pixel_row(y) + r.col1;
        uint8_t* first = pixels + size_t(p.y + y * s) * size_t(pitch) + size_t(p.x + r.col1 * 8 * s) * 4;
        uint32_t* out = reinterpret_cast<uint32_t*>(first);
        for (int b = r.col1; b <= r.col2; ++b) {
            const uint32_t* eight = byte_pixels[*in++];
            if (s == 1) {
                std::memcpy(out, eight, 8 * sizeof(uint32_t));
                out += 8;
            } else {
                for (int bit = 0; bit < 8; ++bit)
                    for (int k = 0; k < s; ++k) *out++ = eight[bit];
            }
        }
        // The first target line is complete by now, so the other s - 1 lines of this pixel row are
        // plain copies of it.
        for (int k = 1; k < s; ++k) std::memcpy(first + size_t(k) * size_t(pitch), first, row_pixels * 4);
    }
}

SDL_Rect window_rect(const CellRect& r, const Placement& p) {
    return SDL_Rect{p.x + r.col1 * 8 * p.scale, p.y + r.row1 * 16 * p.scale, (r.col2 - r.col1 + 1) * 8 * p.scale,
                    (r.row2 - r.row1 + 1) * 16 * p.scale};
}

class SurfacePresenter final : public WindowPresenter {
public:
    SurfacePresenter(SDL_Window* window, const drvimg::Settings& settings) : window_(window), settings_(settings) {}

    void present(Framebuffer& fb, bool whole) override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);  // made anew by SDL after a resize
        if (!surface) return;
        // Size and format are compared besides the pointer, since a new surface may be allocated
        // at the old address.
        if (surface != surface_ || surface->w != w_ || surface->h != h_ ||
            surface->format->format != format_) {
            surface_ = surface;
            w_ = surface->w;
            h_ = surface->h;
            format_ = surface->format->format;
            // Surfaces with 4 bytes a pixel are drawn into directly. Others get a 32-bit staging
            // surface, and SDL converts the pixels when it is blitted.
            direct_ = surface->format->BytesPerPixel == 4;
            staging_.reset();
            if (!direct_) {
                staging_.reset(SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_ARGB8888));
                if (!staging_) return;
            }
            SDL_PixelFormat* f = direct_ ? surface->format : staging_->format;
            uint32_t on = SDL_MapRGB(f, settings_.foreground.r, settings_.foreground.g, settings_.foreground.b);
            uint32_t off = SDL_MapRGB(f, settings_.background.r, settings_.background.g, settings_.background.b);
            black_ = SDL_MapRGB(f, 0, 0, 0);
            // Bit 7 is the leftmost pixel: 0x81 gives one pixel on, six off, one on.
            for (unsigned v = 0; v < 256; ++v)
                for (unsigned bit = 0; bit < 8; ++bit) byte_pixels_[v][bit] = (v >> (7 - bit)) & 1 ? on : off;
            // A new surface holds none of the earlier picture, so changed cells alone would not be
            // enough.
            whole = true;
        }
        if (w_ < fb.width() || h_ < fb.height()) {
            // Smaller than the picture (a window manager may do that): show its top-left part.
            whole = true;
        }
        // Taking the larger of the two sizes keeps the offsets from going negative, which
        // draw_cells could not handle.
        Placement p = place(fb, std::max(w_, fb.width()), std::max(h_, fb.height()));
        if (w_ < fb.width() || h_ < fb.height()) p.x = p.y = 0;
        std::vector<CellRect> cells = changed_rects(fb, whole);
        fb.clear_changes();
        if (cells.empty()) return;

        SDL_Surface* target = direct_ ? surface : staging_.get();
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
        if (whole) SDL_FillRect(target, nullptr, black_);
        std::vector<SDL_Rect> rects;
        for (const CellRect& r : cells) {
            CellRect visible = r;
            // Cells outside a too small surface are left out.
            visible.col2 = std::min(r.col2, (w_ - p.x) / (8 * p.scale) - 1);
            // Whole cells only: 390 lines at scale 1 give 390 / 16 - 1 = 23 as the last row, and
            // the 6 lines left over stay black.
            visible.row2 = std::min(r.row2, (h_ - p.y) / (16 * p.scale) - 1);
            // A surface narrower or lower than one cell gives -1 as the last index and ends up
            // here.
            if (visible.col2 < visible.col1 || visible.row2 < visible.row1) continue;
            draw_cells(fb, visible, p, byte_pixels_, static_cast<uint8_t*>(target->pixels), target->pitch);
            rects.push_back(window_rect(visible, p));
        }
        // SDL refuses to blit a locked surface, so the unlocking has to come before the copy
        // below.
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        if (!direct_) {
            if (whole) {
                SDL_BlitSurface(staging_.get(), nullptr, surface, nullptr);
            } else {
                for (SDL_Rect r : rects) {
                    // SDL writes the clipped rectangle back into its destination argument; the
                    // copy keeps the source rectangle apart from that.
                    SDL_Rect to = r;
                    SDL_BlitSurface(staging_.get(), &r, surface, &to);
                }
            }
        }
        if (whole)
            SDL_UpdateWindowSurface(window_);
        else if (!rects.empty())
            SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
    }

    const char* kind() const override { return "surface"; }

private:
    struct FreeSurface {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    SDL_Window* window_;
    drvimg::Settings settings_;
    // Belongs to the window and is not freed here; it is kept for noticing a replacement.
    SDL_Surface* surface_ = nullptr;
    int w_ = 0, h_ = 0;
    uint32_t format_ = 0;
    bool direct_ = true;
    // Empty while direct_ is true; otherwise the same size as the window's surface, so both use
    // the same coordinates.
    std::unique_ptr<SDL_Surface, FreeSurface> staging_;
    uint32_t byte_pixels_[256][8] = {};
    uint32_t black_ = 0;
};

// The whole frame through an SDL renderer: a texture of the picture's size, scaled when drawn.
class RendererPresenter final : public WindowPresenter {
public:
    // Takes ownership of the renderer and the texture. shape fixes the size of pixels_, so later
    // framebuffers must have the same size as this one.
    RendererPresenter(SDL_Renderer* renderer, SDL_Texture* texture, const Framebuffer& shape,
                      const drvimg::Settings& settings)
        : renderer_(renderer), texture_(texture), pixels_(size_t(shape.width()) * shape.height()) {
        // The channel order matches the texture's ARGB8888 format, with alpha fully opaque.
        uint32_t on = 0xFF000000u | uint32_t(settings.foreground.r) << 16 | uint32_t(settings.foreground.g) << 8 |
                      settings.foreground.b;
        uint32_t off = 0xFF000000u | uint32_t(settings.background.r) << 16 | uint32_t(settings.background.g) << 8 |
                       settings.background.b;
        for (unsigned v = 0; v < 256; ++v)
            for (unsigned bit = 0; bit < 8; ++bit) byte_pixels_[v][bit] = (v >> (7 - bit)) & 1 ? on : off;
    }
    ~RendererPresenter() override {
        // Destroying a renderer also frees its textures, so the texture has to go first.
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }

    void present(Framebuffer& fb, bool whole) override {
        // The GL libraries behind a renderer set up memory of their own at the first frames.
        SystemLibraryAllocations ignored;
        std::vector<CellRect> cells = changed_rects(fb, whole);
        fb.clear_changes();
        Placement unscaled;
        for (const CellRect& r : cells) {
            draw_cells(fb, r, unscaled, byte_pixels_, reinterpret_cast<uint8_t*>(pixels_.data()), fb.width() * 4);
            SDL_Rect rect = window_rect(r, unscaled);
            // The source pointer is the rectangle's first pixel in pixels_: column 2 of row 1 in a
            // picture 640 wide starts at 16 * 640 + 16 = 10256.
            SDL_UpdateTexture(texture_, &rect, &pixels_[size_t(rect.y) * fb.width() + rect.x], fb.width() * 4);
        }
        if (cells.empty() && !whole) return;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        // The size is asked for at each drawn frame, so a resize needs no new texture. A window
        // 600 wide with a picture 640 wide gives x = -20, which crops both sides evenly.
        Placement p = place(fb, w, h);
        SDL_Rect dst{p.x, p.y, fb.width() * p.scale, fb.height() * p.scale};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        // SDL does not keep the back buffer's contents after a present, so border and picture are
        // drawn anew.
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
        SDL_RenderPresent(renderer_);
    }

    const char* kind() const override { return "renderer"; }

private:
    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    std::vector<uint32_t> pixels_;
    uint32_t byte_pixels_[256][8] = {};
};

}  // namespace

std::unique_ptr<WindowPresenter> make_window_presenter(SDL_Window* window, const drvimg::Settings& settings,
                                                       const Framebuffer& fb, bool renderer_only) {
    if (!renderer_only && SDL_GetWindowSurface(window)) return std::make_unique<SurfacePresenter>(window, settings);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) return nullptr;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, fb.width(), fb.height());
    if (!texture) {
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    return std::make_unique<RendererPresenter>(renderer, texture, fb, settings);
}
