// Base of the stores that hold the coded planes of one MG3 image for its decoders.
#pragma once

namespace Quovane {

class MG3ImageInfo;

class MG3PlaneStore {
 public:
  explicit MG3PlaneStore(const MG3ImageInfo &info) : info_(info) {}
  virtual ~MG3PlaneStore() = default;
  MG3PlaneStore(const MG3PlaneStore &) = delete;
  MG3PlaneStore &operator=(const MG3PlaneStore &) = delete;

  const MG3ImageInfo &getImageInfo() const { return info_; }

 protected:
  const MG3ImageInfo &info_;
};

}  // namespace Quovane
