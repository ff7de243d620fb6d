// velim: the host tool. Loads the codec plug-ins as the host does and lists them, describes a file or
// writes a frame's rows to a PNM file.
#include <cstdlib>
#include <exception>
#include <iostream>

#include "Commands.h"
#include "velimcore/VELIMException.h"

namespace {

int runCommand(const CommandLine &line) {
  if (line.command == "codecs") return runCodecs(line);
  if (line.command == "info") return runInfo(line);
  if (line.command == "read") return runRead(line);
  std::cerr << (line.command.empty() ? std::string() : "velim: unknown command " + line.command + "\n")
            << usageOf(line.command);
  return 2;
}

int failure(const std::string &what) {
  std::cerr << "velim: " << what << "\n";
  return 1;
}

}  // namespace

int main(int argc, char **argv) {
#ifdef VELIM_GDAL_DATA
  setenv("GDAL_DATA", VELIM_GDAL_DATA, 0);
#endif
  CommandLine line;
  std::string error;
  if (!parseCommandLine(argc, argv, line, error)) {
    std::cerr << "velim: " << error << "\n" << usageOf(line.command);
    return 2;
  }
  if (line.help) {
    std::cout << usageOf(line.command);
    return 0;
  }
  // Whatever a plug-in or the tool itself throws ends as one line and status 1, never as an abort.
  try {
    return runCommand(line);
  } catch (Velim::VELIMException *e) {
    const std::string message = e->message().utf8();
    delete e;
    return failure(message);
  } catch (const std::exception &e) {
    return failure(std::string("unexpected failure: ") + e.what());
  } catch (...) {
    return failure("unexpected failure");
  }
}
