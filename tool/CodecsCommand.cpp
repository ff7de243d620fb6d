#include "CodecsCommand.h"

#include <map>

#include <nlohmann/json.hpp>

#include "CommandExit.h"
#include "HostSession.h"
#include "JsonText.h"
#include "PluginFolder.h"
#include "Recognition.h"

using json = nlohmann::ordered_json;
using namespace Velim;

namespace {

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

}  // namespace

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
  return printOut(jsonText(list) + "\n", status);
}
