/*
 * Keeps a queue of metadata edits beside the list of items that the edited file would hold. An
 * edit request is checked at once against that list and, for copies and modifications, against the
 * source file's items, then becomes an action that the queue owns. Nothing reaches a database or
 * sink until one of the apply calls drains the queue in order. Draining leaves the current list as
 * it is, so further edits can be queued on top of it.
 */
#include "mg3/editor/MG3MetadataEdits.h"

#include <new>

#include "mg3/container/MG3Guarded.h"
#include "mg3/editor/MG3MetadataEditActions.h"

namespace Quovane {

MG3MetadataEdits::~MG3MetadataEdits() {
  for (MG3MetadataEditAction *action : actions_) delete action;
}

QVStatusCode MG3MetadataEdits::initCurrent(bool direct) {
  for (const MG3MetadataDesc &desc : file_.getFileDescriptors()) {
    // Direct only lists the names, for a target that already holds the items; otherwise each item
    // also gets an action that delivers it.
    if (direct) {
      if (!currentDescriptors_.append(desc)) return QV_STATUS_MG3_OUT_OF_MEMORY;
      continue;
    }
    const QVStatusCode status = copyMetadata(desc);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3MetadataEdits::copyImage(int32_t imageIndex) {
  for (const MG3MetadataDesc &desc : file_.getFileDescriptors()) {
    if (desc.imageIndex != imageIndex) continue;
    // An item that is already current is refused here, which ends the loop with the copies queued
    // before it kept.
    const QVStatusCode status = copyMetadata(desc);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

bool MG3MetadataEdits::hasMetadata(const MG3MetadataDesc &desc) const {
  for (const MG3MetadataDesc &d : currentDescriptors_)
    if (d == desc) return true;
  return false;
}

QVStatusCode MG3MetadataEdits::addMetadata(const MG3MetadataDesc &desc, MG3MetadataAdderDelegate &adder) {
  if (hasMetadata(desc)) return QV_STATUS_MG3_BAD_REQUEST;
  return queue(new (std::nothrow) MG3AddMetadataAction(desc, &file_, adder), true);
}

QVStatusCode MG3MetadataEdits::copyMetadata(const MG3MetadataDesc &desc) {
  if (hasMetadata(desc) || !file_.hasFileMetadata(desc)) return QV_STATUS_MG3_BAD_REQUEST;
  return queue(new (std::nothrow) MG3CopyMetadataAction(desc, &file_), true);
}

QVStatusCode MG3MetadataEdits::modifyMetadata(const MG3MetadataDesc &desc, MG3MetadataModifierDelegate &modifier) {
  if (!hasMetadata(desc) || !file_.hasFileMetadata(desc)) return QV_STATUS_MG3_BAD_REQUEST;
  // Allocated before the old action is dropped, so that running out of memory here leaves the
  // earlier edit queued.
  MG3ModifyMetadataAction *action = new (std::nothrow) MG3ModifyMetadataAction(desc, &file_, modifier);
  if (!action) return QV_STATUS_MG3_OUT_OF_MEMORY;
  dropAction(desc);
  return queue(action, false);
}

QVStatusCode MG3MetadataEdits::removeMetadata(const MG3MetadataDesc &desc) {
  if (!hasMetadata(desc)) return QV_STATUS_MG3_BAD_REQUEST;
  MG3RemoveMetadataAction *action = new (std::nothrow) MG3RemoveMetadataAction(desc, &file_);
  if (!action) return QV_STATUS_MG3_OUT_OF_MEMORY;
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

bool MG3MetadataEdits::dropAction(const MG3MetadataDesc &desc) {
  for (auto it = actions_.begin(); it != actions_.end(); ++it)
    if ((*it)->getDesc() == desc) {
      // The list holds plain pointers, so the action is deleted by hand, and before the erase
      // takes away the iterator that leads to it.
      delete *it;
      actions_.erase(it);
      return true;
    }
  return false;
}

QVStatusCode MG3MetadataEdits::queue(MG3MetadataEditAction *action, bool appendCurrent) {
  if (!action) return QV_STATUS_MG3_OUT_OF_MEMORY;
  if (!actions_.append(action)) {
    delete action;
    return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  if (appendCurrent && !currentDescriptors_.append(action->getDesc())) {
    // Undoes the first append, so that a failure leaves both lists as they were, with no pointer
    // to the deleted action.
    actions_.erase(--actions_.end());
    delete action;
    return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  return QV_STATUS_SUCCESS;
}

template <typename Apply>
QVStatusCode MG3MetadataEdits::applyAll(Apply apply) {
  while (actions_.count() > 0) {
    // The action leaves the list before it runs, so an early return leaves no pointer that the
    // destructor would delete a second time. With three queued and the second failing, the next
    // call starts at the third.
    std::unique_ptr<MG3MetadataEditAction> action(*actions_.begin());
    actions_.erase(actions_.begin());
    // The kit's lists and shared delegates throw when they cannot allocate.
    const QVStatusCode status = mg3Guarded([&] { return apply(*action); });
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3MetadataEdits::applyToDB(DB *database) {
  if (!database) return QV_STATUS_MG3_BAD_REQUEST;
  return applyAll([database](MG3MetadataEditAction &action) { return action.applyToDB(*database); });
}

QVStatusCode MG3MetadataEdits::applyToSink(MG3PacketSink *sink) {
  if (!sink) return QV_STATUS_MG3_BAD_REQUEST;
  return applyAll([sink](MG3MetadataEditAction &action) { return action.applyToSink(*sink); });
}

}  // namespace Quovane
