// Start-up and shutdown of the manager.
#pragma once

#include <cstdint>

// Obtains the 30,000-byte WindowSaveArea; 1 when it was obtained.
uint16_t allocate_window_area();
// The routine whose address the driver receives; it returns at once.
void idle_hook();
// The whole program: start-up, the command loop, shutdown. Returns the exit status.
int vekfont_main();
