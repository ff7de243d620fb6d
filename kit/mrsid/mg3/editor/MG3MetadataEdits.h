// The edits of a container's metadata items, queued as actions that an edited file would apply: the
// current descriptors name the items it would hold, the file's items (MG3MetadataSupport) what it holds.
#pragma once

#include "QVIOStreamInf.h"
#include "mg3/container/MG3MetadataDesc.h"
#include "mg3/container/MG3MetadataSupport.h"
#include "mg3/database/DB.h"
#include "mg3/database/MG3List.h"
#include "mg3/editor/MG3MetadataAdderDelegate.h"
#include "mg3/editor/MG3MetadataModifierDelegate.h"
#include "mg3/editor/MG3PacketSink.h"

namespace Quovane {

class MG3MetadataEditAction;

class MG3MetadataEdits {
 public:
  // The file's items are borrowed. Throws QVUtilException with QV_STATUS_OUT_OF_MEMORY when a list
  // cannot be made.
  explicit MG3MetadataEdits(MG3MetadataSupport &file) : file_(file) {}
  ~MG3MetadataEdits();
  MG3MetadataEdits(const MG3MetadataEdits &) = delete;
  MG3MetadataEdits &operator=(const MG3MetadataEdits &) = delete;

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

  const MG3List<MG3MetadataDesc> &getCurrentDescriptors() const { return currentDescriptors_; }
  size_t getActionCount() const { return actions_.count(); }

 private:
  // Queues the action (owned from here on, deleted on failure); with appendCurrent the item becomes
  // current too.
  QVStatusCode queue(MG3MetadataEditAction *action, bool appendCurrent);
  template <typename Apply>
  QVStatusCode applyAll(Apply apply);

  MG3List<MG3MetadataEditAction *> actions_;
  MG3MetadataSupport &file_;
  MG3List<MG3MetadataDesc> currentDescriptors_;
};

}  // namespace Quovane
