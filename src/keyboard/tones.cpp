/*
 * Each function plays one fixed tone through speaker_tone, passing frequency and duration.
 */
#include "keyboard/tones.h"

#include "platform/speaker.h"

void beep() { speaker_tone(5000, 50); }
void start_tone() { speaker_tone(5000, 50); }
void stop_tone() { speaker_tone(3000, 80); }
