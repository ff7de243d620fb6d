// Builds the property set of a DOQ frame from the keyword header of its file.
#pragma once

#include "DoqPropertySetIterator.h"
#include "LumenoStreamIo.h"

// A new set owned by the caller, holding every property whose header values are present; empty when
// no stream is given. Null when a record could not be read for a failure of the file, not its end: a
// property that the header holds would be missing from the set.
DoqPropertySetIterator *buildDoqPropertySet(LumenoStreamIo *stream);
