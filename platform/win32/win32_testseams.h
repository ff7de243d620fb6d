// Points at which a test-only library watches or steers the layer. They are weak references: in a
// host nothing defines them, they stay null and the layer behaves as the system does.
#pragma once

extern "C" {
// Asked before every _read; true makes that read fail with EIO.
__attribute__((weak)) bool win32SeamReadFails();
// Asked before every entry a folder search reads; true makes that read fail with EIO.
__attribute__((weak)) bool win32SeamListingFails();
// Told of every _lseek or _lseeki64 that moves (a query by 0 from the current position does not).
__attribute__((weak)) void win32SeamSeekMoved();
// Told of every registry key asked to open, by its full path under the root, whether or not it opens.
__attribute__((weak)) void win32SeamKeyOpened(const char16_t *path);
// Asked at every use of the registry store; true once after a reset was asked for, and the store then
// empties itself and no longer reads the VELIM_REGISTRY file.
__attribute__((weak)) bool win32SeamTakeRegistryReset();
}
