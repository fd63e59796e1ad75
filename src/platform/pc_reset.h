// The substitute PC back to power-on: conventional memory cleared (with the default size), the
// BIOS buffer and flags, no DOS file open, the drives mounted afresh from the working
// directory. Tests and tools call it between runs; a process starts in this state, and the
// program never calls it (the memory size a run was started with would be lost).
#pragma once

void pc_reset();
