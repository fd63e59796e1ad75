// Draws the driver's screen in a terminal: as text (each cell as the character it shows, in
// reverse video, underlined or shaded as the pixels say), or pixel-exact as sixel graphics.
// Only what changed since the last frame is sent.
#pragma once

#include <string>
#include <vector>

#include "driver/cell_reader.h"
#include "driver/framebuffer.h"
#include "driver/image_format.h"

class TerminalTextRenderer {
public:
    // The bytes that bring the terminal from the last frame to this one.
    std::string render(const Framebuffer& fb, CellReader& reader);
    // Forget what the terminal shows (after it was cleared).
    void invalidate() { shown_.clear(); }

private:
    std::vector<std::vector<CellText>> shown_;
};

// The whole screen as one sixel image at the top-left corner.
std::string sixel_frame(const Framebuffer& fb, const drvimg::Settings& settings);
// The whole screen through the kitty graphics protocol (a PNG, sent in chunks).
std::string kitty_frame(const Framebuffer& fb);
