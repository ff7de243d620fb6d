// The status of a file that an explanation reads, asked as the platform layer's file calls are: a call
// that a signal interrupts is made again, and a failure leaves its cause in the thread's last error, so
// that velim can tell a file that cannot be read from one that is missing.
#pragma once

#include <sys/stat.h>

#include <string>

bool fileStatus(const std::string &path, struct stat &info);
