// The one way the adapter opens a MrSID file: as the kit image stage that its frames and row iterators
// read. Every program that links the adapter defines it once: sidcodec over the kit's MrSID reader,
// the tests over synthetic stages of known pixels.
#pragma once

#include "QVFilePath.h"
#include "QVIImageStage.h"
#include "QVIRef.h"

// QV_STATUS_SUCCESS with `stage` holding the opened image's one reference; any other status leaves
// `stage` empty (a reader that failed to open is already released).
Quovane::QVStatusCode openMrSidStage(const Quovane::QVFilePath &path, Quovane::QVIRef<Quovane::QVIImageStage> &stage);
