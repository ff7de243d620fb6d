// What the MrSID readers do with the parts of a file the containers hand them: parse a classical
// metadata block and place the image from it; open a generation-2 image, visit every block and code
// block its index lists, and decode the first strips of its corner and of its coarsest level. The fuzz
// targets share these so that each part is read as it will be.
#pragma once

#include "QVIOStreamInf.h"
#include "mg2/MG2ImageReader.h"

// Points the kit at GDAL's data folder ($GDAL_DATA, else the one found at build time); the geo placement
// refuses to work without it.
void useGdalData();
// The block at the stream's position into a metadata database, then the image's geo placement from it.
void readClassicalMetadata(Quovane::QVIOStreamInf &stream);
// Opens a generation-2 image on the stream, which must outlive the call, and reads it.
void readMG2Image(Quovane::QVIOStreamInf &stream);
// Opens the generation-2 file at the path as the MrSID reader does, and reads it.
void readMG2File(const char *path);
