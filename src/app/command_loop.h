// The manager's command loop: runs until the user has confirmed leaving.
#pragma once

void run_command_loop();
