/*
 * Carries out the codecs, info and read subcommands: it loads the plug-ins of a folder, lets their
 * codecs identify a file, and turns what the chosen codec delivers into JSON or a PNM image. The
 * info and read commands share openWithRecogniser, which leads from a path to an open file; then
 * info describes the frames and read copies rows into a PnmWriter. In both, the session is
 * declared before the file and the frames, so these are destroyed first, as a plug-in needs before
 * its library is unloaded.
 */
#include "Commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "FileAccess.h"
#include "FrameReport.h"
#include "HostSession.h"
#include "JsonText.h"
#include "PnmWriter.h"
#include "RowReader.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"
#include "velimcore/VELIMException.h"

using json = nlohmann::ordered_json;
using namespace Velim;

namespace {

const char toolUsage[] =
    "usage: velim <command> [--plugin-dir DIR] ...\n"
    "Loads the codec plug-ins (*codec.so) of a folder the way the host does and drives them.\n"
    "  codecs                 list each plug-in's format name, description, versions and format strings\n"
    "  info FILE              identify FILE with every codec, open it with the first that answers 0 and\n"
    "                         print its frames, properties and correlation as JSON\n"
    "  read FILE --frame N --out OUT.pnm [--region ROW0,COL0,ROW1,COL1] [--subsample ROWS,COLS]\n"
    "                         write the rows of frame N as PGM (8- or 16-bit grey) or PPM (RGB)\n"
    "--plugin-dir DIR: where the plug-ins are; by default the folder that holds velim.\n"
    "`velim <command> --help` tells more about one command.\n";

const char codecsUsage[] =
    "usage: velim codecs [--plugin-dir DIR]\n"
    "Prints a JSON array with one object per plug-in: file, format name, description, remark, codec\n"
    "version, API version and format strings. A plug-in that makes no codec (its language resource\n"
    "library is missing) is listed with an error; it and any plug-in that does not load are also\n"
    "reported on stderr, and the exit status is then 1.\n";

const char infoUsage[] =
    "usage: velim info [--plugin-dir DIR] FILE\n"
    "Asks every codec identifyFile, opens FILE with the first that answers 0 and prints one JSON\n"
    "object: the codec, each codec's answer, and per frame its index, rows, columns, bits per pixel,\n"
    "colour and data model, every property (name, identifier, type, value) and the correlation.\n"
    "Texts are printed as UTF-8; bytes of a property value that are not valid UTF-8 are shown as the\n"
    "replacement character U+FFFD.\n";

const char readUsage[] =
    "usage: velim read [--plugin-dir DIR] FILE --frame N --out OUT.pnm [--region ROW0,COL0,ROW1,COL1]\n"
    "                  [--subsample ROWS,COLS]\n"
    "Delivers the rows of frame N through the frame's row iterator and writes them as PGM (8-bit grey;\n"
    "16-bit grey as 16-bit PGM) or PPM (RGB from 4-byte pixels).\n"
    "--region: the rectangle to read, row first, both corners inclusive; it must lie inside the frame.\n"
    "--subsample: the wanted delivered size, rows first; the codec delivers the nearest size it can.\n";

// Finds the running program through the /proc/self/exe link, so the answer does not depend on the
// working directory: /opt/velim/velim gives /opt/velim. When the link cannot be read, the current
// folder stands in.
std::string toolFolder() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  // readlink writes no terminating null, so the string is built from the returned length.
  return std::filesystem::path(std::string(path, static_cast<size_t>(length))).parent_path().string();
}

std::string pluginFolder(const CommandLine &line) {
  auto found = line.options.find("plugin-dir");
  return found != line.options.end() ? found->second : toolFolder();
}

int fail(const std::string &message) {
  std::cerr << "velim: " << message << "\n";
  return 1;
}

// Prints the JSON and its newline; a standard output that cannot take it all is a failure too.
int print(const json &value, int status) {
  // Cleared first, because a stale value from an earlier call would otherwise be given as the
  // reason for a failed write.
  errno = 0;
  // The flush makes a full disk show up here, while the exit status can still change; without it
  // the buffered text might fail only at exit.
  std::cout << jsonText(value) << "\n" << std::flush;
  if (std::cout) return status;
  return fail(std::string("cannot write the standard output: ") + (errno ? std::strerror(errno) : "the write failed"));
}

// The codecs take their display texts from the resource library beside them and make no codec without it.
std::string noCodecReason(const LoadedPlugin &plugin) {
  const std::string name = plugin.fileName();
  // The name is cut at its last dot: fastcodec.so gives the stem fastcodec, and so
  // fastcodecenu.dll in the message.
  const std::string stem = name.substr(0, name.rfind('.'));
  return plugin.fileName() + " makes no codec: its language resource library (" + stem +
         "enu.dll for English) is missing beside it";
}

std::string text(bool (ImageFormatCodec::*get)(StringBuffer &), ImageFormatCodec &codec) {
  StringBuffer out;
  (codec.*get)(out);
  return out.utf8();
}

// A plug-in without a codec must be handled before any call on the codec; its object has only the
// plugin and error keys. ordered_json keeps keys in the order written, so the output order follows
// the code.
json describeCodec(const LoadedPlugin &plugin) {
  ImageFormatCodec *codec = plugin.codec();
  if (codec == nullptr) return json{{"plugin", plugin.fileName()}, {"error", noCodecReason(plugin)}};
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
              {"name", text(&ImageFormatCodec::getFormatName, *codec)},
              {"description", text(&ImageFormatCodec::getFormatDescription, *codec)},
              {"remark", text(&ImageFormatCodec::getFormatRemark, *codec)},
              {"codecVersion", std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build)},
              {"apiVersion", std::to_string(apiMajor) + "." + std::to_string(apiMinor)},
              {"formatStrings", formats}};
}

// "not recognised by any codec (doqcodec.so answered 2; ...)": what each plug-in said, and why the others
// could not be asked.
std::string notRecognised(const HostSession &session, const std::string &pluginDir, const std::vector<int> &answers) {
  std::string list;
  // The answers run parallel to session.plugins(): answers[i] belongs to plugins()[i]. For a
  // plug-in without a codec the number is left out and the reason given instead.
  for (size_t i = 0; i < answers.size(); ++i) {
    const LoadedPlugin &plugin = *session.plugins()[i];
    list += (list.empty() ? "" : "; ") +
            (plugin.codec() ? plugin.fileName() + " answered " + std::to_string(answers[i]) : noCodecReason(plugin));
  }
  for (const std::string &loadError : session.loadErrors()) list += (list.empty() ? "" : "; ") + loadError;
  // Still empty only when there was neither an answer nor a load error, so the folder itself is
  // named.
  if (list.empty()) list = "there are no plug-ins (*codec.so) in " + pluginDir;
  return "not recognised by any codec (" + list + ")";
}

// Opens the file with the first codec that recognises it; null with `error` set otherwise.
std::unique_ptr<ReadImageFileInterface> openWithRecogniser(HostSession &session, const std::string &pluginDir,
                                                           const std::string &path, json &report, std::string &error) {
  // Checked before any codec is asked, so that a missing file or a folder is reported with the
  // system's reason and not as an unknown format.
  const std::string unreadable = unreadableReason(path);
  if (!unreadable.empty()) {
    error = "cannot read " + path + ": " + unreadable;
    return nullptr;
  }
  FileSpecifier file = FileSpecifier::fromUtf8(path);
  std::vector<int> answers = session.identify(file);
  report["identify"] = json::array();
  for (size_t i = 0; i < answers.size(); ++i)
    report["identify"].push_back(json{{"plugin", session.plugins()[i]->fileName()}, {"answer", answers[i]}});
  LoadedPlugin *plugin = session.recogniser(answers);
  if (plugin == nullptr) {
    error = path + ": " + notRecognised(session, pluginDir, answers);
    return nullptr;
  }
  report["plugin"] = plugin->fileName();
  report["codec"] = text(&ImageFormatCodec::getFormatName, *plugin->codec());
  std::unique_ptr<ReadImageFileInterface> readFile;
  // The codec throws its exceptions as pointers, which the catcher must delete; the message is
  // copied out before that.
  try {
    readFile.reset(plugin->codec()->openReadFile(file, session.finder()));
  } catch (VELIMException *e) {
    error = path + ": " + e->message().utf8();
    delete e;
    return nullptr;
  }
  // A null result without an exception is a failure too. The callers test only the pointer and
  // then print error, so it must be set here.
  if (!readFile) error = path + ": cannot be opened";
  return readFile;
}

bool oneFile(const CommandLine &line, std::string &path) {
  if (line.arguments.size() != 1) return false;
  path = line.arguments[0];
  return true;
}

}  // namespace

const char *usageOf(const std::string &command) {
  if (command == "codecs") return codecsUsage;
  if (command == "info") return infoUsage;
  if (command == "read") return readUsage;
  return toolUsage;
}

int runCodecs(const CommandLine &line) {
  HostSession session(pluginFolder(line));
  int status = 0;
  // A failure here only sets the status. The listing goes on, so the plug-ins that work are still
  // printed and the command then ends with 1.
  for (const std::string &error : session.loadErrors()) status = fail(error);
  json list = json::array();
  for (const auto &plugin : session.plugins()) {
    list.push_back(describeCodec(*plugin));
    if (plugin->codec() == nullptr) status = fail(noCodecReason(*plugin));
  }
  return print(list, status);
}

int runInfo(const CommandLine &line) {
  std::string path;
  if (!oneFile(line, path)) return fail(std::string("info needs one FILE\n") + infoUsage);
  const std::string pluginDir = pluginFolder(line);
  HostSession session(pluginDir);
  // The report is built up whole and printed only at the end, so a failure on the way leaves no
  // partial JSON on standard output. openWithRecogniser adds identify, plugin and codec after
  // file.
  json report{{"file", path}};
  std::string error;
  std::unique_ptr<ReadImageFileInterface> readFile = openWithRecogniser(session, pluginDir, path, report, error);
  if (!readFile) return fail(error);
  try {
    int frames = readFile->numFrames();
    report["numFrames"] = frames;
    report["frames"] = json::array();
    for (int i = 0; i < frames; ++i) {
      // Each frame is destroyed at the end of its turn, before the next is opened and before the
      // file goes. A null frame becomes an entry with an error, so the list keeps one entry per
      // index; an exception instead drops the whole report.
      std::unique_ptr<ReadImageFileFrameInterface> frame(readFile->openFrame(i));
      report["frames"].push_back(frame ? describeFrame(i, *frame) : json{{"index", i}, {"error", "cannot be opened"}});
    }
  } catch (VELIMException *e) {
    error = path + ": " + e->message().utf8();
    delete e;
    return fail(error);
  }
  return print(report, 0);
}

int runRead(const CommandLine &line) {
  std::string path;
  if (!oneFile(line, path)) return fail(std::string("read needs one FILE\n") + readUsage);
  std::vector<int> values;
  // An option that is absent and one given as empty text look the same from here on: both skip
  // --region and --subsample, and both fail --out.
  auto option = [&](const char *name) {
    auto found = line.options.find(name);
    return found == line.options.end() ? std::string() : found->second;
  };
  // values[0] is read only once parseIntegers has answered true. Frames count from 0, as in
  // runInfo's loop, so 0 is accepted and -1 is not.
  if (!parseIntegers(option("frame"), 1, values) || values[0] < 0) return fail("--frame needs a frame number");
  int frameIndex = values[0];
  std::string out = option("out");
  if (out.empty()) return fail("--out needs an output path");
  RowRequest request;
  // Both corners belong to the rectangle: 10,20,19,39 asks for rows 10 to 19 and columns 20 to 39,
  // that is 10 rows of 20 columns. Whether it fits the frame cannot be told here, as no frame is
  // open yet.
  if (!option("region").empty()) {
    if (!parseIntegers(option("region"), 4, values)) return fail("--region needs ROW0,COL0,ROW1,COL1");
    request.region = true;
    request.firstRow = values[0];
    request.firstColumn = values[1];
    request.lastRow = values[2];
    request.lastColumn = values[3];
  }
  if (!option("subsample").empty()) {
    if (!parseIntegers(option("subsample"), 2, values) || values[0] <= 0 || values[1] <= 0)
      return fail("--subsample needs ROWS,COLS above 0");
    request.subsample = true;
    request.rows = values[0];
    request.columns = values[1];
  }
  const std::string pluginDir = pluginFolder(line);
  HostSession session(pluginDir);
  json report;
  std::string error;
  std::unique_ptr<ReadImageFileInterface> readFile = openWithRecogniser(session, pluginDir, path, report, error);
  if (!readFile) return fail(error);
  // Stays false when an exception leaves the block early, so the last line then reports the caught
  // message.
  bool ok = false;
  try {
    std::unique_ptr<ReadImageFileFrameInterface> frame(readFile->openFrame(frameIndex));
    if (!frame) return fail(path + ": frame " + std::to_string(frameIndex) + " cannot be opened");
    PnmWriter writer(out);
    ok = readRows(*frame, request, writer, error);
    // finish() stands on the left of the && so that it is called even after readRows has failed.
    if (!writer.finish() && ok) ok = false;
    // A failure of the writer itself takes precedence over the text readRows may have left in
    // error.
    if (writer.failed()) error = writer.error();
  } catch (VELIMException *e) {
    error = e->message().utf8();
    delete e;
  }
  return ok ? 0 : fail(path + ": " + error);
}
