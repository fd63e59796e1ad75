// fontgen's commands for the user's own fonts:
//   fontgen import SOURCE -o FILE.KOR|.ENG|.LIN|.GRF [--form F] [reading options] [--replace]
//   fontgen export FONT -o FILE.bdf|.hex|.psf [--no-pieces] [--replace]
//   fontgen sheet FONT -o FILE.png [--ks | --text TEXT [--plain [--per-line N] [--unscaled]] | --page N] [--zoom N]
//   fontgen compare A B -o FILE.png [--ks | --text TEXT | --page N] [--differences] [--zoom N]
//   fontgen library VEKFONT.LIB -o FILE.png [--zoom N]
// Each takes argv from its own name on and returns the exit status: 0 done, 1 a fault of a
// file (the message says which and what), 2 a command line it cannot follow.
#pragma once

// Runs the command argv[0] names, printing what went wrong; -1 when it names none.
int run_fontgen_command(int argc, char** argv);

int import_command(int argc, char** argv);
int export_command(int argc, char** argv);
int sheet_command(int argc, char** argv);
int compare_command(int argc, char** argv);
int library_command(int argc, char** argv);

// Usage lines of all of them, for fontgen's own usage.
const char* fontgen_commands_usage();
