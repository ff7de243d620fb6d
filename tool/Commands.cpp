/*
 * Finds a subcommand by exact name in one constant table that pairs its syntax with its usage text
 * and function; the returned pointer points into that table and stays valid.
 */
#include "Commands.h"

#include "CodecsCommand.h"
#include "InfoCommand.h"
#include "ReadCommand.h"
#include "ToolUsage.h"

namespace {

const Subcommand subcommands[] = {
    {{"codecs", {"plugin-dir"}, false}, usage::codecs, runCodecs},
    {{"info", {"plugin-dir"}, true}, usage::info, runInfo},
    {{"read", {"plugin-dir", "frame", "out", "region", "subsample"}, true}, usage::read, runRead},
};

}  // namespace

const Subcommand *findSubcommand(const std::string &name) {
  for (const Subcommand &subcommand : subcommands)
    if (name == subcommand.syntax.command) return &subcommand;
  return nullptr;
}
