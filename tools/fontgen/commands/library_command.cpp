#include "commands/commands.h"
int library_command(int, char**) { return 2; }
