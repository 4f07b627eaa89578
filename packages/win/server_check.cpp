// Win32 side of the server questions: WinInet for the probe, the platform's XML request object
// for the version list.
#include "packages/server_check.h"

#include <windows.h>
#include <msxml2.h>
#include <oleauto.h>
#include <wininet.h>

#include "base/win/wstr.h"

namespace lumora::net {
namespace {

constexpr DWORD kTimeoutMs = 30000;  // connect, send and receive each

class Internet {
 public:
  explicit Internet(HINTERNET h) : h_(h) {}
  ~Internet() {
    if (h_) InternetCloseHandle(h_);
  }
  Internet(const Internet&) = delete;
  Internet& operator=(const Internet&) = delete;
  HINTERNET get() const { return h_; }

 private:
  HINTERNET h_;
};

// {F6D90F16-9C73-11D3-B32E-00C04F990BB4}: the XML request object that every supported Windows has.
const CLSID kXmlHttpClass = {0xF6D90F16, 0x9C73, 0x11D3, {0xB3, 0x2E, 0x00, 0xC0, 0x4F, 0x99, 0x0B, 0xB4}};
// {ED8C108D-4349-11D2-91A4-00C04F7969E8}: its interface.
const IID kXmlHttpInterface = {0xED8C108D, 0x4349, 0x11D2, {0x91, 0xA4, 0x00, 0xC0, 0x4F, 0x79, 0x69, 0xE8}};

}  // namespace

bool ProbeServer(const std::string& url) {
  std::wstring wurl = W(url);
  wchar_t host[256] = L"", path[2048] = L"", extra[2048] = L"";
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = 256;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = 2048;
  parts.lpszExtraInfo = extra;
  parts.dwExtraInfoLength = 2048;
  if (!InternetCrackUrlW(wurl.c_str(), 0, 0, &parts)) return false;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return false;

  Internet session(InternetOpenW(L"mysession", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session.get()) return false;
  DWORD timeout = kTimeoutMs;
  InternetSetOptionW(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
  InternetSetOptionW(session.get(), INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout);
  InternetSetOptionW(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
  Internet connection(InternetConnectW(session.get(), host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1));
  if (!connection.get()) return false;
  DWORD flags = INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
  if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
  std::wstring object = std::wstring(path) + extra;
  if (object.empty()) object = L"/";
  Internet request(HttpOpenRequestW(connection.get(), L"HEAD", object.c_str(), nullptr, nullptr, nullptr, flags, 1));
  if (!request.get()) return false;
  const wchar_t headers[] =
      L"Accept: */*\r\nAccept-Language: zh-cn\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n";
  if (!HttpSendRequestW(request.get(), headers, static_cast<DWORD>(-1), nullptr, 0)) return false;
  DWORD status = 0, size = sizeof status;
  if (!HttpQueryInfoW(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
    return false;
  return status == 200;
}

Fetched FetchVersionList(const std::string& url) {
  Fetched f;
  f.result = FetchResult::CreateFailed;
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IXMLHTTPRequest* http = nullptr;
  if (SUCCEEDED(CoCreateInstance(kXmlHttpClass, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, kXmlHttpInterface,
                                 reinterpret_cast<void**>(&http))) &&
      http) {
    BSTR method = SysAllocString(L"GET");
    BSTR address = SysAllocString(W(url).c_str());
    VARIANT async, none;
    VariantInit(&async);
    VariantInit(&none);
    async.vt = VT_BOOL;
    async.boolVal = VARIANT_FALSE;
    HRESULT hr = http->open(method, address, async, none, none);
    SysFreeString(method);
    SysFreeString(address);
    if (FAILED(hr)) {
      f.result = FetchResult::OpenFailed;
    } else if (FAILED(http->send(none))) {
      f.result = FetchResult::SendFailed;
    } else {
      LONG status = 0;
      VARIANT body;
      VariantInit(&body);
      if (FAILED(http->get_status(&status))) {
        f.result = FetchResult::SendFailed;
      } else if (status != 200) {
        f.status = static_cast<int>(status);
        f.result = FetchResult::BadStatus;
      } else if (SUCCEEDED(http->get_responseBody(&body)) && body.vt == (VT_ARRAY | VT_UI1) && body.parray) {
        // The bytes as sent: the text property would guess their encoding, we read the declaration.
        f.status = 200;
        f.result = FetchResult::Ok;
        void* data = nullptr;
        LONG low = 0, high = -1;
        SafeArrayGetLBound(body.parray, 1, &low);
        SafeArrayGetUBound(body.parray, 1, &high);
        if (high >= low && SUCCEEDED(SafeArrayAccessData(body.parray, &data))) {
          f.body.assign(static_cast<const char*>(data), static_cast<size_t>(high - low + 1));
          SafeArrayUnaccessData(body.parray);
        }
      } else {
        f.status = 200;
        f.result = FetchResult::Ok;  // an empty answer: no offers
      }
      VariantClear(&body);
    }
    http->Release();
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return f;
}

}  // namespace lumora::net
