/*
 * Carries out the read command: parses the options, opens the input through a codec, checks the
 * request against the file and copies the rows of one frame to the output. The checks run from
 * cheap to costly, and the output is opened only when all of them have passed, so a refused
 * request leaves the destination untouched. Problems travel as text in error until fail turns them
 * into an exit status.
 */
#include "ReadCommand.h"

#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "FileAccess.h"
#include "OutputFile.h"
#include "PnmWriter.h"
#include "Recognition.h"
#include "RowReader.h"
#include "SubSampledSize.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"
#include "velimcore/VELIMException.h"

using namespace Velim;

namespace {

// The frame and the request from the options; false with `error` set for a missing or malformed one.
bool readOptions(const CommandLine &line, int &frame, RowRequest &request, std::string &error) {
  std::vector<int> values;
  // The chain stops at the first problem; values[0] is looked at only after parseIntegers has
  // succeeded.
  if (!line.has("frame"))
    error = "read needs --frame N";
  else if (!parseIntegers(line.option("frame"), 1, values) || values[0] < 0)
    error = "--frame needs a frame number (0 or more), not " + line.option("frame");
  else if (!line.has("out"))
    error = "read needs --out OUT";
  else if (line.option("out").empty())
    error = "--out needs a file name";
  if (!error.empty()) return false;
  frame = values[0];
  if (line.has("region")) {
    // Only the form is checked here; whether the corners suit the frame is checked in readFrame,
    // once its size is known.
    if (!parseIntegers(line.option("region"), 4, values)) {
      error = "--region needs ROW0,COL0,ROW1,COL1, not " + line.option("region");
      return false;
    }
    request.region = true;
    request.firstRow = values[0];
    request.firstColumn = values[1];
    request.lastRow = values[2];
    request.lastColumn = values[3];
  }
  if (line.has("subsample")) {
    if (!parseIntegers(line.option("subsample"), 2, values) || values[0] <= 0 || values[1] <= 0) {
      error = "--subsample needs ROWS,COLS above 0, not " + line.option("subsample");
      return false;
    }
    request.subsample = true;
    request.rows = values[0];
    request.columns = values[1];
  }
  return true;
}

// Why the output may not be written: it is the input or a file the read file opens, under any name.
std::string outputTakenBy(const OutputFile &output, const std::string &path, ReadImageFileInterface &readFile) {
  FileIdentity out;
  // With nothing at the destination yet, there is no file it could coincide with.
  if (!output.existingIdentity(out)) return std::string();
  std::vector<std::string> read{path};
  for (int i = 0; i < readFile.numFiles(); ++i) read.push_back(readFile.getFileSpecifierAt(i).utf8());
  for (const std::string &file : read) {
    FileIdentity identity;
    // Identities are compared rather than names, so a symlink or hard link to an input is caught
    // as well. A file without an identity cannot match and is passed over.
    if (!identityOf(file, identity) || !(identity == out)) continue;
    const std::string name = output.path() == "-" ? "the standard output" : output.path();
    // The names only choose the wording: ./a.sid and a.sid normalise to the same name, while a
    // link gets the longer message that gives both.
    const bool sameName =
        std::filesystem::path(file).lexically_normal() == std::filesystem::path(output.path()).lexically_normal();
    return (sameName ? name + " is read by this command"
                     : name + " is the same file as " + file + ", which this command reads") +
           "; choose another --out";
  }
  return std::string();
}

std::string frameCount(int frames) {
  return frames == 0 ? "no frames" : std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

// Reads the frame into the output; answers the exit status.
int readFrame(ReadImageFileInterface &readFile, const std::string &path, int index, RowRequest request,
              OutputFile &output) {
  std::unique_ptr<ReadImageFileFrameInterface> frame(readFile.openFrame(index));
  if (!frame) return fail(path + ": frame " + std::to_string(index) + " cannot be opened");
  int rows = 0, columns = 0;
  frame->getSize(rows, columns);
  std::string error = request.region ? regionProblem(request, rows, columns) : std::string();
  // checkSubSampledSize can switch request.subsample off when the size asked for is the full one,
  // so it has to run before readRows; request is a copy, which keeps that change local.
  if (!error.empty() || !checkSubSampledSize(*frame, request, error)) return fail(path + ": " + error);
  if (!output.open()) return fail(output.error());
  PnmWriter writer(output);
  const bool read = readRows(*frame, request, writer, error);
  // The output's failure goes first because it holds the system's reason, where readRows says only
  // that the rows cannot be written. commit runs only after a complete read.
  if (output.failed() || (read && !output.commit())) return fail(output.error());
  // After a failed read nothing is committed, and the destructor of the caller's output removes
  // the temporary file.
  return read ? ExitSuccess : fail(path + ": " + error);
}

}  // namespace

int runRead(const CommandLine &line) {
  int index = 0;
  RowRequest request;
  std::string error;
  if (!readOptions(line, index, request, error)) return fail(error, ExitUsage);
  const std::string path = line.arguments.at(0);
  // Declared before readFile so that it is destroyed after it: the file object goes while its
  // session still exists.
  HostSession session(pluginFolder(line));
  if (!session.folderProblem().empty()) return fail(session.folderProblem());
  nlohmann::ordered_json report;
  std::unique_ptr<ReadImageFileInterface> readFile = openWithRecogniser(session, path, report, error);
  if (!readFile) return fail(error);
  try {
    const int frames = readFile->numFrames();
    // Frames count from 0, so a file with 3 frames takes 0 to 2; readOptions has already refused
    // negative numbers.
    if (index >= frames)
      return fail(path + ": frame " + std::to_string(index) + " is out of range: the file has " + frameCount(frames));
    OutputFile output(line.option("out"));
    const std::string taken = outputTakenBy(output, path, *readFile);
    if (!taken.empty()) return fail(taken);
    return readFrame(*readFile, path, index, request, output);
  } catch (VELIMException *e) {
    // The exception is thrown as a pointer and this handler deletes it, so its message is copied
    // out first. By now unwinding has destroyed the output, and an uncommitted temporary file with
    // it.
    error = e->message().utf8();
    delete e;
    return fail(path + ": " + error);
  }
}
