// What a message of the dynamic loader (dlerror) says about why a library could not be loaded, for the
// kit and for a host that loads plug-ins: whether memory ran out.
#pragma once

#include <string>

namespace Quovane {
namespace QVLoaderMessage {

// True when the message names ENOMEM, or says that a library's segments could not be mapped and gives
// no other cause (the loader names the cause, "Operation not permitted" say, when there is one), which
// is how an exhausted address space shows.
bool saysOutOfMemory(const std::string &message);

}  // namespace QVLoaderMessage
}  // namespace Quovane
