// Rewrites the bytes of a metadata item that an edit replaces in an MG3 file. Callers implement it.
#pragma once

#include "QVIOStreamInf.h"
#include "QVStatus.h"
#include "mg3/container/MG3MetadataDesc.h"

namespace Quovane {

class MG3MetadataModifierDelegate {
 public:
  virtual ~MG3MetadataModifierDelegate() {}
  // Reads the item's present bytes from source (standing at their start) and writes the new bytes into
  // destination; may be asked again for each commit.
  virtual QVStatusCode modify(const MG3MetadataDesc &desc, QVIOStreamInf &source, QVIOStreamInf &destination) = 0;
  // As for MG3MetadataAdderDelegate::wantsLengthPrefix.
  virtual bool wantsLengthPrefix() { return true; }
};

}  // namespace Quovane
