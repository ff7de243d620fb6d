/*
 * Loads the plug-ins of a folder once, then asks their codecs whether they take a file. A plug-in
 * that fails to load is kept as an error and the others are still tried. identify() fills its
 * vectors in the order of plugins_, so one index serves the answers, causes, read errors and
 * lookups, and recogniser() relies on the same order to turn answers into a plug-in.
 */
#include "HostSession.h"

#include <filesystem>

#include "CallWatch.h"
#include "velimcore/VELIMException.h"

HostSession::HostSession(const std::string &pluginFolder) {
  for (const std::string &path : LoadedPlugin::findIn(pluginFolder, &folderProblem_)) {
    std::string error;
    bool ranOut = false;
    auto plugin = LoadedPlugin::load(path, error, &ranOut);
    if (plugin)
      plugins_.push_back(std::move(plugin));
    else
      loadErrors_.push_back(PluginLoadError{std::filesystem::path(path).filename().string(), error, ranOut});
  }
}

// The plug-ins go before the finder they were given.
HostSession::~HostSession() { plugins_.clear(); }

std::vector<int> HostSession::identify(const Velim::FileSpecifier &file) {
  std::vector<int> answers;
  identifyLookups_.clear();
  identifyCauses_.clear();
  identifyRanOut_ = false;
  identifyReadErrors_.clear();
  for (const auto &plugin : plugins_) {
    // Stays -1 without a codec or when the call throws, so neither is taken for the 0 that means
    // recognised.
    int answer = -1;
    // Cleared before each plug-in, so that the list stored below holds its own lookups and not
    // those of the one before.
    finder_.forgetLookups();
    const CallWatch identifying;
    if (plugin->codec() != nullptr) {
      try {
        answer = plugin->codec()->identifyFile(file, &finder_);
      } catch (Velim::VELIMException *e) {
        // The exception comes as a pointer, so catching it means deleting it here.
        delete e;
      }
    }
    answers.push_back(answer);
    identifyRanOut_ = identifyRanOut_ || (answer != 0 && identifying.ranOut());
    identifyCauses_.push_back(answer != 0 ? identifying.cause() : "");
    identifyReadErrors_.push_back(answer != 0 ? identifying.readError() : 0);
    identifyLookups_.push_back(finder_.lookups());
  }
  // The lists are already stored for each plug-in; left in the finder, the last one's would appear
  // twice in lookups().
  finder_.forgetLookups();
  return answers;
}

std::vector<FileLookup> HostSession::lookups() const {
  std::vector<FileLookup> all = finder_.lookups();
  for (const std::vector<FileLookup> &plugin : identifyLookups_) all.insert(all.end(), plugin.begin(), plugin.end());
  return all;
}

bool HostSession::askingRanOut() const {
  for (const PluginLoadError &error : loadErrors_)
    if (error.outOfMemory) return true;
  for (const auto &plugin : plugins_)
    if (plugin->codecRanOut()) return true;
  return identifyRanOut_;
}

LoadedPlugin *HostSession::recogniser(const std::vector<int> &answers) const {
  for (size_t i = 0; i < answers.size() && i < plugins_.size(); ++i)
    if (answers[i] == 0) return plugins_[i].get();
  return nullptr;
}
