// Supplies the bytes of a metadata item that an edit adds to an MG3 file. Callers implement it.
#pragma once

#include "QVIOStreamInf.h"
#include "QVStatus.h"
#include "mg3/container/MG3MetadataDesc.h"

namespace Quovane {

class MG3MetadataAdderDelegate {
 public:
  virtual ~MG3MetadataAdderDelegate() {}
  // Writes the item's bytes into the stream; may be asked again for each commit.
  virtual QVStatusCode write(const MG3MetadataDesc &desc, QVIOStreamInf &stream) = 0;
  // True: the editor puts the item's 4-byte length before what write produces. False: what write
  // produces stands in the database as the whole Metadata packet payload, length included.
  virtual bool wantsLengthPrefix() { return true; }
};

}  // namespace Quovane
