// Test-only switches and counters of the platform layer. This library defines the layer's seams, so
// they act only in programs that link it (the tests); no deliverable and no host carries them.
#pragma once

#include <string>
#include <vector>

// The number of _read calls and of _lseek/_lseeki64 calls that move (a query by 0 from the current
// position is not counted) since the last reset, and a switch that makes _read fail.
void lowioResetCounters();
long lowioReadCalls();
long lowioSeekMoves();
void lowioSetReadFailure(bool fail);
// Makes the nth _read since the last reset of the counters fail with EIO, once; 0 fails none.
void lowioFailRead(long nth);
// Makes the nth entry that folder searches read from now on fail with EIO, once; 0 fails none.
void fileFailListingRead(long nth);

// Empties the registry store and the log of the keys opened; the VELIM_REGISTRY file is not read again.
void win32RegistryReset();
// The keys asked to open since the last reset: full paths under the root, as asked, whether or not
// they opened.
std::vector<std::u16string> win32RegistryOpenedKeys();
