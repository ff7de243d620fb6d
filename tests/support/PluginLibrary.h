// A deliverable loaded the way the host loads one (dlopen by path), with access to its exports.
#pragma once

#include <string>

class PluginLibrary {
 public:
  explicit PluginLibrary(const std::string &path);
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary &) = delete;
  PluginLibrary &operator=(const PluginLibrary &) = delete;

  bool loaded() const { return handle_ != nullptr; }
  // The loader's message when the library did not load.
  const std::string &error() const { return error_; }
  // An export's address, or null.
  void *symbol(const char *name) const;

 private:
  void *handle_;
  std::string error_;
};

// The folder of the deliverables: VELIM_BIN_DIR, else "bin" beside the folder of this program.
std::string deliverableFolder();
