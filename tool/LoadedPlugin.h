// One deliverable loaded as the host loads it: dlopen, then its newFormatCodec. Destroying it deletes
// the codec and then unloads the library, so everything the codec opened must be gone before.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "velimcore/ImageFormatCodec.h"

class LoadedPlugin {
 public:
  // The plug-ins (`*codec.so`, whatever kind of file each is) of a folder, sorted by name. With `problem`
  // given, it is set, and nothing is found, when the folder is empty (velim's own, not found), does not
  // exist, is not a folder, cannot be listed to its end or holds no plug-in.
  static std::vector<std::string> findIn(const std::string &folder, std::string *problem = nullptr);
  // Null with `error` set when the path is no regular file (a FIFO, a device, a folder), the library
  // does not load or has no newFormatCodec; `ranOut`, when given, is then set when the load ran out of
  // memory (the error then begins "out of memory"). A library that loads but makes no codec gives a
  // plug-in whose codec() is null.
  static std::unique_ptr<LoadedPlugin> load(const std::string &path, std::string &error, bool *ranOut = nullptr);

  ~LoadedPlugin();
  LoadedPlugin(const LoadedPlugin &) = delete;
  LoadedPlugin &operator=(const LoadedPlugin &) = delete;

  const std::string &fileName() const { return fileName_; }
  Velim::ImageFormatCodec *codec() const { return codec_; }
  // Why the plug-in made no codec: memory ran out while it made one, or its language resource library is
  // missing, lies in a folder whose name the plug-ins read as another's, lies beyond the path length the
  // plug-ins accept, or does not load.
  std::string noCodecReason() const;
  // Whether the plug-in made no codec because memory ran out.
  bool codecRanOut() const { return codec_ == nullptr && codecRanOut_; }

 private:
  LoadedPlugin(void *library, std::string path);
  void *library_;
  std::string path_;
  std::string fileName_;
  Velim::ImageFormatCodec *codec_ = nullptr;
  bool codecRanOut_ = false;
};
