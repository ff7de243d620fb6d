#include "InfoCommand.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "CommandExit.h"
#include "FrameReport.h"
#include "HostSession.h"
#include "IncompleteAnswer.h"
#include "JsonText.h"
#include "JsonValue.h"
#include "MemoryWatch.h"
#include "PluginFolder.h"
#include "Recognition.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"
#include "velimcore/VELIMException.h"

using json = nlohmann::ordered_json;
using namespace Velim;

int runInfo(const CommandLine &line) {
  const std::string path = line.arguments.at(0);
  HostSession session(pluginFolder(line));
  if (!session.folderProblem().empty()) return fail(session.folderProblem());
  JsonValue report = JsonValue::object("file", path);
  std::string error;
  try {
    std::unique_ptr<ReadImageFileInterface> readFile = openWithRecogniser(session, path, report, error);
    if (!readFile) return fail(error);
    const MemoryWatch counting;
    const int frames = readFile->numFrames();
    if (frames <= 0) IncompleteAnswer::unlessWhole(counting, "its frames cannot be counted");
    report["numFrames"] = frames;
    report["frames"] = json::array();
    for (int i = 0; i < frames; ++i) {
      const MemoryWatch opening;
      std::unique_ptr<ReadImageFileFrameInterface> frame(readFile->openFrame(i));
      // A frame that does not open is listed as such, unless memory or a fault kept it from opening.
      if (!frame) IncompleteAnswer::unlessWhole(opening, "frame " + std::to_string(i) + " cannot be opened");
      report["frames"].push_back(frame ? describeFrame(i, *frame, report["plugin"].get<std::string>(), path)
                                       : JsonValue::object("index", i, "error", "cannot be opened"));
    }
  } catch (VELIMException *e) {
    const std::unique_ptr<VELIMException> thrown(e);
    return fail(path + ": " + thrown->message().utf8());
  } catch (const IncompleteAnswer &failure) {
    return fail(path + ": " + failure.what());
  }
  return printOut(jsonText(report) + "\n", ExitSuccess);
}
