#include "driver/framebuffer.h"

Framebuffer::Framebuffer(uint16_t columns, uint16_t rows)
    : columns_(columns), rows_(rows), bits_(size_t(columns) * rows * 16, 0) {}
