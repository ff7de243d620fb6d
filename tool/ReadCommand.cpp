#include "ReadCommand.h"

#include <climits>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "CallWatch.h"
#include "CommandExit.h"
#include "Counted.h"
#include "GdalLoading.h"
#include "HostSession.h"
#include "IncompleteAnswer.h"
#include "JsonValue.h"
#include "OutputFile.h"
#include "PluginFolder.h"
#include "PnmWriter.h"
#include "ProtectedFiles.h"
#include "Recognition.h"
#include "RefusalReason.h"
#include "RowReader.h"
#include "SubSampledSize.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"
#include "velimcore/VELIMException.h"

using namespace Velim;

namespace {

// The option's integers, or why they are not what the option takes (`wanted`, read by `accepted`; numbers
// from `lowest` to the host interface's largest).
template <typename Accepted>
bool optionIntegers(const CommandLine &line, const std::string &name, size_t count, const std::string &wanted,
                    int lowest, Accepted accepted, std::vector<int> &values, std::string &error) {
  const std::string given = line.option(name);
  const IntegerList read = parseIntegers(given, count, values);
  if (read == IntegerList::OutOfRange)
    error = "--" + name + " " + given + " is out of range: it takes numbers from " + std::to_string(lowest) + " to " +
            std::to_string(INT_MAX);
  else if (read == IntegerList::Malformed || !accepted(values))
    error = "--" + name + " needs " + wanted + ", not " + given;
  return error.empty();
}

// The frame and the request from the options; false with `error` set for a missing or malformed one.
bool readOptions(const CommandLine &line, int &frame, RowRequest &request, std::string &error) {
  std::vector<int> values;
  const auto any = [](const std::vector<int> &) { return true; };
  const auto notNegative = [](const std::vector<int> &v) { return v[0] >= 0; };
  const auto positive = [](const std::vector<int> &v) { return v[0] > 0 && v[1] > 0; };
  if (!line.has("frame"))
    error = "read needs --frame N";
  else if (!optionIntegers(line, "frame", 1, "a frame number (0 or more)", 0, notNegative, values, error))
    return false;
  else if (!line.has("out"))
    error = "read needs --out OUT";
  else if (line.option("out").empty())
    error = "--out needs a file name";
  if (!error.empty()) return false;
  frame = values[0];
  if (line.has("region")) {
    if (!optionIntegers(line, "region", 4, "ROW0,COL0,ROW1,COL1", INT_MIN, any, values, error)) return false;
    request.region = true;
    request.firstRow = values[0];
    request.firstColumn = values[1];
    request.lastRow = values[2];
    request.lastColumn = values[3];
  }
  if (line.has("subsample")) {
    if (!optionIntegers(line, "subsample", 2, "ROWS,COLS above 0", 1, positive, values, error)) return false;
    request.subsample = true;
    request.rows = values[0];
    request.columns = values[1];
  }
  return true;
}

// Why the output may not be written: under any name, it is a file the read opens, the environment
// names (GDAL's log where the read may load GDAL) or velim loads, has open or has mapped now, or a file of
// GDAL's or PROJ's data.
std::string outputTakenBy(const OutputFile &output, const std::string &path, ReadImageFileInterface &readFile,
                          const HostSession &session, const std::string &pluginFolder) {
  ProtectedFiles files;
  files.addRead(path);
  for (int i = 0; i < readFile.numFiles(); ++i) {
    // A file that memory kept the codec from naming would be one that OUT could be.
    const CallWatch naming;
    const std::string name = readFile.getFileSpecifierAt(i).utf8();
    if (name.empty()) IncompleteAnswer::unlessWhole(naming, "the files it is read from cannot be named");
    files.addRead(name);
  }
  // Every file a codec looked up: read when it was found, and named by the file that referred to it
  // wherever it was looked for when it was not.
  for (const FileLookup &lookup : session.lookups()) {
    if (!lookup.found.empty()) {
      files.addRead(lookup.found);
      continue;
    }
    for (const std::string &candidate : lookup.candidates) files.addNamed(candidate, lookup.referencing);
  }
  if (mayLoadGdal(path)) files.addLog();
  files.addEnvironment(pluginFolder);
  return files.refusal(output);
}

std::string frameCount(int frames) {
  return frames == 0 ? "no frames" : std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

// `failure`, then what FILE says of it (`explain`, which reads FILE again) or else `fallback`: "FILE:
// frame 0 gives no rows: the header says ...". A read of FILE that fails in the explanation is said
// instead.
std::string explained(const std::string &path, const std::string &failure, const std::string &fallback,
                      const std::function<std::string()> &explain) {
  const CallWatch explaining;
  const std::string reason = explain();
  if (explaining.readError() != 0) return CallWatch::readFailure(path, explaining.readError());
  const std::string why = reason.empty() ? fallback : reason;
  return why.empty() ? failure : failure + ": " + why;
}

// Reads the frame into the output; answers the exit status. A frame that gives no rows is reported with
// what its file says of it where the tool can read that. Whether OUT may be written is asked just before
// anything reaches it, and again before a temporary file takes its name, the read having opened and
// mapped files since.
int readFrame(ReadImageFileInterface &readFile, const std::string &path, const std::string &plugin, int index,
              RowRequest request, OutputFile &output, const std::function<std::string()> &outputTaken) {
  const std::string frameName = path + ": frame " + std::to_string(index);
  const CallWatch opening;
  std::unique_ptr<ReadImageFileFrameInterface> frame(readFile.openFrame(index));
  if (!frame) return fail(opening.said(frameName + " cannot be opened", path));
  int rows = 0, columns = 0;
  frame->getSize(rows, columns);
  if (rows <= 0 || columns <= 0)
    return fail(explained(path, frameName + " gives no rows",
                          "it has " + counted(rows, "row") + " and " + counted(columns, "column"),
                          [&] { return noRowsReason(plugin, path); }));
  std::string error = request.region ? regionProblem(request, rows, columns) : std::string();
  if (!error.empty()) return fail(path + ": " + error);
  const CallWatch checking;
  if (!checkSubSampledSize(*frame, request, plugin, path, error)) return fail(checking.said(path + ": " + error, path));
  std::string taken = outputTaken();
  if (!taken.empty()) return fail(taken);
  if (!output.open()) return fail(output.error());
  PnmWriter writer(output);
  RowsFailure failure;
  const bool read = readRows(*frame, request, writer, error, &failure);
  // A temporary file that stays behind is said beside the reason the read failed.
  const auto failWithOutput = [&](const std::string &message) {
    const int status = fail(message);
    const std::string left = output.abandon();
    return left.empty() ? status : fail(left);
  };
  if (read && output.writesAtCommit() && !(taken = outputTaken()).empty()) return failWithOutput(taken);
  if (output.failed() || (read && !output.commit())) return fail(output.error());
  if (failure.readError != 0) return failWithOutput(CallWatch::readFailure(path, failure.readError));
  if (failure.noRows)
    return failWithOutput(
        explained(path, frameName + " gives no rows", error, [&] { return noRowsReason(plugin, path); }));
  if (read) return ExitSuccess;
  if (!failure.rowUnread) return failWithOutput(path + ": " + error);
  return failWithOutput(explained(path, path + ": " + error, "", [&] { return rowsUnreadReason(plugin, path); }));
}

}  // namespace

int runRead(const CommandLine &line) {
  int index = 0;
  RowRequest request;
  std::string error;
  if (!readOptions(line, index, request, error)) return fail(error, ExitUsage);
  const std::string path = line.arguments.at(0);
  // A descriptor that OUT names is looked at before the plug-ins and FILE take any number.
  OutputFile output(line.option("out"));
  HostSession session(pluginFolder(line));
  if (!session.folderProblem().empty()) return fail(session.folderProblem());
  // An object from the start: a value made one by its first member's insertion is left, when that
  // allocation fails, as one that its destructor cannot free.
  JsonValue report = JsonValue::object();
  try {
    std::unique_ptr<ReadImageFileInterface> readFile = openWithRecogniser(session, path, report, error);
    if (!readFile) return fail(error);
    const CallWatch counting;
    const int frames = readFile->numFrames();
    if (frames <= 0) IncompleteAnswer::unlessWhole(counting, "its frames cannot be counted");
    if (index >= frames)
      return fail(path + ": frame " + std::to_string(index) + " is out of range: the file has " + frameCount(frames));
    const auto outputTaken = [&] { return outputTakenBy(output, path, *readFile, session, pluginFolder(line)); };
    return readFrame(*readFile, path, report["plugin"].get<std::string>(), index, request, output, outputTaken);
  } catch (VELIMException *e) {
    const std::unique_ptr<VELIMException> thrown(e);
    return fail(path + ": " + thrown->message().utf8());
  } catch (const IncompleteAnswer &failure) {
    return fail(path + ": " + failure.what());
  }
}
