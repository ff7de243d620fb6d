// What the MrSID readers do with the parts of a file the containers hand them: parse a classical
// metadata block and place the image from it, and build a generation-2 block index and visit every
// block and code block it lists. The fuzz targets share these so that each part is read as it will be.
#pragma once

#include "QVIOStreamInf.h"

// Points the kit at GDAL's data folder ($GDAL_DATA, else the one found at build time); the geo placement
// refuses to work without it.
void useGdalData();
// The block at the stream's position into a metadata database, then the image's geo placement from it.
void readClassicalMetadata(Quovane::QVIOStreamInf &stream);
// A generation-2 file on the stream: its index, the sizes at each level, every block with its bands and
// code blocks, and the metadata block its header points at.
void readMG2File(Quovane::QVIOStreamInf &stream);
