/*
 * Applies add, copy, modify and remove edits to a packet sink or a packet database. Towards a sink
 * the item's bytes are produced at once; towards a database they are left to a delegate, for which
 * copy and modify first load the file's bytes into memory. The delegates point to the adder_ and
 * modifier_ used here without owning them, so both must live as long as a delegate can still be
 * asked to write.
 */
#include "mg3/editor/MG3MetadataEditActions.h"

#include <new>

#include "mg3/editor/CopierDelegate.h"
#include "mg3/editor/MG3MetadataInternalAdderDelegate.h"
#include "mg3/editor/MG3MetadataInternalModifierDelegate.h"

namespace Quovane {

QVStatusCode MG3AddMetadataAction::applyToSink(MG3PacketSink &sink) {
  return sendToSink(sink, [this](QVIOStreamInf &out) { return adder_.write(desc_, out); });
}

QVStatusCode MG3AddMetadataAction::applyToDB(DB &database) {
  return addToDB(database, new (std::nothrow) MG3MetadataInternalAdderDelegate(&adder_, false, desc_));
}

QVStatusCode MG3CopyMetadataAction::applyToSink(MG3PacketSink &sink) {
  return sendToSink(sink, [this](QVIOStreamInf &out) { return file_->readMetadata(desc_, out); });
}

QVStatusCode MG3CopyMetadataAction::applyToDB(DB &database) {
  std::unique_ptr<QVIOStreamInf> bytes;
  const QVStatusCode status = readFileBytes(bytes);
  if (status != QV_STATUS_SUCCESS) return status;
  std::unique_ptr<MG3MetadataAdderDelegate> copier(new (std::nothrow) CopierDelegate(bytes.get()));
  if (!copier) return QV_STATUS_MG3_OUT_OF_MEMORY;
  // Ownership moves one step at a time: a pointer is released only after the object that takes it
  // exists, so a failed allocation still frees the stream or the copier.
  bytes.release();
  MG3MetadataInternalAdderDelegate *delegate =
      new (std::nothrow) MG3MetadataInternalAdderDelegate(copier.get(), true, desc_);
  if (!delegate) return QV_STATUS_MG3_OUT_OF_MEMORY;
  copier.release();
  return addToDB(database, delegate);
}

QVStatusCode MG3ModifyMetadataAction::applyToSink(MG3PacketSink &sink) {
  std::unique_ptr<QVIOStreamInf> source;
  const QVStatusCode status = readFileBytes(source);
  if (status != QV_STATUS_SUCCESS) return status;
  return sendToSink(sink, [this, &source](QVIOStreamInf &out) { return modifier_.modify(desc_, *source, out); });
}

QVStatusCode MG3ModifyMetadataAction::applyToDB(DB &database) {
  DBObjectProxy *present;
  database.findProxy(itemTemplate(), present);
  // An item that the database does not hold is refused before the file is read.
  if (!present) return QV_STATUS_MG3_BAD_REQUEST;
  std::unique_ptr<QVIOStreamInf> source;
  QVStatusCode status = readFileBytes(source);
  if (status != QV_STATUS_SUCCESS) return status;
  MG3MetadataInternalModifierDelegate *delegate =
      new (std::nothrow) MG3MetadataInternalModifierDelegate(&modifier_, false, source.get(), true, desc_);
  if (!delegate) return QV_STATUS_MG3_OUT_OF_MEMORY;
  source.release();
  // The new proxy is added before the present one goes, so that a failure keeps the item.
  status = addToDB(database, delegate);
  if (status != QV_STATUS_SUCCESS) return status;
  // The old proxy was looked up before the add, because by now the same template matches the new
  // one too.
  database.removeProxy(present);
  delete present;
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3RemoveMetadataAction::applyToDB(DB &database) {
  MG3List<DBObjectProxy *> found;
  const QVStatusCode status = database.findProxies(itemTemplate(), found);
  if (status != QV_STATUS_SUCCESS) return status;
  // Removing an absent item succeeds and changes nothing.
  if (found.count() == 0) return QV_STATUS_SUCCESS;
  DBObjectProxy *present = *found.begin();
  // Several matches, or one proxy with a run above 1, are refused before the database is touched,
  // since the edit is meant for a single packet.
  if (found.count() > 1 || present->getRun() > 1) return QV_STATUS_MG3_BAD_REQUEST;
  database.removeProxy(present);
  delete present;
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
