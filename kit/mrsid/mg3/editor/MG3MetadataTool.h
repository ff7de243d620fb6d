// Rewrites an MG3 file with its metadata items added, replaced, removed or copied: works on its own copy
// of a container's packet database, queues the edits, applies them to the copy and writes the copy to a
// stream the caller gives. The container and its file are only read.
#pragma once

#include <memory>

#include "mg3/container/MG3Container.h"
#include "mg3/container/MG3MetadataSupport.h"
#include "mg3/editor/MG3MetadataEdits.h"
#include "mg3/editor/MG3Tool.h"

namespace Quovane {

class MG3HeaderPacket;

class MG3MetadataTool : public MG3Tool {
 public:
  // The container is borrowed and must stay open as long as the tool lives; it is opened keeping every
  // packet (MG3Container::setKeepsEveryPacket), else initialize refuses it.
  explicit MG3MetadataTool(MG3Container *container) : container_(container) {}
  ~MG3MetadataTool() override;

  // Copies the container's database and makes the file's items current. Until it succeeds every other
  // operation answers QV_STATUS_MG3_INVALID_STATE (or false).
  QVStatusCode initialize();

  // The operations of MG3MetadataEdits of the same names, on the current items.
  bool hasMetadata(const MG3MetadataDesc &desc) const;
  QVStatusCode addMetadata(const MG3MetadataDesc &desc, MG3MetadataAdderDelegate &adder);
  QVStatusCode modifyMetadata(const MG3MetadataDesc &desc, MG3MetadataModifierDelegate &modifier);
  QVStatusCode removeMetadata(const MG3MetadataDesc &desc);
  // The file's bytes of the item.
  QVStatusCode readMetadata(const MG3MetadataDesc &desc, QVIOStreamInf &stream);

  // Where the item's Metadata packet payload lies in the file. QV_STATUS_FAILURE for an item that is not
  // current or not in the file as a single packet, whose range is unknown, or whose position or length
  // is not positive (a payload that runs to the end of the file has no length).
  QVStatusCode getItemRange(const MG3MetadataDesc &desc, int64_t &position, int64_t &length);

  // Set the range in the image's Header packet of the database copy; QV_STATUS_MG3_INVALID_STATE without
  // a single one.
  QVStatusCode setDynamicRange(int32_t imageIndex, int32_t minimum, int32_t maximum);
  // The natural range of the image's sample type. Ranges that the header's signed 32-bit fields cannot
  // hold (unsigned 32-bit, and every 64-bit type) are refused with QV_STATUS_MG3_NOT_IMPLEMENTED, as are
  // unknown sample types: a clamped range would make decoding clamp the samples.
  QVStatusCode setDefaultDynamicRange(int32_t imageIndex);

  // Applies the queued edits to the database copy and writes the whole copy into the stream. A failed
  // edit is returned before anything is written; a failed write leaves the stream holding part of the
  // file. Either way the container and the copy stay usable, and a later commit writes again.
  QVStatusCode commit(QVIOStreamInf &stream);

 private:
  // The Header packet of the image in the database copy; null when there is none or several.
  QVStatusCode findHeader(int32_t imageIndex, MG3HeaderPacket *&out);

  MG3Container *container_;
  std::unique_ptr<MG3PacketDB> db_;
  // The file's items, and the edits of them (which borrow them).
  std::unique_ptr<MG3MetadataSupport> file_;
  std::unique_ptr<MG3MetadataEdits> edits_;
};

}  // namespace Quovane
