// Under AddressSanitizer, any single allocation above 64 MiB aborts the test program: hostile sizes
// from a file must be refused before they reach the allocator. Include in exactly one file per program.
#pragma once

extern "C" const char *__asan_default_options() { return "max_allocation_size_mb=64"; }
