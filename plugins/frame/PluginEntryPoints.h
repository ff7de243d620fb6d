// The exports of every deliverable, and the two pieces each deliverable supplies in one small file of
// its own: the codec class that newFormatCodec builds and the API-version object.
#pragma once

#include "PluginExport.h"
#include "velimcore/FormatCodecApiVersionInterface.h"
#include "velimcore/ImageFormatCodec.h"
#include "win32layer.h"

// A new codec owned by the host, or null when no resource library is found (or memory runs out).
VELIM_EXPORT Velim::ImageFormatCodec *newFormatCodec();

extern "C" {
VELIM_EXPORT Velim::ImageFormatCodec *External_Codec_EntryPoint();
// Returns at once.
VELIM_EXPORT void External_Error_EntryPoint();
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
}

// Supplied by the deliverable: a new codec. A failed allocation throws std::bad_alloc, which the entry
// point answers as null with the host told of memory.
Velim::ImageFormatCodec *newDeliverableCodec();
// Supplied by the deliverable: its one static API-version object.
Velim::FormatCodecApiVersionInterface *getFormatCodecApiVersion();
