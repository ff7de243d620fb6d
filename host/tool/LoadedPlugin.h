// One deliverable loaded as the host loads it: dlopen, then its newFormatCodec. Destroying it deletes
// the codec and then unloads the library, so everything the codec opened must be gone before.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "velimcore/ImageFormatCodec.h"

class LoadedPlugin {
 public:
  // The plug-ins (`*codec.so`) of a folder, sorted by name.
  static std::vector<std::string> findIn(const std::string &folder);
  // Null with `error` set when the library does not load or has no newFormatCodec. A library that
  // loads but makes no codec gives a plug-in whose codec() is null.
  static std::unique_ptr<LoadedPlugin> load(const std::string &path, std::string &error);

  ~LoadedPlugin();
  LoadedPlugin(const LoadedPlugin &) = delete;
  LoadedPlugin &operator=(const LoadedPlugin &) = delete;

  const std::string &fileName() const { return fileName_; }
  Velim::ImageFormatCodec *codec() const { return codec_; }

 private:
  LoadedPlugin(void *library, std::string fileName, Velim::ImageFormatCodec *codec);
  void *library_;
  std::string fileName_;
  Velim::ImageFormatCodec *codec_;
};
