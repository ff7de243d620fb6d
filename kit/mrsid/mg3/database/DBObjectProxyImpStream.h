// A proxy implementation over a payload range of the database's stream: what the scan makes for every
// packet. Loading reads the object from that range.
#pragma once

#include "mg3/database/DBObjectProxyImp.h"

namespace Quovane {

class DBObjectProxyImpStream : public DBObjectProxyImp {
 public:
  // A length of -1 means the payload runs to the end of the stream. The stream is borrowed.
  DBObjectProxyImpStream(QVIOStreamInf *stream, int64_t offset, int64_t length)
      : stream_(stream), offset_(offset), length_(length) {}

  DBObjectProxyImp *clone() const override;
  // The stream must be open; its position is restored.
  QVStatusCode load(const DBObjectType &type, DBObjectFactory &factory, DBObject *&out) override;
  DBObject *loadedObject() override { return nullptr; }
  QVStatusCode writePayload(const DBObjectType &type, QVIOStreamInf &stream) override;

  int64_t getOffset() const { return offset_; }
  int64_t getLength() const { return length_; }
  void setLength(int64_t length) { length_ = length; }

 private:
  QVStatusCode copyPayload(QVIOStreamInf &out);

  QVIOStreamInf *stream_;
  int64_t offset_;
  int64_t length_;
};

}  // namespace Quovane
