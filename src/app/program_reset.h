// The program's own state back to its power-on values: the state struct of every module. The
// program calls it as it starts, so that a run starts alike however many ran before it in the
// process; tests call it between cases. The PC below has its own reset (platform/pc_reset.h).
#pragma once

void program_reset();
