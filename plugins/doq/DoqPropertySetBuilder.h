// Builds the property set of a DOQ frame from the keyword header of its file.
#pragma once

#include "DoqPropertySetIterator.h"
#include "velimcore/SeekableDataStreamInterface.h"

// A new set owned by the caller, holding every property whose header values are present; empty when
// no stream is given.
DoqPropertySetIterator *buildDoqPropertySet(Velim::SeekableDataStreamInterface *stream);
