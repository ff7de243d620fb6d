#include "win32_error.h"

namespace {
// Initial-exec, as the kit's worker pool is, although a host may load this library late (with the first
// plug-in): a variable of the static TLS area needs no block that the dynamic linker allocates per
// thread on first use, which the sanitizer runtime of this platform's compiler misreads when such a
// block starts 16 bytes into a page, and then fails while it looks for leaks at exit. Every failed call
// of the layer and of the plug-ins sets it, on every thread.
__attribute__((tls_model("initial-exec"))) thread_local DWORD lastError = ERROR_SUCCESS;
}  // namespace

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD error) { lastError = error; }
