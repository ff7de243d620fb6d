/*
 * Edits a private copy of a container's packet database and writes it out as a whole file.
 * initialize must succeed first: it builds the copy, the view of the file's items and the edit
 * queue. Metadata edits then wait in the queue until commit, whereas the dynamic range setters
 * change the copy's header at once. Item bytes and ranges come from the source file, so they do
 * not show the edits.
 */
#include "mg3/editor/MG3MetadataTool.h"

#include <new>

#include "mg3/container/MG3Guarded.h"
#include "mg3/container/MG3HeaderPacket.h"
#include "mg3/container/MG3MetadataPacket.h"
#include "mg3/container/MG3SampleType.h"

namespace Quovane {

// The kit's lists and packet records throw when they cannot allocate; no exception leaves the tool
// (mg3Guarded).

MG3MetadataTool::~MG3MetadataTool() {}

QVStatusCode MG3MetadataTool::initialize() {
  return mg3Guarded([this]() -> QVStatusCode {
    // A copy of a database that holds only what the images' reads ask about would write a file without
    // the other packets.
    if (!container_ || !container_->keepsEveryPacket()) return QV_STATUS_MG3_INVALID_STATE;
    MG3PacketDB *copy;
    QVStatusCode status = container_->copyPacketDB(copy);
    if (status != QV_STATUS_SUCCESS) return status;
    std::unique_ptr<MG3PacketDB> db(copy);
    std::unique_ptr<MG3MetadataSupport> file(new (std::nothrow) MG3MetadataSupport(container_));
    if (!file) return QV_STATUS_MG3_OUT_OF_MEMORY;
    status = file->initialize();
    if (status != QV_STATUS_SUCCESS) return status;
    std::unique_ptr<MG3MetadataEdits> edits(new (std::nothrow) MG3MetadataEdits(*file));
    if (!edits) return QV_STATUS_MG3_OUT_OF_MEMORY;
    // The database copy already has the file's items, so they become current without actions.
    status = edits->initCurrent(true);
    if (status != QV_STATUS_SUCCESS) return status;
    // The members are replaced only once every step has succeeded. Moving the owner leaves the
    // MG3MetadataSupport object where it is, so the reference that the edits hold stays valid.
    db_ = std::move(db);
    file_ = std::move(file);
    edits_ = std::move(edits);
    return QV_STATUS_SUCCESS;
  });
}

bool MG3MetadataTool::hasMetadata(const MG3MetadataDesc &desc) const { return edits_ && edits_->hasMetadata(desc); }

QVStatusCode MG3MetadataTool::addMetadata(const MG3MetadataDesc &desc, MG3MetadataAdderDelegate &adder) {
  return edits_ ? edits_->addMetadata(desc, adder) : QV_STATUS_MG3_INVALID_STATE;
}

QVStatusCode MG3MetadataTool::modifyMetadata(const MG3MetadataDesc &desc, MG3MetadataModifierDelegate &modifier) {
  return edits_ ? edits_->modifyMetadata(desc, modifier) : QV_STATUS_MG3_INVALID_STATE;
}

QVStatusCode MG3MetadataTool::removeMetadata(const MG3MetadataDesc &desc) {
  return edits_ ? edits_->removeMetadata(desc) : QV_STATUS_MG3_INVALID_STATE;
}

QVStatusCode MG3MetadataTool::readMetadata(const MG3MetadataDesc &desc, QVIOStreamInf &stream) {
  return file_ ? file_->readMetadata(desc, stream) : QV_STATUS_MG3_INVALID_STATE;
}

QVStatusCode MG3MetadataTool::getItemRange(const MG3MetadataDesc &desc, int64_t &position, int64_t &length) {
  if (!hasMetadata(desc)) return QV_STATUS_FAILURE;
  MG3Packet *packet;
  // Asks the container, not the copy, because the range is a place in the source file.
  const QVStatusCode status = container_->findPacket(
      MG3PacketType(MG3PacketType::kMetadata, desc.kind, desc.id, desc.imageIndex, 0, 0), packet);
  if (status != QV_STATUS_SUCCESS) return status;
  const MG3MetadataPacket *item = dynamic_cast<const MG3MetadataPacket *>(packet);
  int64_t p, n;
  if (!item || !item->getPayloadRange(p, n) || p <= 0) return QV_STATUS_FAILURE;
  // Both outputs are set before the length is judged: a position of 500 with a length of 0 reaches
  // the caller along with QV_STATUS_FAILURE.
  position = p;
  length = n;
  return n > 0 ? QV_STATUS_SUCCESS : QV_STATUS_FAILURE;
}

QVStatusCode MG3MetadataTool::findHeader(int32_t imageIndex, MG3HeaderPacket *&out) {
  out = nullptr;
  if (!db_) return QV_STATUS_MG3_INVALID_STATE;
  return mg3Guarded([&]() -> QVStatusCode {
    MG3Packet *packet;
    const QVStatusCode status = db_->findPacket(MG3PacketType::ofImage(MG3PacketType::kHeader, imageIndex), packet);
    MG3HeaderPacket *header = dynamic_cast<MG3HeaderPacket *>(packet);
    // A packet that is not a header, or has no image info, gives success with a null out, so
    // callers test the pointer as well as the status.
    if (status == QV_STATUS_SUCCESS && header && header->getImageInfo()) out = header;
    return status;
  });
}

QVStatusCode MG3MetadataTool::setDynamicRange(int32_t imageIndex, int32_t minimum, int32_t maximum) {
  MG3HeaderPacket *header;
  const QVStatusCode status = findHeader(imageIndex, header);
  if (status != QV_STATUS_SUCCESS) return status;
  if (!header) return QV_STATUS_MG3_INVALID_STATE;
  header->getImageInfo()->setMinimum(minimum);
  header->getImageInfo()->setMaximum(maximum);
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3MetadataTool::setDefaultDynamicRange(int32_t imageIndex) {
  MG3HeaderPacket *header;
  const QVStatusCode status = findHeader(imageIndex, header);
  if (status != QV_STATUS_SUCCESS) return status;
  if (!header) return QV_STATUS_MG3_INVALID_STATE;
  const int32_t type = header->getImageInfo()->getSampleType();
  const unsigned bits = mg3SampleTypeStorageBits(type);
  const bool isSigned = mg3SampleTypeIsSigned(type);
  if (bits == 0 || bits > (isSigned ? 32u : 31u)) return QV_STATUS_MG3_NOT_IMPLEMENTED;
  // Worked out in 64 bits, as int32_t cannot hold 1 shifted by 31. Signed 16 bits give -32768 to
  // 32767, unsigned 8 bits give 0 to 255, and signed 32 bits just fill the field.
  const int64_t minimum = isSigned ? -(int64_t(1) << (bits - 1)) : 0;
  const int64_t maximum = isSigned ? (int64_t(1) << (bits - 1)) - 1 : (int64_t(1) << bits) - 1;
  return setDynamicRange(imageIndex, static_cast<int32_t>(minimum), static_cast<int32_t>(maximum));
}

QVStatusCode MG3MetadataTool::commit(QVIOStreamInf &stream) {
  if (!db_ || !edits_) return QV_STATUS_MG3_INVALID_STATE;
  return mg3Guarded([&]() -> QVStatusCode {
    // Applying drains the queue, so a second commit without new edits writes the copy as it
    // stands. The copy goes on using the delegates of applied edits, so these must outlive the
    // tool, not just this call.
    const QVStatusCode status = edits_->applyToDB(db_.get());
    return status != QV_STATUS_SUCCESS ? status : db_->write(stream);
  });
}

}  // namespace Quovane
