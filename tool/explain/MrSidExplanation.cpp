/*
 * Finds out why a MrSID file was refused, or why its rows are missing or cut, by opening it again
 * with the kit's readers. There are two routes: MrSidFile checks the first eight bytes and lends
 * its stream to the version and header readers, while openImages, openImage and firstPixel build
 * the kit's image stages for questions about pixels and planes. The public functions answer with
 * an empty string where their route finds nothing to explain. The kit's objects are held by QVIRef
 * or unique_ptr, so the many early returns release them.
 */
#include "MrSidExplanation.h"

#include <memory>
#include <utility>

#include "Counted.h"
#include "MrSIDImageStageManager.h"
#include "MrSidFileName.h"
#include "QVFilePath.h"
#include "QVIImageStage.h"
#include "QVIOStreamUtils.h"
#include "QVIRef.h"
#include "mg2/format/MG2FileHeader.h"
#include "mg3/MG3SingleImageReader.h"
#include "mg3/container/MG3FileVersion.h"
#include "mg3/container/MG3FirstHeaderScan.h"
#include "mg3/container/MG3HeaderRefusal.h"

using namespace Quovane;

namespace {

// The kit's streams are closed and deleted through a call of its own, so unique_ptr needs this
// deleter instead of a plain delete.
struct StreamCloser {
  void operator()(QVIOStreamInf *stream) const { QVIOStreamUtils::closeAndDelete(stream); }
};

// The file as the kit reads it, with its first eight bytes: the magic and the version bytes.
class MrSidFile {
 public:
  explicit MrSidFile(const std::string &path) : stream_(QVIOStreamUtils::openForRead(QVFilePath(path.c_str()))) {
    // The seek back to the start matters: the version and header readers are handed this stream
    // and would otherwise begin at byte 8. A file that does not open, has fewer than eight bytes
    // or cannot be rewound counts as not MrSID.
    isMrSid_ = stream_ && stream_->read(head_, sizeof head_) == sizeof head_ &&
               MrSIDImageStageManager::hasMagic(head_) && stream_->seek(0, QV_SEEK_FROM_START) == QV_STATUS_SUCCESS;
  }
  bool isMrSid() const { return isMrSid_; }
  int generation() const { return MrSIDImageStageManager::generationOf(head_[4]); }
  // The version bytes follow four bytes of magic, so index 0 is head_[4] and the highest valid
  // index is 3.
  uint8_t versionByte(int index) const { return head_[4 + index]; }
  // To be called only once isMrSid() has answered true; for a file that did not open there is no
  // stream behind the reference.
  QVIOStreamInf &stream() { return *stream_; }

 private:
  std::unique_ptr<QVIOStreamInf, StreamCloser> stream_;
  uint8_t head_[8] = {};
  bool isMrSid_ = false;
};

// Joins the first version bytes with dots: bytes 1 and 2 with two fields give "1.2". At most four
// fields can be asked for, as head_ ends there.
std::string versionText(const MrSidFile &file, int fields) {
  std::string text;
  for (int i = 0; i < fields; ++i) text += (i ? "." : "") + std::to_string(file.versionByte(i));
  return text;
}

// Why the kit refuses the Header packet of a generation-3 file, in the kit's words where the tool has them.
std::string headerRefusal(const MG3HeaderRefusal &why) {
  switch (why.reason) {
    case MG3HeaderRefusal::kRejectedFlags:
      return "the MG3 image's header has flags that are not read";
    case MG3HeaderRefusal::kWidening:
      return "the MG3 image is stored with the output-widening flag, which is not read";
    case MG3HeaderRefusal::kImageFields:
      // Of the refusals over image fields only the number of planes is put into words; for the
      // others the empty string makes mrsidNotTakenReason fall back on its general sentence.
      if (why.fields != MG3ImageInfo::kOtherPlanesPerBand) return std::string();
      return "the MG3 image has " + counted(why.values.planes, "plane") + " a band; MG3 images are read with " +
             std::to_string(MG3ImageInfo::kPlanesPerBand) + " planes a band only";
    default:
      return std::string();
  }
}

std::string notGreyNorRgb(const std::string &holds) {
  return "the image " + holds + "; MrSID frames are delivered as grey (1 band) or RGB (3 bands) only";
}

std::string sampleTypeName(QVISampleType type) {
  // Unsigned 8- and 16-bit samples have no entry, since those are delivered. The empty name they
  // get tells mrsidSamplesReason that the sample type is not the obstacle.
  static const std::pair<QVISampleType, const char *> names[] = {{QVI_SAMPLE_SINT8, "signed 8-bit"},
                                                                 {QVI_SAMPLE_SINT16, "signed 16-bit"},
                                                                 {QVI_SAMPLE_UINT32, "unsigned 32-bit"},
                                                                 {QVI_SAMPLE_SINT32, "signed 32-bit"},
                                                                 {QVI_SAMPLE_UINT64, "unsigned 64-bit"},
                                                                 {QVI_SAMPLE_SINT64, "signed 64-bit"},
                                                                 {QVI_SAMPLE_FLOAT32, "32-bit floating-point"},
                                                                 {QVI_SAMPLE_FLOAT64, "64-bit floating-point"}};
  for (const auto &name : names)
    if (name.first == type) return name.second;
  return std::string();
}

// The file's images as the adapter opens them; null when the kit does not open the file.
QVIRef<MrSIDImageStageManager> openImages(const std::string &path) {
  QVIRef<MrSIDImageStageManager> manager;
  manager.adopt(MrSIDImageStageManager::create());
  // A manager that fails to initialize is dropped, so callers have a single test to make: a null
  // reference covers both a failed creation and a file the kit does not open.
  if (manager && manager->initialize(QVFilePath(path.c_str()), MrSIDImageReaderInterface::kMemoryAutomatic,
                                     MrSIDImageReaderInterface::kStreamOpenedPerUse) != QV_STATUS_SUCCESS)
    manager = QVIRef<MrSIDImageStageManager>();
  return manager;
}

// Image `index` of the file, as the adapter reads it; null when the kit cannot make it.
QVIRef<QVIImageStage> openImage(MrSIDImageStageManager &manager, uint32_t index) {
  QVIImageStage *stage = nullptr;
  QVIRef<QVIImageStage> held;
  // The stage is adopted only after success; on failure held stays null, whatever createStage did
  // with the pointer.
  if (manager.createStage(index, stage) == QV_STATUS_SUCCESS) held.adopt(stage);
  return held;
}

// Where the first of the file's images whose planes the kit's first decode cannot scan met the end of
// the file.
MG3Shortfall firstShortfall(const std::string &path) {
  QVIRef<MrSIDImageStageManager> manager = openImages(path);
  // The null test is part of the loop condition, so a file the kit does not open goes straight to
  // the empty shortfall at the end.
  for (uint32_t i = 0; manager && i < manager->getNumStages(); ++i) {
    QVIRef<QVIImageStage> stage = openImage(*manager, i);
    // The cast gives null both for a stage that could not be made and for one that is not a
    // generation-3 image. Such an image gets an empty shortfall and the search goes on to the
    // next.
    auto *image = dynamic_cast<MG3SingleImageReader *>(stage.get());
    const MG3Shortfall shortfall = image ? image->findShortfall() : MG3Shortfall();
    if (shortfall.found()) return shortfall;
  }
  return MG3Shortfall();
}

// The pixels of the file's first image as the kit describes them (held with what holds them); no pixel
// when the kit does not open the image.
struct FirstPixel {
  // Declared before the stage because members are destroyed in reverse order: the stage is
  // released before the manager that made it.
  QVIRef<MrSIDImageStageManager> manager;
  QVIRef<QVIImageStage> stage;
  // A borrowed pointer that comes from the stage, so it must not be used after this struct is
  // gone.
  const QVIPixel *pixel = nullptr;
};
FirstPixel firstPixel(const std::string &path) {
  FirstPixel first;
  first.manager = openImages(path);
  // Image 0 exists only if the manager has at least one stage; otherwise pixel stays null, which
  // callers test for.
  if (!first.manager || first.manager->getNumStages() == 0) return first;
  first.stage = openImage(*first.manager, 0);
  if (first.stage) first.pixel = first.stage->getPixelProps();
  return first;
}

// "a coded plane of 40 bytes at byte 1090 needs 1130"
std::string shortfallNeed(const MG3Shortfall &s) {
  const std::string at = " at byte " + std::to_string(s.offset);
  const std::string needs = " needs " + std::to_string(s.end());
  // The text continues the words "where " in mrsidRowsCutReason, hence the small letter and no
  // full stop. For a descriptor the end is given only as a lower limit, and for the descriptor
  // table only the start is told.
  switch (s.need) {
    case MG3Shortfall::kBlockCount:
      return "the planeset's count of blocks" + at + needs;
    case MG3Shortfall::kPlane:
      return "a coded plane of " + counted(s.length, "byte") + at + needs;
    case MG3Shortfall::kDescriptor:
      return "a plane descriptor" + at + " needs at least " + std::to_string(s.end());
    case MG3Shortfall::kTableOffset:
      return "the offset of the planes' descriptor table" + at + needs;
    case MG3Shortfall::kDescriptorTable:
      return "the planes' descriptor table begins" + at;
    default:
      return std::string();
  }
}

}  // namespace

std::string mrsidNotTakenReason(const std::string &path) {
  MrSidFile file(path);
  if (!file.isMrSid()) return std::string();
  // The extension is tested before the content, because under another extension the codec refuses
  // the file whatever its version or header.
  if (!hasMrSidExtension(QVFilePath(path.c_str())))
    return "the file is a MrSID file, but sidcodec.so recognises MrSID files by the extension .sid only";
  const int generation = file.generation();
  if (generation == 0)
    return "the file begins as a MrSID file, but its version byte " + std::to_string(file.versionByte(0)) +
           " names no generation the kit reads";
  std::string reason;
  if (generation == 2) {
    // Only an unsupported version gives a reason here. If the header fails in another way, reason
    // stays empty and the general sentence at the end is used.
    MG2FileHeader header;
    if (header.read(file.stream()) == QV_STATUS_MG2_UNSUPPORTED_VERSION)
      reason = "MG2 version " + versionText(file, 2) + " is not one the kit reads";
  } else {
    MG3FileVersion version;
    if (version.read(file.stream()) != QV_STATUS_SUCCESS) {
      // The caller owns the array that toText returns, so it is held for deletion; if it is null,
      // the version is left out of the sentence.
      std::unique_ptr<char[]> text(version.toText());
      reason = "MG3 file version " + std::string(text ? text.get() : "") + " is not one the kit reads";
    } else if (file.stream().seek(0, QV_SEEK_FROM_START) == QV_STATUS_SUCCESS) {
      reason = headerRefusal(MG3FirstHeaderScan::refusalOf(file.stream()));
    }
  }
  if (!reason.empty()) return reason;
  // Reached only when no check above named a cause, so damage is given as a possibility and not as
  // a finding.
  return "the file begins as a MrSID file of generation " + std::to_string(generation) +
         ", but sidcodec.so cannot open it: it may be damaged or cut short";
}

std::string mrsidSamplesReason(const std::string &path) {
  const FirstPixel first = firstPixel(path);
  if (!first.pixel) return std::string();
  const std::string type = sampleTypeName(first.pixel->getDataType());
  if (type.empty()) return std::string();
  return "the image's samples are " + type + "; MrSID frames are delivered from unsigned 8- and 16-bit samples only";
}

std::string mrsidNoRowsReason(const std::string &path) {
  const FirstPixel first = firstPixel(path);
  if (!first.pixel) return std::string();
  const uint16_t bands = first.pixel->getNumBands();
  const std::string count = std::to_string(bands) + " bands";
  // The colour space is tested before the number of bands. A multiband image with 3 bands would
  // otherwise pass as RGB and get no reason, and a CMYK image would be described by its 4 bands
  // alone.
  if (first.pixel->getColorSpace() == QVI_COLORSPACE_CMYK) return notGreyNorRgb("is CMYK (" + count + ")");
  if (first.pixel->getColorSpace() == QVI_COLORSPACE_MULTIBAND) return notGreyNorRgb("is multiband (" + count + ")");
  return bands == 1 || bands == 3 ? std::string() : notGreyNorRgb("has " + count);
}

std::string mrsidRowsCutReason(const std::string &path) {
  MrSidFile file(path);
  // The search for a shortfall works on generation-3 images only, so the first bytes settle the
  // matter for other files without opening their images.
  if (!file.isMrSid() || file.generation() != 3) return std::string();
  const MG3Shortfall shortfall = firstShortfall(path);
  if (!shortfall.found()) return std::string();
  return "the file ends after " + counted(shortfall.fileLength, "byte") + ", where " + shortfallNeed(shortfall) +
         ": it is cut short, or its header or planes claim more than it holds";
}
