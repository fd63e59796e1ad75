// The X server's view of a window: every change of its pixels as the DAMAGE extension reports
// it (with the server's own millisecond timestamps), its pixels read back, and key presses
// sent as real input through XTEST.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <cstdint>
#include <string>
#include <vector>

// An Xvfb of the benchmark's own; its name (":N") goes to DISPLAY.
class XServer {
public:
    explicit XServer(const std::string& screen = "2600x1700x24");
    ~XServer();
    const std::string& name() const { return name_; }

private:
    int pid_ = -1;
    std::string name_;
};

// A picture of the screen as 0/1 pixels (the headless driver's PNG).
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    bool lit(int x, int y) const { return pixels[size_t(y) * width + x] != 0; }
};
bool read_picture(const std::string& png, Picture* p);

// Cells (8 x 16 pixels) col1 ... col2, row1 ... row2, inclusive.
struct CellBox {
    int col1 = 0, row1 = 0, col2 = -1, row2 = -1;
    bool empty() const { return col2 < col1 || row2 < row1; }
};
// The cells in which two pictures differ, as one box.
CellBox differing_cells(const Picture& a, const Picture& b);
CellBox all_cells(const Picture& p);

struct DamageEvent {
    Window window;
    uint32_t time_ms;
    unsigned long serial;
};

class FrameWatch {
public:
    explicit FrameWatch(Display* d);
    Display* display() const { return d_; }

    // The server's clock now (milliseconds, the clock of event timestamps).
    uint32_t server_time();
    // Waits for a mapped window titled "vekfont" created after this watch began; 0 on timeout.
    // Every window created meanwhile is watched for damage.
    Window wait_for_window(int timeout_ms);
    // Reads the events that come within timeout_ms (and those already there).
    void collect(int timeout_ms);
    // The damage of w read so far.
    std::vector<DamageEvent> damage(Window w) const;
    void forget_damage() { damage_.clear(); }

    // Whether the window shows the picture (scaled, at offset x, y) inside box, allowing a
    // blinking cursor in up to cursor_cells cells (0: exactly the picture). serial receives
    // the request number of the read.
    bool shows(Window w, const Picture& want, const CellBox& box, int scale, uint32_t foreground,
               uint32_t background, unsigned long* serial, int cursor_cells = 2);

    // Presses and releases keys in xdotool's notation ("Down", "alt+x", "shift+space").
    void send_keys(const std::vector<std::string>& keys);
    void focus(Window w);

private:
    Display* d_;
    int damage_event_ = 0, damage_error_ = 0;
    Window clock_ = 0;
    Atom clock_atom_ = 0;
    std::vector<Window> watched_;
    std::vector<DamageEvent> damage_;
    std::vector<Window> created_;

    bool next_event(XEvent* e, int timeout_ms);
    void handle(const XEvent& e);
};

// Groups damage into frames: events less than 2 ms apart belong to one present.
struct Frame {
    uint32_t first_ms, last_ms;
    unsigned long last_serial;
};
std::vector<Frame> frames_of(const std::vector<DamageEvent>& damage);
