/*
 * Keeps the extension list as fixed-size texts in shared state; add_extensions cuts its input into
 * items, and has_extension serves both as the duplicate test and as the lookup for callers.
 */
#include "files/extensions.h"

#include <cstring>

#include "files/capital.h"

constinit ExtensionsState extensions_state;

namespace {

void add_item(const char* item) {
    if (has_extension(item) == 1) return;
    std::memcpy(extension_list[extension_count], item, EXTENSION_SIZE);
    ++extension_count;
}

}  // namespace

void clear_extensions() { extension_count = 0; }

void add_extensions(const char* text) {
    char item[EXTENSION_SIZE] = {};
    uint16_t length = 0;
    for (size_t i = 0;; ++i) {
        if (extension_count >= EXTENSION_SLOTS) return;
        char c = text[i];
        if (c != ';' && c != 0) {
            // Further characters are dropped, so TEXT is kept as TEX.
            if (length < 3) item[length++] = c;
            continue;
        }
        item[length] = 0;
        // Empty items count: "KOR;" adds KOR and the empty text.
        add_item(item);
        length = 0;
        if (c == 0) return;
    }
}

uint16_t has_extension(const char* text) {
    for (uint16_t k = 0; k < extension_count && k < EXTENSION_SLOTS; ++k) {
        const char* member = extension_list[k];
        size_t i = 0;
        while (member[i] && capital(member[i]) == capital(text[i])) ++i;
        // Both must end together, so KO does not match KOR.
        if (member[i] == 0 && text[i] == 0) return 1;
    }
    return 0;
}
