#include "commands/commands.h"
int compare_command(int, char**) { return 2; }
