/*
 * Answers from the path given, by its MrSID extension.
 */
#include "GdalLoading.h"

#include "MrSidFileName.h"
#include "QVFilePath.h"

bool mayLoadGdal(const std::string &file) { return hasMrSidExtension(Quovane::QVFilePath(file.c_str())); }
