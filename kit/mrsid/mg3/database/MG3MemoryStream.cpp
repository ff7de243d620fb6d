/*
 * Turns a bad_alloc thrown while making the stream into a null result.
 */
#include "mg3/database/MG3MemoryStream.h"

#include <new>

#include "QVIOStreamUtils.h"

namespace Quovane {

QVIOStreamInf *mg3NewMemoryStream() {
  try {
    return QVIOStreamUtils::newMemoryStream();
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

}  // namespace Quovane
