#include "PluginApiVersion.h"

#include <cstdlib>

PluginApiVersion::~PluginApiVersion() = default;

int PluginApiVersion::majorVersion() { return std::atoi("6"); }

int PluginApiVersion::minorVersion() { return std::atoi("0"); }
