// The container of one MG3 file: reads its packet database, lists its images, owns its metadata access,
// and answers packet queries under a critical section of its own. Packets stay owned by the database;
// callers borrow them.
#pragma once

#include <memory>

#include "mg3/container/MG3CriticalSection.h"
#include "mg3/container/MG3ImageDesc.h"
#include "mg3/container/MG3PacketDB.h"
#include "mg3/container/MG3PacketQueries.h"
#include "mg3/database/DBKeyTable.h"

namespace Quovane {

class MG3ContainerMetadata;

class MG3Container : public MG3PacketQueries {
 public:
  MG3Container();
  ~MG3Container() override;
  MG3Container(const MG3Container &) = delete;
  MG3Container &operator=(const MG3Container &) = delete;

  // Once only (QV_STATUS_MG3_INVALID_STATE the second time). What was made before a failure stays until
  // the container goes.
  virtual QVStatusCode open();
  // Before open: the database is to keep every packet of the file in its place, as an editor that
  // rewrites it needs (DB::setKeepsEveryPacket), not only those that the reads of its images can ask
  // about.
  void setKeepsEveryPacket(bool every) { keepsEveryPacket_ = every; }
  bool keepsEveryPacket() const { return keepsEveryPacket_; }
  virtual QVStatusCode readPacketDB() = 0;

  // Under the container's critical section.
  QVStatusCode findPacket(const MG3PacketType &templateType, MG3Packet *&out) override;
  QVStatusCode findPackets(const MG3PacketType &templateType, MG3List<MG3Packet *> &out) override;
  // A new database (owned by the caller) with the same version and copies of all proxies.
  QVStatusCode copyPacketDB(MG3PacketDB *&out);

  // Null before a successful open built it.
  const MG3List<MG3ImageDesc> *getImageList() const { return imageList_.get(); }
  // The first entry with that id; QV_STATUS_MG3_BAD_REQUEST when there is none.
  QVStatusCode getImageDesc(int32_t imageId, MG3ImageDesc &out) const;
  bool hasMG2Image() const;
  bool isComposite() const;
  // The file's version bytes; those of a new database before the file is read.
  const MG3FileVersion &getVersion() const;
  MG3ContainerMetadata *getMetadataAccess() { return metadata_.get(); }

 protected:
  MG3PacketDB *getPacketDB() { return db_.get(); }

 private:
  QVStatusCode openParts();
  QVStatusCode buildImageList();

  bool opened_;
  bool keepsEveryPacket_ = false;
  // Released in the reverse order: metadata access, database, critical section, image list.
  std::unique_ptr<MG3List<MG3ImageDesc>> imageList_;
  // The kind of each id of the list, so that finding an image costs nothing for the others.
  DBKeyTable<uint32_t, int32_t> kinds_;
  bool hasMG2Image_ = false;
  std::unique_ptr<MG3CriticalSection> lock_;
  std::unique_ptr<MG3PacketDB> db_;
  std::unique_ptr<MG3ContainerMetadata> metadata_;
};

}  // namespace Quovane
