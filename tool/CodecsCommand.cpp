/*
 * Lists the plug-ins of a folder as one JSON array, with the codec texts and versions of those
 * that work and an error for the others. The session loads the folder; its load errors and its
 * plug-ins are gathered in one map by file name, and the array is printed from that. An entry with
 * an error also goes to stderr and makes the exit status a failure, but the rest are still listed.
 */
#include "CodecsCommand.h"

#include <map>

#include "CallWatch.h"
#include "CommandExit.h"
#include "HostSession.h"
#include "IncompleteAnswer.h"
#include "JsonText.h"
#include "JsonValue.h"
#include "PluginFolder.h"
#include "Recognition.h"

using json = nlohmann::ordered_json;
using namespace Velim;

namespace {

// The codec's texts and versions; one that memory or a fault of the codec kept from it makes the plug-in's
// entry an error, so that no entry is printed short.
JsonValue describeCodec(const LoadedPlugin &plugin) {
  ImageFormatCodec *codec = plugin.codec();
  if (codec == nullptr) return JsonValue::object("plugin", plugin.fileName(), "error", plugin.noCodecReason());
  const std::string &name = plugin.fileName();
  try {
    int major = 0, minor = 0, build = 0, apiMajor = 0, apiMinor = 0;
    codec->getCodecVersion(major, minor, build);
    codec->getApiVersion(apiMajor, apiMinor);
    // Made right before the count, because it clears the last error: a cause found afterwards then
    // belongs to this call.
    const CallWatch counting;
    const int count = codec->numFormatStrings();
    // A count of 0 may be a true answer or a failure; the watch tells which.
    if (count == 0) IncompleteAnswer::unlessWhole(counting, name + ": its format strings cannot be counted");
    JsonValue formats = json::array();
    for (int i = 0; i < count; ++i)
      formats.push_back(codecText([i](ImageFormatCodec &c, StringBuffer &out) { return c.getFormatString(i, out); },
                                  *codec, name + ": its format string " + std::to_string(i) + " cannot be read"));
    return JsonValue::object(
        "plugin", name, "name",
        codecText(&ImageFormatCodec::getFormatName, *codec, name + ": its format name cannot be read"), "description",
        codecText(&ImageFormatCodec::getFormatDescription, *codec, name + ": its format description cannot be read"),
        "remark", codecText(&ImageFormatCodec::getFormatRemark, *codec, name + ": its format remark cannot be read"),
        "codecVersion", std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build), "apiVersion",
        std::to_string(apiMajor) + "." + std::to_string(apiMinor), "formatStrings", std::move(formats));
  } catch (const IncompleteAnswer &failure) {
    // Replaces the whole entry, so texts already read are dropped.
    return JsonValue::object("plugin", name, "error", failure.what());
  }
}

}  // namespace

// Every plug-in of the folder in name order, each that does not load or makes no codec with its error.
int runCodecs(const CommandLine &line) {
  HostSession session(pluginFolder(line));
  if (!session.folderProblem().empty()) return fail(session.folderProblem());
  // Sorted by file name, which puts failed and loaded plug-ins into one order.
  std::map<std::string, JsonValue> byName;
  for (const PluginLoadError &error : session.loadErrors())
    byName[error.fileName] = JsonValue::object("plugin", error.fileName, "error", error.message);
  for (const auto &plugin : session.plugins()) byName[plugin->fileName()] = describeCodec(*plugin);
  int status = ExitSuccess;
  JsonValue list = json::array();
  for (const auto &entry : byName) {
    // The loop goes on after an error: with two good plug-ins and a broken one, three entries are
    // printed and the status is 1.
    if (entry.second.contains("error")) status = fail(entry.second["error"].get<std::string>());
    list.push_back(entry.second);
  }
  // The status gathered above is kept unless the output itself cannot be written, which is a
  // failure too.
  return printOut(jsonText(list) + "\n", status);
}
