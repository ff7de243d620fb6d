// The name by which the MrSID codec takes a file: its extension must be "sid", in any case.
#pragma once

#include "QVFilePath.h"

bool hasMrSidExtension(const Quovane::QVFilePath &path);
