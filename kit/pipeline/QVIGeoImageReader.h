// A reader that may take its geo placement from a world file.
#pragma once

#include "QVIImageReader.h"

namespace Quovane {

class QVFilePath;
class QVIOStreamInf;

class QVIGeoImageReader : public QVIImageReader {
 public:
  // Stores the flag, then gives the reader an empty metadata database.
  QVStatusCode initialize(bool useWorldFile);
  bool getUseWorldFile() const { return useWorldFile_; }

  // Parses the world-file text of the stream into the geo coordinate (found set on success). With the
  // flag off and honourFlag set nothing happens.
  QVStatusCode readWorldFile(QVIOStreamInf &stream, bool &found, bool honourFlag);
  // The same with the world file found next to the image path; a missing file leaves found false.
  QVStatusCode readWorldFileForImage(const QVFilePath &imagePath, bool &found, bool honourFlag);

 private:
  bool useWorldFile_ = true;
};

}  // namespace Quovane
