// Win32 side of the download seam: the URL download service with a binding-status callback whose
// progress notification reports and can abort, and the internet cache.
#include "packages/download.h"

#include <windows.h>
#include <urlmon.h>
#include <wininet.h>

#include "base/files.h"
#include "base/win/wstr.h"

namespace lumora::net {
namespace {

// Lives on the caller's stack for the whole download, so reference counting has nothing to do.
// It also hears the HTTP status: the download service saves an error page (404, 500) as if it
// were the file and reports success, and an updater must never install such a page.
class BindCallback : public IBindStatusCallback, public IHttpNegotiate {
 public:
  explicit BindCallback(const ProgressFn& progress) : progress_(progress) {}

  DWORD status() const { return status_; }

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
  STDMETHODIMP OnResponse(DWORD code, LPCWSTR, LPCWSTR, LPWSTR* additional) override {
    if (additional) *additional = nullptr;
    status_ = code;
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
  const ProgressFn& progress_;
  DWORD status_ = 0;
};

}  // namespace

bool DownloadToFile(const std::string& url, const std::string& target, const ProgressFn& progress) {
  BindCallback callback(progress);
  HRESULT hr = URLDownloadToFileW(nullptr, W(url).c_str(), W(target).c_str(), 0,
                                  static_cast<IBindStatusCallback*>(&callback));
  if (FAILED(hr) || callback.status() >= 400) {
    files::DeleteTree(target);
    return false;
  }
  return true;
}

void RemoveFromUrlCache(const std::string& url) { DeleteUrlCacheEntryW(W(url).c_str()); }

}  // namespace lumora::net
