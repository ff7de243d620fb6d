/*
 * Opens FILE with the codec that recognises it and gathers the report frame by frame, printing it
 * once at the end. A failure before the file is open, or an exception from the host interface,
 * ends the command without a report. A later failure cuts the report short, but what was gathered
 * is still printed, with a failing status and a warning.
 */
#include "InfoCommand.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "CallWatch.h"
#include "CommandExit.h"
#include "FrameReport.h"
#include "HostSession.h"
#include "IncompleteAnswer.h"
#include "JsonText.h"
#include "JsonValue.h"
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
  // The first part of the answer that cannot be read ends it: what came before is printed, and the
  // exit status says that the answer is not whole.
  std::string failure;
  try {
    // Declared after the session, so that the file, and each frame opened from it, is gone before
    // the session unloads the library that holds their code.
    std::unique_ptr<ReadImageFileInterface> readFile = openWithRecogniser(session, path, report, error);
    if (!readFile) return fail(error);
    const CallWatch counting;
    const int frames = readFile->numFrames();
    // Zero frames with no cause is accepted and gives an empty list. Otherwise this throws before
    // "numFrames" is set, so the report holds neither member.
    if (frames <= 0) IncompleteAnswer::unlessWhole(counting, "its frames cannot be counted");
    report["numFrames"] = frames;
    report["frames"] = json::array();
    // The first failure stops the loop: if frame 2 of 5 fails, frames 3 and 4 are not tried,
    // though "numFrames" still says 5.
    for (int i = 0; i < frames && failure.empty(); ++i) {
      const CallWatch opening;
      std::unique_ptr<ReadImageFileFrameInterface> frame(readFile->openFrame(i));
      if (frame) {
        try {
          report["frames"].push_back(describeFrame(i, *frame, report["plugin"].get<std::string>(), path, &failure));
        } catch (const IncompleteAnswer &cut) {
          // The throw comes before push_back runs, so this frame has no entry, unlike one cut
          // short through `failure`.
          failure = path + ": frame " + std::to_string(i) + ": " + cut.what();
        }
        continue;
      }
      const std::string said = opening.said("cannot be opened", path);
      report["frames"].push_back(JsonValue::object("index", i, "error", said));
      failure = opening.readError() != 0 ? said : path + ": frame " + std::to_string(i) + " " + said;
    }
  } catch (VELIMException *e) {
    const std::unique_ptr<VELIMException> thrown(e);
    return fail(path + ": " + thrown->message().utf8());
  } catch (const IncompleteAnswer &cut) {
    failure = path + ": " + cut.what();
  }
  const int status = printOut(jsonText(report) + "\n", failure.empty() ? ExitSuccess : ExitFileFailure);
  if (!failure.empty()) warn(failure);
  return status;
}
