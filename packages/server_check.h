#pragma once
// The main program's two questions to the maker's server before it offers templates: does the
// server answer at all (a HEAD request), and which templates does it offer (a GET of the version
// list). The Win32 side uses WinInet for the first and the platform's XML request object for the
// second; the POSIX side uses libcurl for both.
#include <string>

namespace lumora::net {

// One HEAD request to url with the headers "Accept: */*", "Accept-Language: zh-cn" and
// "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)": true when the answer, after
// the redirects the platform follows, has status 200. Connecting, sending and receiving each give
// up after 30 seconds; nothing is retried.
bool ProbeServer(const std::string& url);

enum class FetchResult {
  Ok,            // status 200; body holds the answer's bytes
  CreateFailed,  // the request object cannot be made
  OpenFailed,    // the request cannot be opened (a malformed URL)
  SendFailed,    // no answer at the transport level
  BadStatus,     // an answer with a status other than 200
};
struct Fetched {
  FetchResult result = FetchResult::SendFailed;
  int status = 0;
  std::string body;
};
// A synchronous GET of url (the caller's thread waits; on Windows COM is initialised on it).
Fetched FetchVersionList(const std::string& url);

}  // namespace lumora::net
