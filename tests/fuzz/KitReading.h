// What the MrSID reader does with a file's parts: parse a classical metadata block and place the image
// from it; open a generation-2 image and visit every block and code block its index lists; open a
// generation-3 container and its images; and decode the first strips of an opened image's corner and of
// its coarsest level. The fuzz targets share these so that each part is read as it will be. A reading
// given a record notes in it the status of each open and scene and the samples each scene delivered.
#pragma once

#include <cstdint>

#include "QVIOStreamInf.h"
#include "ReadRecord.h"
#include "mg3/container/MG3FileSimpleContainer.h"

// Whether a generation-3 image of this size and subblock side is one not to decode. A subblock is decoded
// whole, whatever part of it a scene asks for, and a few bytes can claim one of a billion samples, whose
// decoding is slow by right; such an image is opened but not decoded, as the codec targets read a large
// frame through a small region only.
bool decodesSlowlyByRight(uint64_t subblockSide, uint64_t width, uint64_t height);
// Points the kit at GDAL's data folder ($GDAL_DATA, else the one found at build time); the geo placement
// refuses to work without it.
void useGdalData();
// The block at the stream's position into a metadata database, then the image's geo placement from it.
void readClassicalMetadata(Quovane::QVIOStreamInf &stream);
// Opens a generation-2 image on the stream, which must outlive the call, and reads it.
void readMG2Image(Quovane::QVIOStreamInf &stream, ReadRecord *record = nullptr);
// Opens the generation-2 file at the path as the MrSID reader does, and reads it.
void readMG2File(const char *path, ReadRecord *record = nullptr);
// Opens image imageIndex of the opened container with the single-image reader and decodes from it.
void readMG3Image(Quovane::MG3FileSimpleContainer &container, uint32_t imageIndex, ReadRecord *record = nullptr);
// Opens the generation-3 file at the path on a file stream, as the MrSID reader opens one, and reads each
// of its first images: a generation-3 image through the single-image reader, an embedded generation-2
// image through its window.
void readMG3File(const char *path, ReadRecord *record = nullptr);
