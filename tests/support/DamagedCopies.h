// Damaged copies of a file, for the tests that read what a broken disk or a careless copy leaves: at each
// chosen offset the byte swapped with the one after it, and the byte with each of its bits flipped in
// turn. Copies that equal the file are left out. Standard C++ only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Calls visit(what was done, the damaged bytes) for every copy, in offset order.
void forEachDamagedCopy(const std::vector<uint8_t> &file, const std::vector<size_t> &offsets,
                        const std::function<void(const std::string &, const std::vector<uint8_t> &)> &visit);
