// velim: the host tool. Loads the codec plug-ins as the host does and lists them, describes a file or
// writes a frame's rows to a PNM file.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <new>

#include "CommandExit.h"
#include "Commands.h"
#include "DataFolders.h"
#include "ErrorText.h"
#include "IncompleteAnswer.h"
#include "LogFileCheck.h"
#include "MrSIDLastError.h"
#include "OutOfMemoryEnd.h"
#include "ProcessFiles.h"
#include "QVUtilException.h"
#include "StandardDescriptors.h"
#include "ToolUsage.h"
#include "velimcore/VELIMException.h"

namespace {

// Refuses a command line that is not understood before anything is read.
int runCommandLine(int argc, char **argv) {
  CommandLine line;
  std::string error;
  if (!parseCommandLine(argc, argv, line, error)) return fail(error, ExitUsage);
  if (line.command.empty()) {
    if (line.help) return printOut(usage::tool, ExitSuccess);
    std::cerr << usage::tool;
    return ExitUsage;
  }
  const Subcommand *subcommand = findSubcommand(line.command);
  if (subcommand == nullptr)
    return fail("unknown command " + line.command + "; `velim --help` lists the commands", ExitUsage);
  if (line.help) return printOut(subcommand->usage, ExitSuccess);
  if (!checkCommandLine(line, subcommand->syntax, error)) return fail(error, ExitUsage);
  const std::string log = logFileProblem(line);
  if (!log.empty()) return fail(log);
  return subcommand->run(line);
}

// The one line and status for what a command threw. Telling it allocates too; memory that runs out then
// is said as such.
int failedByThrow() noexcept {
  try {
    try {
      throw;
    } catch (Velim::VELIMException *e) {
      const std::unique_ptr<Velim::VELIMException> thrown(e);
      return fail(thrown->message().utf8());
    } catch (const std::bad_alloc &) {
      return fail("out of memory");
    } catch (const IncompleteAnswer &e) {
      return fail(e.what());
    } catch (const Quovane::QVUtilException &e) {
      // The kit's classes that velim uses itself (paths, say) throw their status.
      return fail(Quovane::MrSIDLastError::isOutOfMemory(e.getStatus()) ? "out of memory" : "unexpected failure");
    } catch (const std::exception &e) {
      return fail(std::string("unexpected failure: ") + e.what());
    } catch (...) {
      return fail("unexpected failure");
    }
  } catch (...) {
    return fail("out of memory");
  }
}

}  // namespace

int main(int argc, char **argv) {
  // Whatever a plug-in or the tool itself throws ends as one line and status 1, never as an abort.
  OutOfMemoryEnd::install();
  try {
    ProcessFiles::recordInherited();
    if (!StandardDescriptors::secure()) return fail(std::string("cannot open /dev/null: ") + Posix::errorText(errno));
    // Without GDAL_DATA the kit would make no coordinate-system text, and the answer would lack it.
    if (const int error = settleDataFolderSettings())
      return fail(std::string("cannot set GDAL_DATA: ") + Posix::errorText(error));
    return runCommandLine(argc, argv);
  } catch (...) {
    return failedByThrow();
  }
}
