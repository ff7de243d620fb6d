// The list of a container's metadata items (one descriptor per Metadata packet that holds an item, in
// file order) and the copying of an item's bytes. The editor's edits of those items are MG3MetadataEdits.
#pragma once

#include <unordered_set>

#include "QVIOStreamInf.h"
#include "mg3/container/MG3MetadataDesc.h"
#include "mg3/container/MG3PacketQueries.h"
#include "mg3/database/MG3List.h"

namespace Quovane {

class MG3MetadataSupport {
 public:
  // The container's queries are borrowed and may be null. Throws QVUtilException with
  // QV_STATUS_OUT_OF_MEMORY when the list cannot be made.
  explicit MG3MetadataSupport(MG3PacketQueries *container) : container_(container) {}
  MG3MetadataSupport(const MG3MetadataSupport &) = delete;
  MG3MetadataSupport &operator=(const MG3MetadataSupport &) = delete;

  // Loads every Metadata packet of the container and lists its descriptor (repeats included).
  QVStatusCode initialize();
  bool hasFileMetadata(const MG3MetadataDesc &desc) const;
  // Writes the item's bytes into the stream at its position; QV_STATUS_MG3_BAD_REQUEST when the item is
  // not listed or no single packet holds it.
  QVStatusCode readMetadata(const MG3MetadataDesc &desc, QVIOStreamInf &stream);

  const MG3List<MG3MetadataDesc> &getFileDescriptors() const { return fileDescriptors_; }

 private:
  MG3PacketQueries *container_;
  MG3List<MG3MetadataDesc> fileDescriptors_;
  // The same items, to be found without a walk through a list as long as the file's packets.
  std::unordered_set<MG3MetadataDesc, MG3MetadataDescHash> fileItems_;
};

}  // namespace Quovane
