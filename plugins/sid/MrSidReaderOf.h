// The kit's MrSID reader behind an image stage, for what only the reader knows of its file.
#pragma once

#include "QVIImage.h"
#include "interface/MrSIDImageReaderInterface.h"

// The kit's MrSID reader that the image is, or that a filter before it passes every read on to (as the
// fuzz harness puts one); null for any other image.
const Quovane::MrSIDImageReaderInterface *mrSidReaderOf(Quovane::QVIImage &image);
