// The list of a container's metadata items (one descriptor per Metadata packet, in file order) and the
// copying of an item's bytes; and the edits of those items, queued as actions that an edited file would
// apply (the current descriptors name the items it would hold).
#pragma once

#include <unordered_set>

#include "QVIOStreamInf.h"
#include "mg3/container/MG3MetadataAdderDelegate.h"
#include "mg3/container/MG3MetadataDesc.h"
#include "mg3/container/MG3MetadataModifierDelegate.h"
#include "mg3/container/MG3PacketSink.h"
#include "mg3/database/DB.h"
#include "mg3/database/MG3List.h"

namespace Quovane {

class MG3Container;

class MG3MetadataSupport {
 public:
  class Action;
  class AddAction;
  class CopyAction;
  class ModifyAction;
  class RemoveAction;

  // The container is borrowed and may be null. Throws QVUtilException with QV_STATUS_OUT_OF_MEMORY when
  // a list cannot be made.
  explicit MG3MetadataSupport(MG3Container *container) : container_(container) {}
  ~MG3MetadataSupport();
  MG3MetadataSupport(const MG3MetadataSupport &) = delete;
  MG3MetadataSupport &operator=(const MG3MetadataSupport &) = delete;

  // Loads every Metadata packet of the container and lists its descriptor (repeats included).
  QVStatusCode initialize();
  bool hasFileMetadata(const MG3MetadataDesc &desc) const;
  // Writes the item's bytes into the stream at its position; QV_STATUS_MG3_BAD_REQUEST when the item is
  // not listed or no single packet holds it.
  QVStatusCode readMetadata(const MG3MetadataDesc &desc, QVIOStreamInf &stream);

  // The file's items become current: directly, or each through a queued copy.
  QVStatusCode initCurrent(bool direct);
  // Queues a copy of every item of the file for that image.
  QVStatusCode copyImage(int32_t imageIndex);
  bool hasMetadata(const MG3MetadataDesc &desc) const;
  // Each refuses with QV_STATUS_MG3_BAD_REQUEST what the current and the file's items do not allow:
  // adding a current item, copying a current item or one the file lacks, modifying an item that is not
  // both current and in the file, removing an item that is not current. Delegates are borrowed until the
  // queue is applied, and a database applied to keeps using them for as long as it lives.
  QVStatusCode addMetadata(const MG3MetadataDesc &desc, MG3MetadataAdderDelegate &adder);
  QVStatusCode copyMetadata(const MG3MetadataDesc &desc);
  QVStatusCode modifyMetadata(const MG3MetadataDesc &desc, MG3MetadataModifierDelegate &modifier);
  QVStatusCode removeMetadata(const MG3MetadataDesc &desc);
  // Deletes the first queued action of that item; false when there is none.
  bool dropAction(const MG3MetadataDesc &desc);

  // Apply the queued actions first to last, deleting each one applied. The first failure is returned;
  // the failed action is gone, leaving what it was applied to as it was, and the later actions stay
  // queued. QV_STATUS_MG3_BAD_REQUEST for a null target.
  QVStatusCode applyToDB(DB *database);
  QVStatusCode applyToSink(MG3PacketSink *sink);

  const MG3List<MG3MetadataDesc> &getFileDescriptors() const { return fileDescriptors_; }
  const MG3List<MG3MetadataDesc> &getCurrentDescriptors() const { return currentDescriptors_; }
  size_t getActionCount() const { return actions_.count(); }

 private:
  static bool holds(const MG3List<MG3MetadataDesc> &list, const MG3MetadataDesc &desc);
  // Queues the action (owned from here on, deleted on failure); with appendCurrent the item becomes
  // current too.
  QVStatusCode queue(Action *action, bool appendCurrent);
  template <typename Apply>
  QVStatusCode applyAll(Apply apply);

  MG3List<Action *> actions_;
  MG3Container *container_;
  MG3List<MG3MetadataDesc> fileDescriptors_;
  // The same items, to be found without a walk through a list as long as the file's packets.
  std::unordered_set<MG3MetadataDesc, MG3MetadataDescHash> fileItems_;
  MG3List<MG3MetadataDesc> currentDescriptors_;
};

}  // namespace Quovane
