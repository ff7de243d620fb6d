#include "Commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "FrameReport.h"
#include "JsonText.h"
#include "MemoryWatch.h"
#include "OneLine.h"
#include "ProtectedFiles.h"
#include "ReadCommand.h"
#include "Recognition.h"
#include "StandardDescriptors.h"
#include "ToolUsage.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"
#include "velimcore/VELIMException.h"

using json = nlohmann::ordered_json;
using namespace Velim;

namespace {

std::string toolFolder() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  return std::filesystem::path(std::string(path, static_cast<size_t>(length))).parent_path().string();
}

int print(const json &value, int status) { return printOut(jsonText(value) + "\n", status); }

json describeCodec(const LoadedPlugin &plugin) {
  ImageFormatCodec *codec = plugin.codec();
  if (codec == nullptr) return json{{"plugin", plugin.fileName()}, {"error", plugin.noCodecReason()}};
  int major = 0, minor = 0, build = 0, apiMajor = 0, apiMinor = 0;
  codec->getCodecVersion(major, minor, build);
  codec->getApiVersion(apiMajor, apiMinor);
  json formats = json::array();
  for (int i = 0; i < codec->numFormatStrings(); ++i) {
    StringBuffer format;
    codec->getFormatString(i, format);
    formats.push_back(format.utf8());
  }
  return json{{"plugin", plugin.fileName()},
              {"name", codecText(&ImageFormatCodec::getFormatName, *codec)},
              {"description", codecText(&ImageFormatCodec::getFormatDescription, *codec)},
              {"remark", codecText(&ImageFormatCodec::getFormatRemark, *codec)},
              {"codecVersion", std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build)},
              {"apiVersion", std::to_string(apiMajor) + "." + std::to_string(apiMinor)},
              {"formatStrings", formats}};
}

// Every plug-in of the folder in name order, each that does not load or makes no codec with its error.
int runCodecs(const CommandLine &line) {
  HostSession session(pluginFolder(line));
  if (!session.folderProblem().empty()) return fail(session.folderProblem());
  std::map<std::string, json> byName;
  for (const PluginLoadError &error : session.loadErrors())
    byName[error.fileName] = json{{"plugin", error.fileName}, {"error", error.message}};
  for (const auto &plugin : session.plugins()) byName[plugin->fileName()] = describeCodec(*plugin);
  int status = ExitSuccess;
  json list = json::array();
  for (const auto &entry : byName) {
    if (entry.second.contains("error")) status = fail(entry.second["error"].get<std::string>());
    list.push_back(entry.second);
  }
  return print(list, status);
}

int runInfo(const CommandLine &line) {
  const std::string path = line.arguments.at(0);
  HostSession session(pluginFolder(line));
  if (!session.folderProblem().empty()) return fail(session.folderProblem());
  json report{{"file", path}};
  std::string error;
  std::unique_ptr<ReadImageFileInterface> readFile = openWithRecogniser(session, path, report, error);
  if (!readFile) return fail(error);
  try {
    int frames = readFile->numFrames();
    report["numFrames"] = frames;
    report["frames"] = json::array();
    for (int i = 0; i < frames; ++i) {
      const MemoryWatch opening;
      std::unique_ptr<ReadImageFileFrameInterface> frame(readFile->openFrame(i));
      const std::string error = std::string("cannot be opened") + opening.cause();
      report["frames"].push_back(frame ? describeFrame(i, *frame, report["plugin"].get<std::string>(), path)
                                       : json{{"index", i}, {"error", error}});
    }
  } catch (VELIMException *e) {
    error = path + ": " + e->message().utf8();
    delete e;
    return fail(error);
  }
  return print(report, ExitSuccess);
}

const Subcommand subcommands[] = {
    {{"codecs", {"plugin-dir"}, false}, usage::codecs, runCodecs},
    {{"info", {"plugin-dir"}, true}, usage::info, runInfo},
    {{"read", {"plugin-dir", "frame", "out", "region", "subsample"}, true}, usage::read, runRead},
};

}  // namespace

const Subcommand *findSubcommand(const std::string &name) {
  for (const Subcommand &subcommand : subcommands)
    if (name == subcommand.syntax.command) return &subcommand;
  return nullptr;
}

void warn(const std::string &message) { std::cerr << "velim: " << oneLine(message) << "\n"; }

int fail(const std::string &message, int status) {
  warn(message);
  return status;
}

int printOut(const std::string &text, int status) {
  // What velim prints is its answer: given to the /dev/null that stands in for a closed standard
  // output, it would be lost with a status of success.
  if (StandardDescriptors::closedAtStart(STDOUT_FILENO))
    return fail(std::string("cannot write the standard output: ") + std::strerror(EBADF));
  errno = 0;
  std::cout << text << std::flush;
  if (std::cout) return status;
  return fail(std::string("cannot write the standard output: ") + (errno ? std::strerror(errno) : "the write failed"));
}

std::string pluginFolder(const CommandLine &line) {
  return line.has("plugin-dir") ? line.option("plugin-dir") : toolFolder();
}

std::string logFileProblem(const CommandLine &line) {
  const char *log = std::getenv("CPL_LOG");
  if (log == nullptr || *log == '\0') return std::string();
  ProtectedFiles files;
  for (const std::string &file : line.arguments) files.addRead(file);
  files.addRegistry();
  files.addDataFolders();
  files.addLoaded(pluginFolder(line));
  return files.logRefusal(log);
}
