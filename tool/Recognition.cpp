#include "Recognition.h"

#include "CallWatch.h"
#include "FileAccess.h"
#include "IdentifyAnswer.h"
#include "JsonValue.h"
#include "NameCause.h"
#include "RefusalReason.h"
#include "velimcore/VELIMException.h"

using json = nlohmann::ordered_json;
using namespace Velim;

namespace {

// "fastcodec.so answered 3: the header is valid but ...: L71TEST_B20.FST has 287 bytes, ...",
// "sidcodec.so answered 2: not this format: MG2 version 1.2 is not one the kit reads"
std::string describeAnswer(const HostSession &session, size_t index, const std::string &path, int answer) {
  const LoadedPlugin &plugin = *session.plugins()[index];
  if (!plugin.codec()) return plugin.noCodecReason();
  std::string text = plugin.fileName() + " answered " + std::to_string(answer);
  const std::string meaning = identifyAnswerMeaning(plugin.fileName(), answer);
  if (!meaning.empty()) text += ": " + meaning;
  if (!session.identifyCause(index).empty()) return text + session.identifyCause(index);
  const std::string reason = identifyAnswerReason(plugin.fileName(), answer, path);
  if (!reason.empty()) text += ": " + reason;
  return text;
}

// What each plug-in said, and why the others could not be asked: "doqcodec.so answered 2: not this
// format; ...".
std::string answerList(const HostSession &session, const std::string &path, const std::vector<int> &answers) {
  std::string list;
  for (size_t i = 0; i < answers.size(); ++i)
    list += (list.empty() ? "" : "; ") + describeAnswer(session, i, path, answers[i]);
  for (const PluginLoadError &loadError : session.loadErrors()) list += (list.empty() ? "" : "; ") + loadError.message;
  return list;
}

// Why no codec takes the file where a read of it failed in one of them: the codec's answer then says
// nothing of the file. Empty when no read failed.
std::string failedRead(const HostSession &session, const std::string &path) {
  for (size_t i = 0; i < session.plugins().size(); ++i)
    if (session.identifyReadError(i) != 0) return CallWatch::readFailure(path, session.identifyReadError(i));
  return std::string();
}

}  // namespace

std::unique_ptr<ReadImageFileInterface> openWithRecogniser(HostSession &session, const std::string &path, json &report,
                                                           std::string &error) {
  const std::string unreadable = unreadableReason(path);
  if (!unreadable.empty()) {
    error = "cannot read " + path + ": " + unreadable;
    return nullptr;
  }
  const std::string cause = nameCause(path);
  if (!cause.empty()) {
    error = path + ": " + cause;
    return nullptr;
  }
  FileSpecifier file = FileSpecifier::fromUtf8(path);
  std::vector<int> answers = session.identify(file);
  report["identify"] = json::array();
  for (size_t i = 0; i < answers.size(); ++i)
    report["identify"].push_back(JsonValue::object("plugin", session.plugins()[i]->fileName(), "answer", answers[i]));
  // Which codec takes the file is known only once every one has answered whole: the first that says 0
  // might be another where one could not be asked.
  if (session.askingRanOut()) {
    error = path + ": not every codec could tell whether it reads the file: out of memory (" +
            answerList(session, path, answers) + ")";
    return nullptr;
  }
  LoadedPlugin *plugin = session.recogniser(answers);
  if (plugin == nullptr) {
    error = failedRead(session, path);
    if (!error.empty()) return nullptr;
    // The explanations read the file again, and a read may fail there too.
    const CallWatch explaining;
    const std::string refused = "not recognised by any codec (" + answerList(session, path, answers) + ")";
    error = explaining.said(path + ": " + refused, path);
    return nullptr;
  }
  report["plugin"] = plugin->fileName();
  report["codec"] = codecText(&ImageFormatCodec::getFormatName, *plugin->codec(),
                              plugin->fileName() + ": its format name cannot be read");
  std::unique_ptr<ReadImageFileInterface> readFile;
  const CallWatch opening;
  try {
    readFile.reset(plugin->codec()->openReadFile(file, session.finder()));
  } catch (VELIMException *e) {
    error = opening.readError() != 0 ? CallWatch::readFailure(path, opening.readError())
                                     : path + ": " + e->message().utf8();
    delete e;
    return nullptr;
  }
  if (!readFile) error = opening.said(path + ": cannot be opened", path);
  return readFile;
}
