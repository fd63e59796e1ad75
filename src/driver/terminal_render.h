// Draws the driver's screen in a terminal: as text (each cell as the character it shows, in
// reverse video, underlined or shaded as the pixels say), or pixel-exact as sixel or kitty
// graphics in the driver's colours. After the first frame only what changed is sent: the
// changed cells in text mode, the changed stretch of each sixel line, the changed bands of
// rows as edits of the kitty image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/cell_reader.h"
#include "driver/draw_record.h"
#include "driver/framebuffer.h"
#include "driver/image_format.h"

class TerminalTextRenderer {
public:
    // The bytes that bring the terminal from the last frame to this one. With the draw record
    // that the reader names cells by, rows whose pixels and record are unchanged are skipped.
    std::string render(const Framebuffer& fb, CellReader& reader, const DrawRecord* record = nullptr);
    // Forget what the terminal shows (after it was cleared).
    void invalidate() {
        shown_.clear();
        shown_pixels_.clear();
    }
    // Read every row again at the next render (the reader has learnt more), sending only
    // the cells that now read differently.
    void reread() { reread_ = true; }
    // How many columns the terminal gives East Asian ambiguous characters (1 or 2). With 2,
    // line pieces of one cell are drawn as + - | = so that every column stays in its place.
    void set_ambiguous_columns(int columns);
    int ambiguous_columns() const { return ambiguous_; }

private:
    int ambiguous_ = 1;
    bool reread_ = false;
    std::vector<std::vector<CellText>> shown_;
    std::vector<uint8_t> shown_pixels_;
    std::vector<uint64_t> shown_generation_;
};

// What one character cell puts on the terminal for a character of one cell, where the
// terminal would give it two columns: a narrow look-alike.
std::string narrow_stand_in(const std::string& utf8);

// A copy of the screen's pixels, row by row (what a graphics frame showed).
std::vector<uint8_t> screen_pixels(const Framebuffer& fb);

// The whole screen as one sixel image. The terminal is in sixel display mode, so the picture's
// origin is the screen's top-left corner and it never scrolls the terminal.
std::string sixel_frame(const Framebuffer& fb, const drvimg::Settings& settings);
// Only what differs from the pixels shown before (screen_pixels of the last frame): each
// sixel line that changed, from its first to its last changed column, over the picture as it
// is ("" when nothing changed).
std::string sixel_update(const Framebuffer& fb, const std::vector<uint8_t>& before, const drvimg::Settings& settings);

// For terminals that paint the whole box of a sixel image, drawn pixels or not: each band of
// changed rows as an image of its own, all pixels painted, placed at the text cell where it
// begins (the terminal in scrolling mode, where an image goes to the cursor). False when a
// band would reach the terminal's last row, where such an image scrolls the terminal, or the
// cell size is unknown: then a whole frame is due.
bool sixel_patches(const Framebuffer& fb, const std::vector<uint8_t>& before, const drvimg::Settings& settings,
                   int cell_width, int cell_height, int terminal_rows, std::string* out);

// The whole screen through the kitty graphics protocol (a two-colour PNG) at the top-left cell,
// as image 1; the cursor does not move, so the terminal never scrolls.
std::string kitty_frame(const Framebuffer& fb, const drvimg::Settings& settings);
// The bands of rows that differ from before, each as an edit of image 1's picture.
std::string kitty_update(const Framebuffer& fb, const std::vector<uint8_t>& before, const drvimg::Settings& settings);
// Takes image 1 off the screen and out of the terminal's memory.
std::string kitty_delete();

// A two-colour PNG of the rectangle of pixels x = 8 * first_byte ..., y = y1 ... y2 (the
// driver's background for 0, foreground for 1).
bool encode_two_colour_png(const Framebuffer& fb, int first_byte, int last_byte, int y1, int y2,
                           const drvimg::Settings& settings, std::string* out);
