// The system's three speaker tones; each returns when its tone has ended.
#pragma once

void beep();        // 5000 Hz, 50 ms: a refused key or an error
void start_tone();  // 5000 Hz, 50 ms: a macro recording starts
void stop_tone();   // 3000 Hz, 80 ms: a macro recording ends
