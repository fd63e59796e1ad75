#include "commands/commands.h"
int sheet_command(int, char**) { return 2; }
