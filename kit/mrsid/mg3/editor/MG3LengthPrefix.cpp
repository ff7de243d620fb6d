/*
 * Writes a staged stream's length and then its bytes; the length is the current position, so the
 * stream must still stand at its end.
 */
#include "mg3/editor/MG3LengthPrefix.h"

#include <cstdint>

#include "QVIOStreamUtils.h"
#include "mg3/container/MG3BigEndian.h"

namespace Quovane {

QVStatusCode mg3WriteLengthPrefixed(QVIOStreamInf &staged, QVIOStreamInf &output) {
  const int64_t length = staged.tell();
  if (length < 0 || length > int64_t(UINT32_MAX)) return QV_STATUS_MG3_WRITE_FAILED;
  if (!MG3BigEndian::writeU32(output, static_cast<uint32_t>(length))) return QV_STATUS_MG3_WRITE_FAILED;
  // From here on, a failure leaves the prefix in the output.
  const QVStatusCode status = staged.seek(0, QV_SEEK_FROM_START);
  return status != QV_STATUS_SUCCESS ? status : QVIOStreamUtils::copyBytes(output, staged, uint64_t(length));
}

}  // namespace Quovane
