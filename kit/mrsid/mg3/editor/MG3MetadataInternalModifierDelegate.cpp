/*
 * Writes a modified item's payload by running the modifier from the item's source stream into the
 * output, inside mg3WriteItemPayload.
 */
#include "mg3/editor/MG3MetadataInternalModifierDelegate.h"

#include "mg3/editor/MG3LengthPrefix.h"

namespace Quovane {

MG3MetadataInternalModifierDelegate::~MG3MetadataInternalModifierDelegate() {
  if (ownsModifier_) delete modifier_;
  if (ownsSource_) delete source_;
}

QVStatusCode MG3MetadataInternalModifierDelegate::writePayload(QVIOStreamInf &stream) {
  // An earlier write may have left the source elsewhere, and modify expects it at the start.
  const QVStatusCode status = source_->seek(0, QV_SEEK_FROM_START);
  if (status != QV_STATUS_SUCCESS) return status;
  return mg3WriteItemPayload(modifier_->wantsLengthPrefix(), stream,
                             [this](QVIOStreamInf &out) { return modifier_->modify(desc_, *source_, out); });
}

}  // namespace Quovane
