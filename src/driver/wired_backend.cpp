#include "driver/wired_backend.h"

WiredBackend::~WiredBackend() { close(); }

void WiredBackend::open(const BackendScreen& screen) {
    if (open_) return;
    // A back end that cannot open ends the process from here (driver_exit), unwired.
    backend_->open(screen);
    open_ = true;
    bios_set_input_source(this);
    speaker_set_sink(this);
}

void WiredBackend::close() {
    if (!open_) return;
    open_ = false;
    // A source a test put in front of ours stays.
    if (bios_input_source() == this) bios_set_input_source(nullptr);
    speaker_set_sink(nullptr);
    backend_->close();
}

void WiredBackend::wait_for_input() { backend_->wait_for_input(); }
void WiredBackend::deliver_pending() { backend_->deliver_pending(); }

void WiredBackend::play_tone(uint16_t frequency_hz, uint16_t duration_ms) {
    backend_->play_tone(frequency_hz, duration_ms);
}
