// The list of a container's metadata items (one descriptor per Metadata packet, in file order) and the
// copying of an item's bytes.
#pragma once

#include "QVIOStreamInf.h"
#include "mg3/container/MG3List.h"
#include "mg3/container/MG3MetadataDesc.h"

namespace Quovane {

class MG3Container;

class MG3MetadataSupport {
 public:
  // The container is borrowed and may be null. Throws QVUtilException with 8 when a list cannot be made.
  explicit MG3MetadataSupport(MG3Container *container) : container_(container) {}

  // Loads every Metadata packet of the container and lists its descriptor (repeats included).
  QVStatusCode initialize();
  bool hasFileMetadata(const MG3MetadataDesc &desc) const;
  // Writes the item's bytes into the stream at its position; 2009 when the item is not listed or no
  // single packet holds it.
  QVStatusCode readMetadata(const MG3MetadataDesc &desc, QVIOStreamInf &stream);

  const MG3List<MG3MetadataDesc> &getFileDescriptors() const { return fileDescriptors_; }

 private:
  MG3Container *container_;
  MG3List<MG3MetadataDesc> fileDescriptors_;
};

}  // namespace Quovane
