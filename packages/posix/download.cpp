// POSIX side of the download seam: libcurl. There is no shared internet cache here, so removing a
// URL from it has nothing to do.
#include "packages/download.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

#include "base/files.h"

namespace lumora::net {
namespace {

struct Transfer {
  FILE* file = nullptr;
  const ProgressFn* progress = nullptr;
  bool reported = false;
  curl_off_t lastNow = -1, lastTotal = -1;
};

size_t Write(char* data, size_t size, size_t count, void* user) {
  return fwrite(data, size, count, static_cast<Transfer*>(user)->file);
}

int Progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  Transfer* t = static_cast<Transfer*>(user);
  if (!*t->progress) return 0;
  // libcurl calls this often without news; the callback only hears about changes.
  if (t->reported && now == t->lastNow && total == t->lastTotal) return 0;
  t->reported = true;
  t->lastNow = now;
  t->lastTotal = total;
  return (*t->progress)(static_cast<uint32_t>(now), static_cast<uint32_t>(total)) ? 0 : 1;
}

}  // namespace

bool DownloadToFile(const std::string& url, const std::string& target, const ProgressFn& progress) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  Transfer t;
  t.progress = &progress;
  t.file = files::Open(target, "wb");
  if (!t.file) {
    curl_easy_cleanup(curl);
    return false;
  }
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  CURLcode rc = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  bool ok = fclose(t.file) == 0 && rc == CURLE_OK;
  if (!ok) files::DeleteTree(target);
  return ok;
}

void RemoveFromUrlCache(const std::string&) {}

}  // namespace lumora::net
