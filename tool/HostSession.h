// What the host holds while it works with plug-ins: the finder it hands the codecs (alive as long as
// they are) and the loaded plug-ins of one folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "LoadedPlugin.h"
#include "RecordingFinder.h"

// A plug-in that could not be loaded: its file name, why, and whether it was for memory.
struct PluginLoadError {
  std::string fileName;
  std::string message;
  bool outOfMemory;
};

class HostSession {
 public:
  explicit HostSession(const std::string &pluginFolder);
  ~HostSession();

  // Set when the folder does not exist, is not a folder or holds no plug-in; nothing is loaded then.
  const std::string &folderProblem() const { return folderProblem_; }
  const std::vector<std::unique_ptr<LoadedPlugin>> &plugins() const { return plugins_; }
  // Plug-ins that could not be loaded, one message each.
  const std::vector<PluginLoadError> &loadErrors() const { return loadErrors_; }
  Velim::FindFileInterface *finder() { return &finder_; }

  // Every codec's identifyFile answer (-1 for a plug-in without a codec), in plug-in order.
  std::vector<int> identify(const Velim::FileSpecifier &file);
  // Every lookup of the last identify and since (an open, say), of every plug-in.
  std::vector<FileLookup> lookups() const;
  // Why the plug-in of that index, during the last identify, answered that it does not take the file,
  // when memory ran out or it met a fault (CallWatch::cause); else empty.
  const std::string &identifyCause(size_t plugin) const { return identifyCauses_.at(plugin); }
  // Whether a plug-in could not be asked whole during the last identify for memory: it did not load, made
  // no codec, or its answer came where memory ran out.
  bool askingRanOut() const;
  // The errno of a read of the file that failed during the last identify of that plug-in, when it
  // answered that it does not take the file (CallWatch::readError); else 0.
  int identifyReadError(size_t plugin) const { return identifyReadErrors_.at(plugin); }
  // The first plug-in whose answer is 0, or null.
  LoadedPlugin *recogniser(const std::vector<int> &answers) const;

 private:
  RecordingFinder finder_;
  std::string folderProblem_;
  std::vector<std::unique_ptr<LoadedPlugin>> plugins_;
  std::vector<PluginLoadError> loadErrors_;
  std::vector<std::vector<FileLookup>> identifyLookups_;
  std::vector<std::string> identifyCauses_;
  bool identifyRanOut_ = false;
  std::vector<int> identifyReadErrors_;
};
