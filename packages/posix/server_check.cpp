// POSIX side of the server questions: libcurl, with the same headers and limits as the Win32 side.
#include "packages/server_check.h"

#include <curl/curl.h>

#include <mutex>

namespace lumora::net {
namespace {

size_t Append(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// One request; status 0 when no answer came.
long Request(const std::string& url, bool head, std::string* body) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) return 0;
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Accept: */*");
  headers = curl_slist_append(headers, "Accept-Language: zh-cn");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
  curl_easy_setopt(curl, CURLOPT_NOBODY, head ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  // Sending and receiving: give up when nothing moves for 30 s.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
  std::string ignored;
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, body ? body : &ignored);
  long status = 0;
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return status;
}

}  // namespace

bool ProbeServer(const std::string& url) { return Request(url, true, nullptr) == 200; }

Fetched FetchVersionList(const std::string& url) {
  Fetched f;
  if (url.compare(0, 7, "http://") != 0 && url.compare(0, 8, "https://") != 0) {
    f.result = FetchResult::OpenFailed;
    return f;
  }
  f.status = static_cast<int>(Request(url, false, &f.body));
  if (f.status == 0) f.result = FetchResult::SendFailed;
  else f.result = f.status == 200 ? FetchResult::Ok : FetchResult::BadStatus;
  if (f.result != FetchResult::Ok) f.body.clear();
  return f;
}

}  // namespace lumora::net
