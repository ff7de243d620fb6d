// The property set of a DOQ frame, as the builder fills it from the header.
#pragma once

#include "velimcore/FormatCodecPropertySetIterator.h"

class DoqPropertySetIterator : public Velim::FormatCodecPropertySetIterator {};
