// The packet database of an MG3 file: the file header's version, then one proxy per packet, with the
// MG3 packet types and classes.
#pragma once

#include "mg3/container/MG3FileVersion.h"
#include "mg3/container/MG3Packet.h"
#include "mg3/database/DB.h"

namespace Quovane {

class MG3PacketFilter;

class MG3PacketDB : public DB {
 public:
  MG3PacketDB() {}

  // The file header at the stream's position, then the packets to the end of the stream.
  QVStatusCode read(QVIOStreamInf &stream) override;
  // The same, the packets up to the stream position `end` (to the end of the stream when negative).
  QVStatusCode readTo(QVIOStreamInf &stream, int64_t end);
  // Borrowed; null (the default) keeps every packet that queries can ask for.
  void setFilter(MG3PacketFilter *filter) { filter_ = filter; }
  QVStatusCode write(QVIOStreamInf &stream) override;
  // A template of no kind that matches any packet, to read a packet header into; null when out of memory.
  DBObjectType *newType() override;
  QVStatusCode newObject(const DBObjectType &type, DBObject *&out) override;

  // The single matching packet, loaded; null when none or several match.
  QVStatusCode findPacket(const MG3PacketType &templateType, MG3Packet *&out);
  QVStatusCode findPacketWith(const MG3PacketType &templateType, MG3Packet *&out, Comparison comparison);
  // Every matching packet, loaded, appended in file order; the first failing load ends the query.
  QVStatusCode findPackets(const MG3PacketType &templateType, MG3List<MG3Packet *> &out,
                           Comparison comparison = nullptr);
  QVStatusCode copyFrom(const MG3PacketDB &other);

  const MG3FileVersion &getVersion() const { return version_; }

 protected:
  // The system asks for Header, Metadata, Planeset and MG2Image packets only. A Metadata packet that is
  // empty or too short for an item's length holds no item: it neither adds one nor makes a real one of
  // its key ambiguous. An empty packet of the other three is alike with every other of its key. The
  // filter has the last word.
  Listing listingOf(const DBObjectType &type, int64_t payloadLength) const override;

 private:
  QVStatusCode loadMatches(const MG3PacketType &templateType, MG3List<MG3Packet *> &out, Comparison comparison);

  MG3FileVersion version_;
  MG3PacketFilter *filter_ = nullptr;
};

}  // namespace Quovane
