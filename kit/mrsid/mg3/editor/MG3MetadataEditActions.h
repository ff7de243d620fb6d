// The four metadata edits that MG3MetadataEdits queues: add an item from the caller's adder, copy
// an item of the source file, modify an item of the file through the caller's modifier, remove an item.
#pragma once

#include "mg3/editor/MG3MetadataAdderDelegate.h"
#include "mg3/editor/MG3MetadataEditAction.h"
#include "mg3/editor/MG3MetadataModifierDelegate.h"

namespace Quovane {

class MG3AddMetadataAction : public MG3MetadataEditAction {
 public:
  // The adder is borrowed.
  MG3AddMetadataAction(const MG3MetadataDesc &desc, MG3MetadataSupport *file, MG3MetadataAdderDelegate &adder)
      : MG3MetadataEditAction(kAdd, desc, file), adder_(adder) {}
  QVStatusCode applyToSink(MG3PacketSink &sink) override;
  QVStatusCode applyToDB(DB &database) override;

 private:
  MG3MetadataAdderDelegate &adder_;
};

class MG3CopyMetadataAction : public MG3MetadataEditAction {
 public:
  MG3CopyMetadataAction(const MG3MetadataDesc &desc, MG3MetadataSupport *file)
      : MG3MetadataEditAction(kCopy, desc, file) {}
  QVStatusCode applyToSink(MG3PacketSink &sink) override;
  QVStatusCode applyToDB(DB &database) override;
};

class MG3ModifyMetadataAction : public MG3MetadataEditAction {
 public:
  // The modifier is borrowed.
  MG3ModifyMetadataAction(const MG3MetadataDesc &desc, MG3MetadataSupport *file, MG3MetadataModifierDelegate &modifier)
      : MG3MetadataEditAction(kModify, desc, file), modifier_(modifier) {}
  QVStatusCode applyToSink(MG3PacketSink &sink) override;
  // The modified item replaces the item's single proxy and goes to the end (QV_STATUS_MG3_BAD_REQUEST
  // without one).
  QVStatusCode applyToDB(DB &database) override;

 private:
  MG3MetadataModifierDelegate &modifier_;
};

class MG3RemoveMetadataAction : public MG3MetadataEditAction {
 public:
  MG3RemoveMetadataAction(const MG3MetadataDesc &desc, MG3MetadataSupport *file)
      : MG3MetadataEditAction(kRemove, desc, file) {}
  // Nothing: a sink receives only the items that exist.
  QVStatusCode applyToSink(MG3PacketSink &) override { return QV_STATUS_SUCCESS; }
  // Deletes the item's proxy. Without one (an added item whose addition was dropped) there is nothing to
  // do; with several, none can be told apart and QV_STATUS_MG3_BAD_REQUEST is returned.
  QVStatusCode applyToDB(DB &database) override;
};

}  // namespace Quovane
