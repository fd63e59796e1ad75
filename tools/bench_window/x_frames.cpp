/*
 * Runs an Xvfb and follows a window on its screen through damage events, pixel reads and faked key
 * presses. A FrameWatch has to exist before the program under test creates its window, because
 * handle() asks for damage reports when it reads the window's CreateNotify. wait_for_window and
 * collect both feed events through handle() into damage_, which damage() filters by window and
 * frames_of groups into frames. The serial that shows() hands out counts requests on the same
 * connection as the serials in the damage, so the two can be compared.
 */
#include "x_frames.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "bench_common/xvfb.h"
#include "driver/png_image.h"

XServer::XServer(const std::string& screen) {
    name_ = start_xvfb(screen, &pid_);
    if (name_.empty()) throw std::runtime_error("Xvfb could not be started (scripts/install-deps.sh installs it)");
}

XServer::~XServer() {
    // kill with a pid of -1 would signal every process it may reach, so the initial value must not
    // get there. The waitpid leaves no zombie.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

bool read_picture(const std::string& png, Picture* p) { return read_png_pixels(png, &p->width, &p->height, &p->pixels); }

CellBox differing_cells(const Picture& a, const Picture& b) {
    // The box starts inside out, so equal pictures leave col2 below col1 and empty() holds. A
    // single differing pixel at x 17, y 40 gives column 2, row 2. The loops run over a's size, so
    // b must have the same width and at least the same height.
    CellBox box{1 << 20, 1 << 20, -1, -1};
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.lit(x, y) != b.lit(x, y)) {
                box.col1 = std::min(box.col1, x / 8);
                box.col2 = std::max(box.col2, x / 8);
                box.row1 = std::min(box.row1, y / 16);
                box.row2 = std::max(box.row2, y / 16);
            }
    return box;
}

CellBox all_cells(const Picture& p) { return CellBox{0, 0, p.width / 8 - 1, p.height / 16 - 1}; }

namespace {

int ignore_errors(Display*, XErrorEvent*) { return 0; }

}  // namespace

FrameWatch::FrameWatch(Display* d) : d_(d) {
    // Xlib's default handler ends the program on a protocol error. A window can vanish between its
    // event and our next request for it, so errors are dropped here, for the whole process, and
    // callers look at return values instead.
    XSetErrorHandler(ignore_errors);
    if (!XDamageQueryExtension(d_, &damage_event_, &damage_error_))
        throw std::runtime_error("the X server has no DAMAGE extension");
    int major, minor, ev, err;
    if (!XTestQueryExtension(d_, &ev, &err, &major, &minor)) throw std::runtime_error("the X server has no XTEST");
    Window root = DefaultRootWindow(d_);
    XSelectInput(d_, root, SubstructureNotifyMask);
    clock_ = XCreateSimpleWindow(d_, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d_, clock_, PropertyChangeMask);
    clock_atom_ = XInternAtom(d_, "VEK_BENCH_CLOCK", False);
    // The round trip makes sure the server has the event selections before the constructor
    // returns; a window created after that cannot be missed.
    XSync(d_, False);
}

uint32_t FrameWatch::server_time() {
    // Replacing a property sends PropertyNotify with the server's time even when the data is
    // empty. XWindowEvent below takes only events of clock_, so damage read meanwhile stays queued
    // for next_event.
    XChangeProperty(d_, clock_, clock_atom_, XA_INTEGER, 32, PropModeReplace, nullptr, 0);
    XFlush(d_);
    for (;;) {
        XEvent e;
        XWindowEvent(d_, clock_, PropertyChangeMask, &e);
        if (e.xproperty.atom == clock_atom_) return uint32_t(e.xproperty.time);
    }
}

bool FrameWatch::next_event(XEvent* e, int timeout_ms) {
    // Xlib may already have read events into its own queue, where poll on the socket would not see
    // them, so the queue is asked first.
    if (XPending(d_)) {
        XNextEvent(d_, e);
        return true;
    }
    pollfd p{ConnectionNumber(d_), POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    // Readable bytes need not make a whole event, and XNextEvent would block without one. The
    // result can therefore be false before the timeout is over.
    if (!XPending(d_)) return false;
    XNextEvent(d_, e);
    return true;
}

void FrameWatch::handle(const XEvent& e) {
    if (e.type == CreateNotify && e.xcreatewindow.parent == DefaultRootWindow(d_)) {
        Window created = e.xcreatewindow.window;
        // At the raw level each damaged rectangle is reported without the damage having to be
        // subtracted first.
        XDamageCreate(d_, created, XDamageReportRawRectangles);
        created_.push_back(created);
        return;
    }
    if (e.type == damage_event_ + XDamageNotify) {
        const auto& n = reinterpret_cast<const XDamageNotifyEvent&>(e);
        damage_.push_back(DamageEvent{n.drawable, uint32_t(n.timestamp), n.serial});
    }
}

Window FrameWatch::wait_for_window(int timeout_ms) {
    // Windows and damage read before this call are forgotten; creations still in the queue count.
    created_.clear();
    damage_.clear();
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // A program may map a window and replace it at once (SDL's GL renderer makes its own):
    // the newest mapped one counts, once no newer one has come for a while.
    Window found = 0;
    auto found_at = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
        XEvent e;
        if (next_event(&e, 5)) handle(e);
        // Goes from the newest window back and stops at the first that is titled and viewable. The
        // whole list is tried again each round, since title and mapping come after creation. A
        // newer match restarts the 500 ms of quiet; when the timeout comes first, the match so far
        // is returned.
        for (auto w = created_.rbegin(); w != created_.rend(); ++w) {
            char* name = nullptr;
            XWindowAttributes a;
            bool ours = XFetchName(d_, *w, &name) && name && std::strcmp(name, "vekfont") == 0;
            if (name) XFree(name);
            if (ours && XGetWindowAttributes(d_, *w, &a) && a.map_state == IsViewable) {
                if (*w != found) found = *w, found_at = std::chrono::steady_clock::now();
                break;
            }
        }
        if (found && std::chrono::steady_clock::now() - found_at > std::chrono::milliseconds(500)) return found;
    }
    return found;
}

void FrameWatch::collect(int timeout_ms) {
    XEvent e;
    // Only the first event is waited for; after it, just what is already pending gets read.
    if (!next_event(&e, timeout_ms)) return;
    handle(e);
    while (XPending(d_)) {
        XNextEvent(d_, &e);
        handle(e);
    }
}

std::vector<DamageEvent> FrameWatch::damage(Window w) const {
    std::vector<DamageEvent> out;
    for (const DamageEvent& d : damage_)
        if (d.window == w) out.push_back(d);
    return out;
}

bool FrameWatch::shows(Window w, const Picture& want, const CellBox& box, int scale, uint32_t foreground,
                       uint32_t background, unsigned long* serial, int cursor_cells_allowed) {
    // Only the box is read, and x, y is its corner in the window: column 3, row 1 at scale 2 gives
    // 48, 32.
    int x = box.col1 * 8 * scale, y = box.row1 * 16 * scale;
    int cw = (box.col2 - box.col1 + 1) * 8 * scale, ch = (box.row2 - box.row1 + 1) * 16 * scale;
    *serial = NextRequest(d_);
    XImage* img = XGetImage(d_, w, x, y, unsigned(cw), unsigned(ch), AllPlanes, ZPixmap);
    if (!img) return false;
    int cursor_cells = 0;
    bool same = true;
    for (int row = box.row1; row <= box.row2 && same; ++row)
        for (int col = box.col1; col <= box.col2 && same; ++col) {
            uint8_t flip[16];
            bool differs = false;
            for (int r = 0; r < 16 && same; ++r) {
                uint8_t bits = 0;
                for (int b = 0; b < 8; ++b) {
                    int fx = col * 8 + b, fy = row * 16 + r;
                    // Samples the top left pixel of each scale x scale block, relative to the box.
                    // The mask keeps the 24 colour bits; a pixel in neither colour fails the whole
                    // comparison.
                    uint32_t px = uint32_t(XGetPixel(img, fx * scale - x, fy * scale - y)) & 0xFFFFFF;
                    if (px != foreground && px != background) same = false;
                    bool lit = px == foreground;
                    if (lit != want.lit(fx, fy)) bits |= uint8_t(0x80 >> b);
                }
                flip[r] = bits;
                differs = differs || bits;
            }
            if (!same || !differs) continue;
            // A cursor mark: the whole cell, or its two bottom pixel rows, inverted.
            bool block = std::all_of(flip, flip + 16, [](uint8_t v) { return v == 0xFF; });
            bool underline = std::all_of(flip, flip + 14, [](uint8_t v) { return v == 0; }) && flip[14] == 0xFF &&
                             flip[15] == 0xFF;
            // The count goes up only for cells that look like a cursor. One beyond the allowance
            // falls through and fails like any other difference.
            if ((block || underline) && ++cursor_cells <= cursor_cells_allowed) continue;
            same = false;
        }
    XDestroyImage(img);
    return same;
}

void FrameWatch::focus(Window w) {
    XSetInputFocus(d_, w, RevertToPointerRoot, CurrentTime);
    // Faked keys go to the window with the focus, so the server must have handled the change
    // before keys are sent.
    XSync(d_, False);
}

void FrameWatch::send_keys(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
        std::vector<KeyCode> held;
        std::string rest = k;
        for (;;) {
            size_t plus = rest.find('+');
            if (plus == std::string::npos || plus == 0) break;
            std::string mod = rest.substr(0, plus);
            rest = rest.substr(plus + 1);
            const char* sym = mod == "shift" ? "Shift_L" : mod == "ctrl" ? "Control_L" : "Alt_L";
            held.push_back(XKeysymToKeycode(d_, XStringToKeysym(sym)));
        }
        KeyCode code = XKeysymToKeycode(d_, XStringToKeysym(rest.c_str()));
        // Checked before anything of this key is pressed, so the exception leaves no modifier held
        // down.
        if (!code) throw std::runtime_error("no key code for " + k);
        for (KeyCode m : held) XTestFakeKeyEvent(d_, m, True, CurrentTime);
        XTestFakeKeyEvent(d_, code, True, CurrentTime);
        XTestFakeKeyEvent(d_, code, False, CurrentTime);
        for (auto m = held.rbegin(); m != held.rend(); ++m) XTestFakeKeyEvent(d_, *m, False, CurrentTime);
    }
    XFlush(d_);
}

std::vector<Frame> frames_of(const std::vector<DamageEvent>& damage) {
    std::vector<Frame> out;
    for (const DamageEvent& d : damage) {
        // The gap is measured from the frame's last event, not its first: times 10, 11, 12 make
        // one frame, and 14 starts the next. The unsigned difference also holds when the server's
        // clock wraps.
        if (!out.empty() && d.time_ms - out.back().last_ms < 2) {
            out.back().last_ms = d.time_ms;
            out.back().last_serial = d.serial;
            continue;
        }
        out.push_back(Frame{d.time_ms, d.time_ms, d.serial});
    }
    return out;
}
