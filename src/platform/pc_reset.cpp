/*
 * Puts memory, BIOS, files and drives back through each module's own reset.
 */
#include "platform/pc_reset.h"

#include "platform/bios.h"
#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "platform/far_memory.h"

void pc_reset() {
    far_memory_reset();
    bios_reset();
    dos_files_reset();
    dos_paths_reset();
}
