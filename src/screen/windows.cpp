#include "screen/windows.h"

FarPtr window_save_area;
uint16_t window_area_used = 0;
FarPtr window_top;

void windows_reset() {
    window_area_used = 0;
    window_top = FarPtr{};
}
