#pragma once
// Relative paths that come from outside (ZIP entry names, manifest paths) and are joined onto a
// folder of ours. Such a path must never reach outside that folder.
#include <string>

namespace lumora {

// True when path (separators '\' or '/') is not empty, names no drive or stream (no ':'
// anywhere, which no file name may hold), and has no component that climbs: "..", or a run of
// dots and blanks that the platform trims down to "..". A leading separator is refused unless
// leadingSeparatorOk (a manifest path is joined with a separator in between, so its leading
// separator only doubles one).
bool IsSafeRelativePath(const std::string& path, bool leadingSeparatorOk);

}  // namespace lumora
