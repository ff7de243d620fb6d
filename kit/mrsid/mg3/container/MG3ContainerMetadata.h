// A container's metadata access: whether an item exists, its bytes, and the image's properties record.
#pragma once

#include <memory>

#include "mg3/container/MG3ImageProperties.h"
#include "mg3/container/MG3MetadataSupport.h"

namespace Quovane {

class MG3ContainerMetadata {
 public:
  // The container's queries are a borrowed back pointer.
  explicit MG3ContainerMetadata(MG3PacketQueries *container) : container_(container) {}

  // Lists the file's items; a failing load of a Metadata packet is returned.
  QVStatusCode initialize();
  bool hasMetadata(const MG3MetadataDesc &desc) const;
  QVStatusCode readMetadata(const MG3MetadataDesc &desc, QVIOStreamInf &stream);
  // The record (kind 3, id 0) of the image, its pixels in the colour space of the MG3 code. Without
  // the item found is false and the record stays as it was; so does the record of an item of no bytes.
  QVStatusCode readProperties(uint32_t imageIndex, bool &found, MG3ImageProperties &record, int32_t colorSpaceCode);

 private:
  MG3PacketQueries *container_;
  std::unique_ptr<MG3MetadataSupport> support_;
};

}  // namespace Quovane
