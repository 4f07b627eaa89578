#pragma once
// Downloading a URL to a file, with progress and abort. The Win32 side is the platform's URL
// download service with a binding-status callback; the POSIX side uses libcurl.
#include <cstdint>
#include <functional>
#include <string>

namespace lumora::net {

// Called on the downloading thread with the bytes received so far and the announced total (0
// while the total is unknown, or when the server sends none). Answering false aborts the
// download, which then fails.
using ProgressFn = std::function<bool(uint32_t progress, uint32_t maximum)>;

// Downloads url to target (replacing it). True when the whole answer arrived with a success
// status; a failed or aborted download leaves no target file behind.
bool DownloadToFile(const std::string& url, const std::string& target, const ProgressFn& progress = ProgressFn());

// Removes url from the system's internet cache so that the next download fetches it afresh.
void RemoveFromUrlCache(const std::string& url);

}  // namespace lumora::net
