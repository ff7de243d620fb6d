// The four metadata edits that an MG3MetadataSupport queues: add an item from the caller's adder, copy
// an item of the source file, modify an item of the file through the caller's modifier, remove an item.
#pragma once

#include "mg3/container/MG3MetadataSupportAction.h"

namespace Quovane {

class MG3MetadataSupport::AddAction : public Action {
 public:
  // The adder is borrowed.
  AddAction(const MG3MetadataDesc &desc, MG3MetadataSupport *support, MG3MetadataAdderDelegate &adder)
      : Action(kAdd, desc, support), adder_(adder) {}
  QVStatusCode applyToSink(MG3PacketSink &sink) override;
  QVStatusCode applyToDB(DB &database) override;

 private:
  MG3MetadataAdderDelegate &adder_;
};

class MG3MetadataSupport::CopyAction : public Action {
 public:
  CopyAction(const MG3MetadataDesc &desc, MG3MetadataSupport *support) : Action(kCopy, desc, support) {}
  QVStatusCode applyToSink(MG3PacketSink &sink) override;
  QVStatusCode applyToDB(DB &database) override;
};

class MG3MetadataSupport::ModifyAction : public Action {
 public:
  // The modifier is borrowed.
  ModifyAction(const MG3MetadataDesc &desc, MG3MetadataSupport *support, MG3MetadataModifierDelegate &modifier)
      : Action(kModify, desc, support), modifier_(modifier) {}
  QVStatusCode applyToSink(MG3PacketSink &sink) override;
  // The modified item replaces the item's single proxy and goes to the end (QV_STATUS_MG3_BAD_REQUEST
  // without one).
  QVStatusCode applyToDB(DB &database) override;

 private:
  MG3MetadataModifierDelegate &modifier_;
};

class MG3MetadataSupport::RemoveAction : public Action {
 public:
  RemoveAction(const MG3MetadataDesc &desc, MG3MetadataSupport *support) : Action(kRemove, desc, support) {}
  // Nothing: a sink receives only the items that exist.
  QVStatusCode applyToSink(MG3PacketSink &) override { return QV_STATUS_SUCCESS; }
  // Deletes the item's proxy. Without one (an added item whose addition was dropped) there is nothing to
  // do; with several, none can be told apart and QV_STATUS_MG3_BAD_REQUEST is returned.
  QVStatusCode applyToDB(DB &database) override;
};

}  // namespace Quovane
