/*
 * Writes an added item's payload by calling the adder with the stored descriptor inside
 * mg3WriteItemPayload, which is told whether a length prefix is wanted.
 */
#include "mg3/editor/MG3MetadataInternalAdderDelegate.h"

#include "mg3/editor/MG3LengthPrefix.h"

namespace Quovane {

MG3MetadataInternalAdderDelegate::~MG3MetadataInternalAdderDelegate() {
  if (ownsAdder_) delete adder_;
}

QVStatusCode MG3MetadataInternalAdderDelegate::writePayload(QVIOStreamInf &stream) {
  return mg3WriteItemPayload(adder_->wantsLengthPrefix(), stream,
                             [this](QVIOStreamInf &out) { return adder_->write(desc_, out); });
}

}  // namespace Quovane
