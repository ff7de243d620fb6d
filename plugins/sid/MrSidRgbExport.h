// The export of 16-bit RGB samples into the host's 4-byte RGB pixels, which hold one byte per band:
// each band's byte takes the high byte of its sample.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QVIRasterBuffer.h"

// Writes the buffer's window (three bands of 2-byte samples) row by row, `rowBytes` apart from
// `destination`: band b of column c at byte 4 x c + b of its row. The fourth byte is left as it is.
void exportRgbHighBytes(const Quovane::QVIRasterBuffer &buffer, uint8_t *destination, size_t rowBytes);
