// The help texts of the `velim` tool and of each subcommand.
#pragma once

namespace usage {
extern const char tool[];
extern const char codecs[];
extern const char info[];
extern const char read[];
}  // namespace usage
