// The stages the tests' definition of openMrSidStage opens: a registered path opens as its stage (a
// new reference for each open); any other path fails as a file that cannot be opened.
#pragma once

#include <string>

#include "QVIImageStage.h"
#include "velimcore/FileSpecifier.h"

namespace SidTest {

// The registry holds a reference of its own until forgetStages.
void registerStage(const std::u16string &path, Quovane::QVIImageStage *stage);
void forgetStages();
// The number of openMrSidStage calls so far.
int stageOpens();

inline Velim::FileSpecifier fileOf(const std::u16string &path) { return Velim::FileSpecifier(path.c_str()); }

}  // namespace SidTest
