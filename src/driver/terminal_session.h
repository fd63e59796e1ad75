// The terminal as the back end found it, and the way back. Before the back end changes
// anything (raw input, the alternate screen, a mode), the terminal's settings are saved and
// every signal that ends the process is caught, so that from the first byte on the terminal
// is put back whatever happens: a normal end, a hang-up, SIGTERM, a crash, a file-size limit.
// A stop (SIGTSTP) gives the terminal back and takes it again on continuing; a size change
// and a continue are passed on to the back end through a descriptor it can wait on.
#pragma once

#include <cstddef>
#include <string>

namespace terminal_session {

// Saves stdin's terminal settings (if it is a terminal) and installs the signal handlers.
void begin();
// Raw input: every key to the program (Ctrl-C, Ctrl-S, Ctrl-Z are its commands), no echo.
void enter_raw();
// What redoes the back end's modes after a stop (enter) and what undoes them (leave). Set
// before the bytes that need undoing are sent.
void set_sequences(const std::string& enter, const std::string& leave);
// Puts the terminal back: the leave sequence, then the saved settings (input typed ahead and
// replies still arriving are dropped). Async-signal-safe; does nothing the second time.
void restore();
// restore(), and the signal handlers the process had before.
void end();
bool active();

// Readable when a signal left news for the back end; drain() empties it.
int wake_fd();
void drain_wake();
// News since the last call: the size changed; the process continued after a stop.
bool take_resized();
bool take_continued();

// Writes everything to stdout (waiting where it must); false when the terminal is gone.
bool write_all(const char* bytes, size_t n);
inline bool write_all(const std::string& s) { return write_all(s.data(), s.size()); }

}  // namespace terminal_session
