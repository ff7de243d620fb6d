// Which commands may load GDAL, and so write GDAL's log: only sidcodec.so loads it, for the
// coordinate-system text of a file it takes, and it takes only a file with the MrSID extension.
#pragma once

#include <string>

bool mayLoadGdal(const std::string &file);
