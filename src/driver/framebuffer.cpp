/*
 * Starts the screen blank with every row wholly changed.
 */
#include "driver/framebuffer.h"

#include <algorithm>

namespace {
// Span::empty() tests first > last; {0, 0} would mean column 0 changed.
constexpr Framebuffer::Span NO_CHANGE{1, 0};
}

Framebuffer::Framebuffer(uint16_t columns, uint16_t rows)
    : columns_(columns), rows_(rows), bits_(size_t(columns) * rows * 16, 0), changed_(rows, Span{0, uint16_t(columns - 1)}) {}

void Framebuffer::touch() { touch(0, 0, columns_ - 1, rows_ - 1); }

void Framebuffer::clear_changes() { std::fill(changed_.begin(), changed_.end(), NO_CHANGE); }
