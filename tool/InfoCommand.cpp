#include "InfoCommand.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "CommandExit.h"
#include "FrameReport.h"
#include "HostSession.h"
#include "JsonText.h"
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
  return printOut(jsonText(report) + "\n", ExitSuccess);
}
