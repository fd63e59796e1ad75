// The libraries SDL loads for a window and for sound (the X extensions, D-Bus, the GL and
// audio drivers) keep some memory of their own until the process ends, some of it in
// libraries already unloaded by then. In a sanitizer build the leak checker looks away while
// SDL sets them up or takes them down; elsewhere this does nothing.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

struct SystemLibraryAllocations {
#if defined(__SANITIZE_ADDRESS__)
    SystemLibraryAllocations() { __lsan_disable(); }
    ~SystemLibraryAllocations() { __lsan_enable(); }
    SystemLibraryAllocations(const SystemLibraryAllocations&) = delete;
    SystemLibraryAllocations& operator=(const SystemLibraryAllocations&) = delete;
#else
    SystemLibraryAllocations() {}
    ~SystemLibraryAllocations() {}
#endif
};
