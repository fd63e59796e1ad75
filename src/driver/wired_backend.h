// A back end as the driver core holds it: opened on the framebuffer and the fonts, and wired
// to the substitute PC while it is open. The BIOS asks it for keys when its buffer is empty
// and the PC speaker sounds through it; closing takes both hooks away first, then gives the
// display back.
#pragma once

#include <memory>

#include "driver/backend.h"
#include "platform/bios.h"
#include "platform/speaker.h"

class WiredBackend final : private BiosInputSource, private SpeakerSink {
public:
    explicit WiredBackend(std::unique_ptr<DriverBackend> backend) : backend_(std::move(backend)) {}
    // Closes it; the back end then goes with it.
    ~WiredBackend() override;
    WiredBackend(const WiredBackend&) = delete;
    WiredBackend& operator=(const WiredBackend&) = delete;

    // drv_init_screen: the back end takes the display, then the hooks lead to it.
    void open(const BackendScreen& screen);
    // drv_restore_screen; nothing when it is not open.
    void close();
    bool is_open() const { return open_; }
    DriverBackend& backend() { return *backend_; }

private:
    void wait_for_input() override;
    void deliver_pending() override;
    void play_tone(uint16_t frequency_hz, uint16_t duration_ms) override;

    std::unique_ptr<DriverBackend> backend_;
    bool open_ = false;
};
