/*
 * Both answers come from the constants that codecs report, so they agree.
 */
#include "PluginApiVersion.h"

PluginApiVersion::~PluginApiVersion() = default;

int PluginApiVersion::majorVersion() { return pluginApiMajorVersion; }

int PluginApiVersion::minorVersion() { return pluginApiMinorVersion; }
