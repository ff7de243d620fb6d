// The tag methods through which libgeotiff reads and writes the GeoTIFF tags of a QVTiffDirectory.
// libgeotiff's own value types (tagtype_t) are not TIFF field types.
#pragma once

#include <cstdint>

#include "QVTiffDirectory.h"
#include "geotiff.h"

namespace Quovane {

// TYPE_DOUBLE for 33550, 33922, 34264 and 34736; TYPE_SHORT for 34735; TYPE_ASCII for 34737;
// TYPE_UNKNOWN for any other tag.
tagtype_t tiffTagType(const QVTiffDirectory &directory, uint16_t tag);
// Copies the tag's values into a block from libgeotiff's allocator, which libgeotiff frees; 0 when the
// tag is absent, not of the type libgeotiff reads it as, or the block cannot be allocated.
int tiffTagGet(const QVTiffDirectory &directory, uint16_t tag, int *count, void *values);
// Stores count values (for 34737 the terminated text) as the tag's entry; 0 for another tag.
int tiffTagSet(QVTiffDirectory &directory, uint16_t tag, int count, void *values);
void setTiffTagMethods(TIFFMethod *methods);

}  // namespace Quovane
