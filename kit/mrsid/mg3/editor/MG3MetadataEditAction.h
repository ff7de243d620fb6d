// One queued edit of MG3MetadataEdits: applied to a packet database (the new item's proxy
// goes after all other packets) or handed to a packet sink as a Metadata packet.
#pragma once

#include <memory>

#include "mg3/container/MG3MetadataSupport.h"
#include "mg3/container/MG3PacketType.h"
#include "mg3/database/DB.h"
#include "mg3/database/MG3MemoryStream.h"
#include "mg3/editor/MG3PacketSink.h"

namespace Quovane {

class MG3MetadataEditAction {
 public:
  enum Type : int32_t { kAdd = 1, kCopy = 2, kModify = 3, kRemove = 4 };

  // The file's items are borrowed.
  MG3MetadataEditAction(int32_t type, const MG3MetadataDesc &desc, MG3MetadataSupport *file)
      : type_(type), desc_(desc), file_(file) {}
  virtual ~MG3MetadataEditAction() {}
  MG3MetadataEditAction(const MG3MetadataEditAction &) = delete;
  MG3MetadataEditAction &operator=(const MG3MetadataEditAction &) = delete;

  // A failure leaves the sink or the database as it was.
  virtual QVStatusCode applyToSink(MG3PacketSink &sink) = 0;
  virtual QVStatusCode applyToDB(DB &database) = 0;

  int32_t getType() const { return type_; }
  const MG3MetadataDesc &getDesc() const { return desc_; }

 protected:
  // Type 2 with the item's kind, id and image index as A, B and C, versions 0, 0.
  MG3PacketType itemTemplate() const;
  // A new memory stream holding the file's bytes of the item, standing at their start.
  QVStatusCode readFileBytes(std::unique_ptr<QVIOStreamInf> &out) const;
  // Appends a proxy whose payload the delegate (owned from here on; null for out of memory) writes.
  QVStatusCode addToDB(DB &database, DBIndirectStreamDelegate *delegate) const;
  // Lets body write the item's bytes into a new memory stream and hands the sink a Metadata packet
  // holding them.
  template <typename Body>
  QVStatusCode sendToSink(MG3PacketSink &sink, Body body) const {
    std::unique_ptr<QVIOStreamInf> bytes(mg3NewMemoryStream());
    if (!bytes) return QV_STATUS_MG3_OUT_OF_MEMORY;
    const QVStatusCode status = body(*bytes);
    return status != QV_STATUS_SUCCESS ? status : sendWritten(sink, *bytes);
  }

  int32_t type_;
  MG3MetadataDesc desc_;
  MG3MetadataSupport *file_;

 private:
  // The bytes from the stream's start to its position, as a Metadata packet.
  QVStatusCode sendWritten(MG3PacketSink &sink, QVIOStreamInf &itemBytes) const;
};

}  // namespace Quovane
