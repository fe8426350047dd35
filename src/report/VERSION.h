// VERSION.h: the name, version and build number of this release, shown in the
// banner and by -v.
#ifndef QUENTH_REPORT_VERSION_H
#define QUENTH_REPORT_VERSION_H

constexpr const char* QUENTH_PRODUCT = "Quenth 0.6";
constexpr const char* QUENTH_VERSION = "n0.1";
constexpr int QUENTH_BUILD = 2733;
constexpr const char* QUENTH_NOTICE =
    "An array language on a stack machine. Free to use, copy and change; no warranty.";

#endif
