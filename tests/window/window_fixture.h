// The window back end opened in-process on an Xvfb of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/framebuffer.h"
#include "driver/wired_backend.h"
#include "platform/bios.h"
#include "window/x_session.h"

// One X server for the whole test program.
XSession& x_session();

// A look at the key buffer by a test that keeps time by the real clock: it reads the tick
// count first, as a program that waits for a time does, so that the back end wakes it at the
// next tick instead of sleeping until a key comes.
inline bool peek_key(uint16_t* word) {
    bios_ticks();
    return bios_key_peek(word);
}

struct ReadKey {
    uint16_t word;
    uint8_t flags;  // the flags byte right after the word was read, as shift_pressed sees it
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads key words as the program does (peek, then read) until count have come or
    // timeout_ms has passed.
    std::vector<ReadKey> read_keys(size_t count, int timeout_ms = 3000);
    // Types with xdotool and returns the words that came of it within a short while.
    std::vector<ReadKey> type(const std::vector<std::string>& xdotool_args, size_t expected);
    // Makes the host's Num Lock state what on says.
    void set_num_lock(bool on);

    std::unique_ptr<Framebuffer> fb_;
    std::unique_ptr<WiredBackend> backend_;
    Window window_ = 0;
};
