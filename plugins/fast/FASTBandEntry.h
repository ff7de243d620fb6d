// One band of a FAST product: its band character and its file name as the header writes it.
#pragma once

#include "velimcore/FileSpecifier.h"

struct FASTBandEntry {
  char band = 0;  // one of 1 2 3 4 5 7 8 H L
  Velim::FileSpecifier file;
};
