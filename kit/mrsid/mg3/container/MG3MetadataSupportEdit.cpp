// The edit side of MG3MetadataSupport: the current descriptors and the queue of actions.
#include <new>

#include "mg3/container/MG3Guarded.h"
#include "mg3/container/MG3MetadataSupport.h"
#include "mg3/container/MG3MetadataSupportActions.h"

namespace Quovane {

MG3MetadataSupport::~MG3MetadataSupport() {
  for (Action *action : actions_) delete action;
}

// Direct mode just lists the file's descriptors as current and queues nothing. Otherwise each one
// goes through copyMetadata, which queues a CopyAction and lists the descriptor, so a file of
// three items yields three actions in file order. The first failure ends the loop, and what was
// queued before it stays queued.
QVStatusCode MG3MetadataSupport::initCurrent(bool direct) {
  for (const MG3MetadataDesc &desc : fileDescriptors_) {
    if (direct) {
      if (!currentDescriptors_.append(desc)) return QV_STATUS_MG3_OUT_OF_MEMORY;
      continue;
    }
    const QVStatusCode status = copyMetadata(desc);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

// An item of the image that is already current ends the call with QV_STATUS_MG3_BAD_REQUEST; an
// image without items is a success.
QVStatusCode MG3MetadataSupport::copyImage(int32_t imageIndex) {
  for (const MG3MetadataDesc &desc : fileDescriptors_) {
    if (desc.imageIndex != imageIndex) continue;
    const QVStatusCode status = copyMetadata(desc);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

bool MG3MetadataSupport::hasMetadata(const MG3MetadataDesc &desc) const { return holds(currentDescriptors_, desc); }

QVStatusCode MG3MetadataSupport::addMetadata(const MG3MetadataDesc &desc, MG3MetadataAdderDelegate &adder) {
  if (hasMetadata(desc)) return QV_STATUS_MG3_BAD_REQUEST;
  return queue(new (std::nothrow) AddAction(desc, this, adder), true);
}

QVStatusCode MG3MetadataSupport::copyMetadata(const MG3MetadataDesc &desc) {
  if (hasMetadata(desc) || !hasFileMetadata(desc)) return QV_STATUS_MG3_BAD_REQUEST;
  return queue(new (std::nothrow) CopyAction(desc, this), true);
}

QVStatusCode MG3MetadataSupport::modifyMetadata(const MG3MetadataDesc &desc, MG3MetadataModifierDelegate &modifier) {
  if (!hasMetadata(desc) || !hasFileMetadata(desc)) return QV_STATUS_MG3_BAD_REQUEST;
  ModifyAction *action = new (std::nothrow) ModifyAction(desc, this, modifier);
  if (!action) return QV_STATUS_MG3_OUT_OF_MEMORY;
  // The new action is allocated before the earlier one is dropped, so a failed allocation leaves
  // the earlier edit queued.
  dropAction(desc);
  // The descriptor is already current, and appending it again would list it twice.
  return queue(action, false);
}

QVStatusCode MG3MetadataSupport::removeMetadata(const MG3MetadataDesc &desc) {
  if (!hasMetadata(desc)) return QV_STATUS_MG3_BAD_REQUEST;
  RemoveAction *action = new (std::nothrow) RemoveAction(desc, this);
  if (!action) return QV_STATUS_MG3_OUT_OF_MEMORY;
  // Takes an earlier edit of the item, such as its add, out of the queue. The RemoveAction is
  // queued even then; on a database it does nothing when the item has no proxy.
  dropAction(desc);
  const QVStatusCode status = queue(action, false);
  if (status != QV_STATUS_SUCCESS) return status;
  for (auto it = currentDescriptors_.begin(); it != currentDescriptors_.end(); ++it)
    if (*it == desc) {
      currentDescriptors_.erase(it);
      break;
    }
  return QV_STATUS_SUCCESS;
}

bool MG3MetadataSupport::dropAction(const MG3MetadataDesc &desc) {
  for (auto it = actions_.begin(); it != actions_.end(); ++it)
    if ((*it)->getDesc() == desc) {
      delete *it;
      actions_.erase(it);
      return true;
    }
  return false;
}

// Owns the action from here on, whatever the outcome, and treats null as a failed allocation, so
// callers can pass the result of new unchecked. With appendCurrent the action and its descriptor
// go in together or not at all: when the second append fails, the first is undone.
QVStatusCode MG3MetadataSupport::queue(Action *action, bool appendCurrent) {
  if (!action) return QV_STATUS_MG3_OUT_OF_MEMORY;
  if (!actions_.append(action)) {
    delete action;
    return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  if (appendCurrent && !currentDescriptors_.append(action->getDesc())) {
    actions_.erase(--actions_.end());
    delete action;
    return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  return QV_STATUS_SUCCESS;
}

// Runs the queue from the front and empties it, so a second apply finds nothing to do. An action
// leaves the queue before it runs and is freed whatever it returns; after a failure it is gone,
// while the later ones stay queued.
template <typename Apply>
QVStatusCode MG3MetadataSupport::applyAll(Apply apply) {
  while (actions_.count() > 0) {
    std::unique_ptr<Action> action(*actions_.begin());
    actions_.erase(actions_.begin());
    // The kit's lists and shared delegates throw when they cannot allocate.
    const QVStatusCode status = mg3Guarded([&] { return apply(*action); });
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3MetadataSupport::applyToDB(DB *database) {
  if (!database) return QV_STATUS_MG3_BAD_REQUEST;
  return applyAll([database](Action &action) { return action.applyToDB(*database); });
}

QVStatusCode MG3MetadataSupport::applyToSink(MG3PacketSink *sink) {
  if (!sink) return QV_STATUS_MG3_BAD_REQUEST;
  return applyAll([sink](Action &action) { return action.applyToSink(*sink); });
}

}  // namespace Quovane
