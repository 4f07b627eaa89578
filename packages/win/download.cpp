// Win32 side of the download seam: the URL download service with a binding-status callback whose
// progress notification reports and can abort, and the internet cache.
#include "packages/download.h"

#include <windows.h>
#include <urlmon.h>
#include <wininet.h>

#include <string>

#include "base/files.h"
#include "base/win/wstr.h"

namespace lumora::net {
namespace {

// Lives on the caller's stack for the whole download, so reference counting has nothing to do.
// It also hears the HTTP status and headers: the download service saves an error page (404, 500)
// as if it were the file and reports success, and it reports success as well when the connection
// breaks before the announced length has arrived; an updater must never install either.
class BindCallback : public IBindStatusCallback, public IHttpNegotiate {
 public:
  explicit BindCallback(const ProgressFn& progress) : progress_(progress) {}

  DWORD status() const { return status_; }
  // The body's length as the server announced it; -1 when it announced none we can hold it to.
  long long announcedLength() const { return length_; }

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IBindStatusCallback) {
      *out = static_cast<IBindStatusCallback*>(this);
      return S_OK;
    }
    if (riid == IID_IHttpNegotiate) {
      *out = static_cast<IHttpNegotiate*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* additional) override {
    if (additional) *additional = nullptr;
    return S_OK;
  }
  STDMETHODIMP OnResponse(DWORD code, LPCWSTR headers, LPCWSTR, LPWSTR* additional) override {
    if (additional) *additional = nullptr;
    status_ = code;
    length_ = headers ? AnnouncedLength(headers) : -1;
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 0; }
  STDMETHODIMP_(ULONG) Release() override { return 0; }
  STDMETHODIMP OnStartBinding(DWORD, IBinding*) override { return E_NOTIMPL; }
  STDMETHODIMP GetPriority(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP OnLowResource(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP OnProgress(ULONG progress, ULONG maximum, ULONG, LPCWSTR) override {
    return !progress_ || progress_(progress, maximum) ? S_OK : E_ABORT;
  }
  STDMETHODIMP OnStopBinding(HRESULT, LPCWSTR) override { return E_NOTIMPL; }
  STDMETHODIMP GetBindInfo(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
  STDMETHODIMP OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  STDMETHODIMP OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

 private:
  // Content-Length, unless a content coding makes the stored file longer or shorter than the
  // bytes on the wire.
  static long long AnnouncedLength(const std::wstring& headers) {
    long long length = -1;
    size_t start = 0;
    while (start < headers.size()) {
      size_t end = headers.find(L'\n', start);
      if (end == std::wstring::npos) end = headers.size();
      std::wstring line = headers.substr(start, end - start);
      start = end + 1;
      size_t colon = line.find(L':');
      if (colon == std::wstring::npos) continue;
      std::wstring name = line.substr(0, colon), value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == L' ' || value.front() == L'\t')) value.erase(0, 1);
      while (!value.empty() && (value.back() == L'\r' || value.back() == L' ')) value.pop_back();
      if (_wcsicmp(name.c_str(), L"Content-Encoding") == 0 && _wcsicmp(value.c_str(), L"identity") != 0) return -1;
      if (_wcsicmp(name.c_str(), L"Content-Length") == 0 && !value.empty() &&
          value.find_first_not_of(L"0123456789") == std::wstring::npos) {
        length = _wtoi64(value.c_str());
      }
    }
    return length;
  }

  const ProgressFn& progress_;
  DWORD status_ = 0;
  long long length_ = -1;
};

long long FileLength(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(W(path).c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

bool DownloadToFile(const std::string& url, const std::string& target, const ProgressFn& progress) {
  BindCallback callback(progress);
  HRESULT hr = URLDownloadToFileW(nullptr, W(url).c_str(), W(target).c_str(), 0,
                                  static_cast<IBindStatusCallback*>(&callback));
  bool cutShort = callback.announcedLength() >= 0 && FileLength(target) < callback.announcedLength();
  if (FAILED(hr) || callback.status() >= 400 || cutShort) {
    files::DeleteTree(target);
    return false;
  }
  return true;
}

void RemoveFromUrlCache(const std::string& url) { DeleteUrlCacheEntryW(W(url).c_str()); }

}  // namespace lumora::net
