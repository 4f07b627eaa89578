// A stand-in for the system's browser control, as an in-process COM server that the Wine tests
// register under the WebBrowser class. Wine's own control renders nothing; this one renders no
// pages either (it draws the title and the address), but acts as the real control does towards
// its host:
//   - Navigate raises BeforeNavigate2 inside the call (honouring Cancel; the post data by
//     reference to a by-reference byte array), then, from its window, DownloadBegin, fetches the
//     page (file:, or http(s) with GET, or POST with the post data and headers, fetched on a
//     thread of its own so that a slow server never holds up the host), NavigateComplete2,
//     TitleChange (title, else address), ProgressChange, StatusTextChange, DownloadComplete, the
//     events of each inner frame under the frame's own dispatch, then the page's DocumentComplete;
//     a newer Navigate drops pending completions; about:blank's document exists when Navigate
//     returns.
//   - It asks the host for GetHostInfo at activation, ShowContextMenu on a right click,
//     TranslateAccelerator for keys (acting itself on F5, Ctrl+N/O/P and Backspace passed on),
//     GetExternal / GetIDsOfNames / Invoke, ShowMessage and the script-error command when a page
//     asks.
//   - Pages script it with <!--standin: verb args--> run after DocumentComplete: external NAME
//     [args], external-get NAME, alert TEXT, confirm TEXT, close, open URL (NewWindow2),
//     navigate URL, title TEXT, status TEXT, scripterror TEXT, focus-field TAG [editable] | none;
//     "frame URL" adds an inner frame, raised before the page's DocumentComplete.
//   - Its window logs the presses of the mouse buttons, the wheel, keys (WM_KEYDOWN, WM_SYSKEYDOWN)
//     and characters it receives ("page button left", "page wheel 120", "page syskey 18", ...).
//   - The document has a body whose insertAdjacentHTML and a window whose execScript are logged
//     (nothing runs); the control's ReadyState is complete once a page completed. A test runs one
//     directive in a running control by sending its window (class "LumoraStandinBrowser") the
//     directive's text as WM_COPYDATA: "external NAME 50 900.5 text" calls window.external with
//     VT_I4, VT_R8 and string arguments. "open URL" raises NewWindow2 and, unless cancelled,
//     NewWindow3 with the address. The wheel and the left button on the page are logged.
//   - Every call is logged to LUMORA_BROWSER_LOG with the host's answers, a line each, process
//     id first; the command line of the process when the DLL loads. LUMORA_BROWSER_REFUSE=1
//     refuses creation, LUMORA_BROWSER_NODOC=1 withholds the document.
#include <windows.h>
#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>
#include <mshtmhst.h>
#include <ocidl.h>
#include <olectl.h>
#include <wininet.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/win/wstr.h"
#include "standin.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace standin {
namespace {

std::atomic<long> g_objects{0};
constexpr UINT WM_COMPLETE = WM_APP + 1;
constexpr wchar_t kWindowClass[] = L"LumoraStandinBrowser";

bool Env(const wchar_t* name) {
  wchar_t v[8] = {};
  return GetEnvironmentVariableW(name, v, 8) && v[0] == L'1';
}

void Log(const std::wstring& line) {
  wchar_t path[MAX_PATH];
  if (!GetEnvironmentVariableW(L"LUMORA_BROWSER_LOG", path, MAX_PATH)) return;
  HANDLE f = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  std::string text = std::to_string(GetCurrentProcessId()) + " " + lumora::U8(line) + "\n";
  DWORD written = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
}

std::wstring Hex(HRESULT hr) {
  wchar_t b[16];
  swprintf(b, 16, L"0x%08lX", static_cast<unsigned long>(hr));
  return b;
}

std::wstring ReadPage(const std::wstring& url) {
  std::wstring path;
  const bool plain = url.size() > 2 && url[1] == L':' && (url[2] == L'\\' || url[2] == L'/');  // as the saver passes it
  if (plain) path = url;
  else if (_wcsnicmp(url.c_str(), L"file:///", 8) != 0) return {};
  for (size_t i = 8; !plain && i < url.size(); ++i) {
    if (url[i] == L'/') path += L'\\';
    else if (url.compare(i, 3, L"%20") == 0) path += L' ', i += 2;
    else path += url[i];
  }
  std::ifstream in(lumora::U8(path), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return lumora::W(ss.str());
}

std::wstring TitleOf(const std::wstring& html) {
  size_t a = html.find(L"<title>");
  size_t b = html.find(L"</title>");
  if (a == std::wstring::npos || b == std::wstring::npos || b < a) return {};
  return html.substr(a + 7, b - a - 7);
}

std::wstring VtName(const VARIANT* v) {
  if (!v) return L"null";
  std::wstring name = L"vt" + std::to_wstring(V_VT(v));
  if (V_VT(v) == VT_BSTR) name += L"(" + std::wstring(v->bstrVal ? v->bstrVal : L"") + L")";
  return name;
}

// The bytes of a post-data argument: an array of bytes, directly or by reference.
std::vector<uint8_t> Bytes(const VARIANT* v) {
  std::vector<uint8_t> out;
  while (v && V_VT(v) == (VT_BYREF | VT_VARIANT)) v = v->pvarVal;
  if (!v) return out;
  SAFEARRAY* a = V_VT(v) == (VT_ARRAY | VT_UI1) ? v->parray
                 : V_VT(v) == (VT_BYREF | VT_ARRAY | VT_UI1) && v->pparray ? *v->pparray : nullptr;
  LONG lo = 0, hi = -1;
  void* data = nullptr;
  if (!a || FAILED(SafeArrayGetLBound(a, 1, &lo)) || FAILED(SafeArrayGetUBound(a, 1, &hi)) || hi < lo ||
      FAILED(SafeArrayAccessData(a, &data)))
    return out;
  out.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + (hi - lo + 1));
  SafeArrayUnaccessData(a);
  return out;
}

std::wstring Fetch(const std::wstring& url, const std::vector<uint8_t>& post, const std::wstring& headers);

constexpr UINT WM_FETCHED = WM_APP + 2;  // wParam generation, lParam new std::wstring (the page)

// A fetch on its own thread; it knows only the window it reports to, and counts as a live object
// so that the library stays loaded until it is done.
struct FetchJob {
  HWND hwnd;
  unsigned gen;
  std::wstring url, headers;
  std::vector<uint8_t> post;
};
DWORD WINAPI FetchThread(LPVOID param) {
  std::unique_ptr<FetchJob> job(static_cast<FetchJob*>(param));
  auto* page = new std::wstring(Fetch(job->url, job->post, job->headers));
  if (!PostMessageW(job->hwnd, WM_FETCHED, job->gen, reinterpret_cast<LPARAM>(page))) delete page;
  --g_objects;
  return 0;
}
bool StartFetch(HWND hwnd, unsigned gen, const std::wstring& url, const std::vector<uint8_t>& post,
                const std::wstring& headers) {
  auto* job = new FetchJob{hwnd, gen, url, headers, post};
  ++g_objects;
  HANDLE thread = CreateThread(nullptr, 0, FetchThread, job, 0, nullptr);
  if (!thread) {
    --g_objects;
    delete job;
    return false;
  }
  CloseHandle(thread);
  return true;
}

// An http(s) page: GET, or POST with the post data and extra headers; the body as UTF-8 text.
std::wstring Fetch(const std::wstring& url, const std::vector<uint8_t>& post, const std::wstring& headers) {
  std::wstring result;
  wchar_t host[256] = {}, path[2048] = {}, extra[2048] = {};
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = 256;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = 2048;
  parts.lpszExtraInfo = extra;
  parts.dwExtraInfoLength = 2048;
  if (!InternetCrackUrlW(url.c_str(), 0, 0, &parts)) {
    Log(L"fetch " + url + L" -> bad address");
    return result;
  }
  HINTERNET net = InternetOpenW(L"LumoraStandinBrowser", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET con = net ? InternetConnectW(net, host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0) : nullptr;
  std::wstring target = std::wstring(path) + extra;
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                (parts.nScheme == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0);
  HINTERNET req = con ? HttpOpenRequestW(con, post.empty() ? L"GET" : L"POST", target.c_str(), nullptr, nullptr,
                                         nullptr, flags, 0)
                      : nullptr;
  DWORD status = 0, size = sizeof status;
  if (req && HttpSendRequestW(req, headers.empty() ? nullptr : headers.c_str(), static_cast<DWORD>(headers.size()),
                              const_cast<uint8_t*>(post.data()), static_cast<DWORD>(post.size()))) {
    HttpQueryInfoW(req, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
    std::string body;
    char buffer[4096];
    DWORD n = 0;
    while (InternetReadFile(req, buffer, sizeof buffer, &n) && n > 0) body.append(buffer, n);
    result = lumora::W(body);
  }
  Log(L"fetch " + url + L" -> " + std::to_wstring(status) + L" " + std::to_wstring(result.size()) + L" characters");
  if (req) InternetCloseHandle(req);
  if (con) InternetCloseHandle(con);
  if (net) InternetCloseHandle(net);
  return result;
}

// The command group of the document host's commands (script errors and the like).
constexpr GUID kDocHostCommandHandler = {0xf38bc242, 0xb950, 0x11d1, {0x89, 0x18, 0x00, 0xc0, 0x4f, 0xc2, 0xc8, 0x36}};

// An inner frame's own browser dispatch: another identity than the control's.
class FrameDispatch final : public IDispatch {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG n = InterlockedDecrement(&refs);
    if (n == 0) delete this;
    return n;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    if (n) *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

 private:
  LONG refs = 1;
};

}  // namespace

class Point;

struct Control final : IOleObject, IOleInPlaceObject, IOleInPlaceActiveObject, IPersistStreamInit,
                       IConnectionPointContainer {
  LONG refs = 1;
  Part browser{BrowserVtbl(), this};
  Part document{DocumentVtbl(), this};
  IOleClientSite* site = nullptr;
  IDispatch* sink = nullptr;
  HWND hwnd = nullptr;
  RECT rect{};
  std::wstring url, title, html;
  bool hasDocument = false;
  unsigned generation = 0;
  IDispatch* active = nullptr;  // the focused element
  bool activeTakesText = false;
  READYSTATE ready = READYSTATE_UNINITIALIZED;

  Control() { ++g_objects; }
  ~Control() {
    SetActive(nullptr);
    if (sink) sink->Release();
    if (site) site->Release();
    if (hwnd) DestroyWindow(hwnd);
    --g_objects;
  }

  IDispatch* BrowserDispatch() { return reinterpret_cast<IDispatch*>(&browser); }

  template <typename T>
  T* Host(REFIID iid) {
    T* p = nullptr;
    if (site) site->QueryInterface(iid, reinterpret_cast<void**>(&p));
    return p;
  }

  // Raises one event on the connected sink; args in script order.
  void Fire(DISPID id, const std::wstring& name, std::vector<VARIANT> args) {
    Log(L"event " + name);
    if (!sink) return;
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  }
  static VARIANT Dispatch(IDispatch* d) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = d;
    return v;
  }
  static VARIANT ByRef(VARIANT* inner) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_VARIANT;
    v.pvarVal = inner;
    return v;
  }
  static VARIANT Bstr(BSTR b) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = b;
    return v;
  }
  static VARIANT I4(LONG n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
  }

  // What a navigation carries until its completion.
  std::vector<uint8_t> pendingPost;
  std::wstring pendingHeaders;

  HRESULT Navigate(BSTR target, VARIANT* flags = nullptr, VARIANT* frame = nullptr, VARIANT* post = nullptr,
                   VARIANT* headers = nullptr) {
    std::wstring address = target ? target : L"";
    Log(L"Navigate " + address + L" flags " + VtName(flags) + L" frame " + VtName(frame) + L" post " + VtName(post) +
        L" headers " + VtName(headers));
    std::vector<uint8_t> bytes = Bytes(post);
    std::wstring extra = headers && V_VT(headers) == VT_BSTR && headers->bstrVal ? headers->bstrVal : L"";
    if (!Before(BrowserDispatch(), address, bytes, extra)) return S_OK;
    url = address;
    pendingPost = bytes;
    pendingHeaders = extra;
    html.clear();
    title.clear();
    SetActive(nullptr);
    ready = READYSTATE_LOADING;
    if (address == L"about:blank") {
      hasDocument = true;
      ready = READYSTATE_COMPLETE;
    }
    ++generation;
    if (hwnd) {
      PostMessageW(hwnd, WM_COMPLETE, generation, 0);
      InvalidateRect(hwnd, nullptr, TRUE);
    }
    return S_OK;
  }

  // BeforeNavigate2 in the control's argument forms: the address, flags, frame name and headers
  // by reference, the post data by reference to a by-reference array (empty without post data),
  // Cancel by reference. Returns whether the navigation goes on.
  bool Before(IDispatch* raiser, const std::wstring& address, const std::vector<uint8_t>& bytes,
              const std::wstring& extra) {
    BSTR u = SysAllocString(address.c_str()), empty = SysAllocString(L""), h = SysAllocString(extra.c_str());
    VARIANT vu = Bstr(u), vflags = I4(0), vframe = Bstr(empty), vheaders = Bstr(h), varray, vpost;
    VariantInit(&varray);
    VariantInit(&vpost);
    if (!bytes.empty()) {
      varray.vt = VT_ARRAY | VT_UI1;
      varray.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
      void* data = nullptr;
      if (varray.parray && SUCCEEDED(SafeArrayAccessData(varray.parray, &data))) {
        memcpy(data, bytes.data(), bytes.size());
        SafeArrayUnaccessData(varray.parray);
      }
      vpost = ByRef(&varray);
    }
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT vcancel;
    vcancel.vt = VT_BYREF | VT_BOOL;
    vcancel.pboolVal = &cancel;
    Fire(DISPID_BEFORENAVIGATE2, L"BeforeNavigate2 " + address,
         {Dispatch(raiser), ByRef(&vu), ByRef(&vflags), ByRef(&vframe), ByRef(&vpost), ByRef(&vheaders), vcancel});
    VariantClear(&varray);
    SysFreeString(u);
    SysFreeString(empty);
    SysFreeString(h);
    Log(std::wstring(cancel ? L"cancelled " : L"goes on ") + address);
    return !cancel;
  }

  void SetActive(IDispatch* element) {
    if (active) active->Release();
    active = element;
    if (!element) activeTakesText = false;
  }

  void Complete(unsigned gen) {
    if (gen != generation) return;  // a newer navigation replaced this one
    hasDocument = true;
    Fire(DISPID_DOWNLOADBEGIN, L"DownloadBegin", {});
    if (_wcsnicmp(url.c_str(), L"http://", 7) == 0 || _wcsnicmp(url.c_str(), L"https://", 8) == 0) {
      // As the real control loads: on a thread of its own, the events back on this window's
      // thread, so a slow server never holds up the host's window.
      if (hwnd && StartFetch(hwnd, gen, url, pendingPost, pendingHeaders)) return;
      html = Fetch(url, pendingPost, pendingHeaders);
    } else if (url != L"about:blank") {
      html = ReadPage(url);
    }
    Finish(gen);
  }

  // The rest of a navigation once its page is here.
  void Finish(unsigned gen) {
    if (gen != generation) return;
    title = TitleOf(html);
    BSTR u = SysAllocString(url.c_str());
    BSTR t = SysAllocString((title.empty() ? url : title).c_str());
    VARIANT vu = Bstr(u);
    Fire(DISPID_NAVIGATECOMPLETE2, L"NavigateComplete2", {Dispatch(BrowserDispatch()), ByRef(&vu)});
    Fire(DISPID_TITLECHANGE, L"TitleChange", {Bstr(t)});
    Fire(DISPID_PROGRESSCHANGE, L"ProgressChange", {I4(100), I4(100)});
    Fire(DISPID_STATUSTEXTCHANGE, L"StatusTextChange", {Bstr(u)});
    Fire(DISPID_DOWNLOADCOMPLETE, L"DownloadComplete", {});
    // Inner frames complete before their page, each under its own dispatch.
    for (const std::wstring& frame : Directives(html, L"frame")) {
      if (gen != generation) break;
      FrameEvents(frame);
    }
    if (gen == generation) {
      ready = READYSTATE_COMPLETE;
      Fire(DISPID_DOCUMENTCOMPLETE, L"DocumentComplete", {Dispatch(BrowserDispatch()), ByRef(&vu)});
    }
    SysFreeString(u);
    SysFreeString(t);
    if (gen == generation) RunDirectives(html, gen);
    if (hwnd) InvalidateRect(hwnd, nullptr, TRUE);
  }

  void FrameEvents(const std::wstring& address) {
    IDispatch* frame = new FrameDispatch();
    if (Before(frame, address, {}, L"")) {
      BSTR u = SysAllocString(address.c_str());
      VARIANT vu = Bstr(u);
      Fire(DISPID_NAVIGATECOMPLETE2, L"NavigateComplete2 frame", {Dispatch(frame), ByRef(&vu)});
      Fire(DISPID_DOCUMENTCOMPLETE, L"DocumentComplete frame", {Dispatch(frame), ByRef(&vu)});
      SysFreeString(u);
    }
    frame->Release();
  }

  // The arguments of every directive with this verb, in page order.
  static std::vector<std::wstring> Directives(const std::wstring& text, const std::wstring& wanted) {
    std::vector<std::wstring> found;
    ForEachDirective(text, [&](const std::wstring& verb, const std::wstring& args) {
      if (verb == wanted) found.push_back(args);
      return true;
    });
    return found;
  }
  template <typename F>
  static void ForEachDirective(const std::wstring& text, F f) {
    const std::wstring open = L"<!--standin:";
    for (size_t at = text.find(open); at != std::wstring::npos; at = text.find(open, at + 1)) {
      size_t end = text.find(L"-->", at);
      if (end == std::wstring::npos) break;
      std::wstring body = text.substr(at + open.size(), end - at - open.size());
      while (!body.empty() && body.front() == L' ') body.erase(0, 1);
      while (!body.empty() && body.back() == L' ') body.pop_back();
      size_t sp = body.find(L' ');
      if (!f(body.substr(0, sp), sp == std::wstring::npos ? std::wstring() : body.substr(sp + 1))) break;
    }
  }

  void RunDirectives(const std::wstring& text, unsigned gen) {
    AddRef();
    ForEachDirective(text, [&](const std::wstring& verb, const std::wstring& args) {
      if (verb == L"frame") return true;
      Log(L"directive " + verb + (args.empty() ? L"" : L" " + args));
      if (verb == L"external" || verb == L"external-get") CallExternal(args, verb == L"external-get");
      else if (verb == L"alert") ShowMessage(args, MB_OK | MB_ICONWARNING);
      else if (verb == L"confirm") {
        LRESULT r = ShowMessage(args, MB_OKCANCEL | MB_ICONQUESTION);
        Log(std::wstring(L"confirm -> ") + (r == IDOK ? L"true" : L"false"));
      } else if (verb == L"title") {
        title = args;
        BSTR t = SysAllocString(args.c_str());
        Fire(DISPID_TITLECHANGE, L"TitleChange", {Bstr(t)});
        SysFreeString(t);
      } else if (verb == L"status") {
        BSTR t = SysAllocString(args.c_str());
        Fire(DISPID_STATUSTEXTCHANGE, L"StatusTextChange", {Bstr(t)});
        SysFreeString(t);
      } else if (verb == L"close") {
        VARIANT_BOOL cancel = VARIANT_FALSE;
        VARIANT vcancel;
        vcancel.vt = VT_BYREF | VT_BOOL;
        vcancel.pboolVal = &cancel;
        VARIANT child;
        VariantInit(&child);
        child.vt = VT_BOOL;
        child.boolVal = VARIANT_FALSE;
        Fire(DISPID_WINDOWCLOSING, L"WindowClosing", {child, vcancel});
        Log(cancel ? L"close cancelled" : L"close allowed");
      } else if (verb == L"open") {
        IDispatch* created = nullptr;
        VARIANT vdisp;
        vdisp.vt = VT_BYREF | VT_DISPATCH;
        vdisp.ppdispVal = &created;
        VARIANT_BOOL cancel = VARIANT_FALSE;
        VARIANT vcancel;
        vcancel.vt = VT_BYREF | VT_BOOL;
        vcancel.pboolVal = &cancel;
        Fire(DISPID_NEWWINDOW2, L"NewWindow2", {vdisp, vcancel});
        if (!cancel && !created) {  // the address comes with NewWindow3, which follows
          BSTR u = SysAllocString(args.c_str()), context = SysAllocString(url.c_str());
          Fire(DISPID_NEWWINDOW3, L"NewWindow3 " + args, {vdisp, vcancel, I4(0), Bstr(context), Bstr(u)});
          SysFreeString(u);
          SysFreeString(context);
        }
        Log(cancel ? L"new window cancelled" : (created ? L"new window in the host's browser " : L"new window of its own ") + args);
        if (created) created->Release();
      } else if (verb == L"navigate") {
        BSTR target = SysAllocString(args.c_str());
        Navigate(target);
        SysFreeString(target);
        return false;  // the page is gone
      } else if (verb == L"scripterror") {
        ScriptError(args);
      } else if (verb == L"focus-field") {
        // focus-field TAG [editable] | none
        std::wistringstream in(args);
        std::wstring tag, flag;
        in >> tag >> flag;
        SetActive(tag.empty() || tag == L"none" ? nullptr : NewElement(tag.c_str(), flag == L"editable"));
        activeTakesText = _wcsicmp(tag.c_str(), L"input") == 0 || _wcsicmp(tag.c_str(), L"textarea") == 0 ||
                          flag == L"editable";
        if (hwnd) SetFocus(hwnd);
      }
      return gen == generation;
    });
    Release();
  }

  // A page script error: the host may answer it (and keep the page running); otherwise the
  // control would show its own box.
  void ScriptError(const std::wstring& text) {
    IOleCommandTarget* target = Host<IOleCommandTarget>(IID_IOleCommandTarget);
    VARIANT in, out;
    VariantInit(&in);
    VariantInit(&out);
    HRESULT hr = E_NOINTERFACE;
    if (target) {
      in.vt = VT_UNKNOWN;
      in.punkVal = reinterpret_cast<IUnknown*>(&document);
      hr = target->Exec(&kDocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR, 0, &in, &out);
      target->Release();
    }
    bool goOn = hr == S_OK && out.vt == VT_BOOL && out.boolVal;
    Log(L"scripterror " + text + L" -> " + Hex(hr) + (goOn ? L" scripts go on" : L" error box shown"));
    VariantClear(&out);
  }

  // external NAME arg1 arg2 ...: numbers as VT_I4, the rest as strings; a word in double quotes
  // ("7") is a string without its quotes, as a page passes a number it holds as text.
  void CallExternal(const std::wstring& spec, bool propertyGet) {
    IDocHostUIHandler* ui = Host<IDocHostUIHandler>(IID_IDocHostUIHandler);
    IDispatch* external = nullptr;
    HRESULT hr = ui ? ui->GetExternal(&external) : E_NOINTERFACE;
    if (ui) ui->Release();
    Log(L"GetExternal -> " + Hex(hr));
    if (!external) return;
    std::wistringstream in(spec);
    std::wstring name, word;
    in >> name;
    std::vector<VARIANT> args;
    while (in >> word) {
      VARIANT v;
      VariantInit(&v);
      wchar_t* end = nullptr;
      long n = wcstol(word.c_str(), &end, 10);
      wchar_t* endReal = nullptr;
      double real = wcstod(word.c_str(), &endReal);
      if (word.size() >= 2 && word.front() == L'"' && word.back() == L'"') {
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(word.substr(1, word.size() - 2).c_str());
      } else if (end && *end == 0 && !word.empty()) {
        v.vt = VT_I4;
        v.lVal = n;
      } else if (endReal && *endReal == 0 && !word.empty()) {  // script numbers that aren't whole
        v.vt = VT_R8;
        v.dblVal = real;
      } else {
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(word.c_str());
      }
      args.push_back(v);
    }
    LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
    DISPID id = DISPID_UNKNOWN;
    hr = external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    Log(L"GetIDsOfNames " + name + L" -> " + Hex(hr) + L" " + std::to_wstring(id));
    if (SUCCEEDED(hr)) {
      std::vector<VARIANT> reversed(args.rbegin(), args.rend());
      DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
      VARIANT result;
      VariantInit(&result);
      hr = external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT,
                            static_cast<WORD>(propertyGet ? DISPATCH_PROPERTYGET : DISPATCH_METHOD), &params, &result,
                            nullptr, nullptr);
      std::wstring value = result.vt == VT_BOOL ? (result.boolVal ? L"true" : L"false") : L"vt" + std::to_wstring(result.vt);
      Log(L"Invoke " + name + L" -> " + Hex(hr) + L" " + value);
      VariantClear(&result);
    }
    for (auto& v : args) VariantClear(&v);
    external->Release();
  }

  LRESULT ShowMessage(const std::wstring& text, DWORD type) {
    IDocHostShowUI* show = Host<IDocHostShowUI>(__uuidof(IDocHostShowUI));
    LRESULT result = -1;
    HRESULT hr = show ? show->ShowMessage(hwnd, const_cast<LPOLESTR>(text.c_str()), const_cast<LPOLESTR>(L"Page"),
                                          type, nullptr, 0, &result)
                      : E_NOINTERFACE;
    if (show) show->Release();
    Log(L"ShowMessage " + text + L" -> " + Hex(hr) + L" result " + std::to_wstring(result));
    return result;
  }

  // ---- IUnknown ----
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IOleObject) *out = static_cast<IOleObject*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject) *out = static_cast<IOleInPlaceObject*>(this);
    else if (iid == IID_IOleInPlaceActiveObject) *out = static_cast<IOleInPlaceActiveObject*>(this);
    else if (iid == IID_IPersistStreamInit) *out = static_cast<IPersistStreamInit*>(this);
    else if (iid == IID_IConnectionPointContainer) *out = static_cast<IConnectionPointContainer*>(this);
    else if (iid == IID_IDispatch || iid == IID_IWebBrowser2 || iid == IID_IWebBrowserApp || iid == IID_IWebBrowser)
      *out = &browser;
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG n = InterlockedDecrement(&refs);
    if (n == 0) delete this;
    return n;
  }

  // ---- IOleObject ----
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* s) override {
    if (site) site->Release();
    site = s;
    if (site) site->AddRef();
    Log(s ? L"SetClientSite" : L"SetClientSite null");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** out) override {
    if (!out) return E_POINTER;
    *out = site;
    if (site) site->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close(DWORD) override {
    Log(L"Close");
    if (hwnd) {
      DestroyWindow(hwnd);
      hwnd = nullptr;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* s, LONG, HWND parent, LPCRECT pos) override {
    Log(L"DoVerb " + std::to_wstring(verb));
    if (s && s != site) SetClientSite(s);
    if (!hwnd) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = WndProc;
      wc.hInstance = reinterpret_cast<HINSTANCE>(&__ImageBase);
      wc.lpszClassName = kWindowClass;
      wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
      RegisterClassExW(&wc);
      if (pos) rect = *pos;
      hwnd = CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, wc.hInstance, this);
      if (IDocHostUIHandler* ui = Host<IDocHostUIHandler>(IID_IDocHostUIHandler)) {
        DOCHOSTUIINFO info{};
        info.cbSize = sizeof info;
        HRESULT hr = ui->GetHostInfo(&info);
        Log(L"GetHostInfo -> " + Hex(hr) + L" flags " + std::to_wstring(info.dwFlags) + L" dblclk " +
            std::to_wstring(info.dwDoubleClick));
        ui->Release();
      }
    }
    return hwnd ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override {
    if (status) *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // ---- IOleWindow / IOleInPlaceObject / IOleInPlaceActiveObject ----
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    if (!out) return E_POINTER;
    *out = hwnd;
    return hwnd ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT pos, LPCRECT) override {
    if (pos) rect = *pos;
    if (hwnd) MoveWindow(hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG msg) override {
    if (!msg) return S_FALSE;
    IDocHostUIHandler* ui = Host<IDocHostUIHandler>(IID_IDocHostUIHandler);
    HRESULT hr = ui ? ui->TranslateAccelerator(msg, nullptr, 0) : S_FALSE;
    if (ui) ui->Release();
    Log(L"TranslateAccelerator " + std::to_wstring(msg->message) + L" " + std::to_wstring(msg->wParam) + L" -> " +
        (hr == S_OK ? L"S_OK" : L"S_FALSE"));
    if (hr != S_OK && msg->message == WM_KEYDOWN) {
      if (msg->wParam == VK_F5) Log(L"acts: refresh");
      else if (msg->wParam == VK_BACK && !activeTakesText) Log(L"acts: back");  // in a field it deletes
      else if ((GetKeyState(VK_CONTROL) & 0x8000) && (msg->wParam == 'N' || msg->wParam == 'O' || msg->wParam == 'P'))
        Log(std::wstring(L"acts: ctrl+") + static_cast<wchar_t>(msg->wParam));
    }
    return hr == S_OK ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }

  // ---- IPersistStreamInit ----
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* out) override {
    if (out) *out = CLSID_WebBrowser;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Load(LPSTREAM) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Save(LPSTREAM, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitNew() override {
    Log(L"InitNew");
    return S_OK;
  }

  // ---- IConnectionPointContainer ----
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

  static LRESULT CALLBACK WndProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE)
      SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<Control*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (!self) return DefWindowProcW(h, msg, wParam, lParam);
    switch (msg) {
      case WM_COMPLETE:
        self->AddRef();
        self->Complete(static_cast<unsigned>(wParam));
        self->Release();
        return 0;
      case WM_FETCHED: {
        std::unique_ptr<std::wstring> page(reinterpret_cast<std::wstring*>(lParam));
        if (static_cast<unsigned>(wParam) != self->generation) return 0;
        self->AddRef();
        self->html = *page;
        self->Finish(static_cast<unsigned>(wParam));
        self->Release();
        return 0;
      }
      case WM_RBUTTONUP:
        if (IDocHostUIHandler* ui = self->Host<IDocHostUIHandler>(IID_IDocHostUIHandler)) {
          POINT pt{LOWORD(lParam), HIWORD(lParam)};
          HRESULT hr = ui->ShowContextMenu(0, &pt, nullptr, nullptr);
          Log(L"ShowContextMenu -> " + Hex(hr));
          ui->Release();
        }
        return 0;
      case WM_LBUTTONDOWN:
        Log(L"page button left");
        SetFocus(h);
        return 0;
      case WM_RBUTTONDOWN:
        Log(L"page button right");
        return 0;
      case WM_MBUTTONDOWN:
        Log(L"page button middle");
        return 0;
      case WM_MOUSEWHEEL:
        Log(L"page wheel " + std::to_wstring(GET_WHEEL_DELTA_WPARAM(wParam)));
        return 0;
      case WM_COPYDATA: {  // one directive from a test
        auto* data = reinterpret_cast<COPYDATASTRUCT*>(lParam);
        std::wstring text(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
        Log(L"copydata " + text);
        self->AddRef();
        self->RunDirectives(L"<!--standin:" + text + L"-->", self->generation);
        self->Release();
        return TRUE;
      }
      case WM_KEYDOWN:
        Log(L"page key " + std::to_wstring(wParam));
        return 0;
      case WM_SYSKEYDOWN:
        Log(L"page syskey " + std::to_wstring(wParam));
        break;
      case WM_CHAR:
        Log(L"page char " + std::to_wstring(wParam));
        return 0;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetBkMode(dc, TRANSPARENT);
        std::wstring text = self->title + L"\n" + self->url;
        if (self->active) text += L"\n[field focused]";
        DrawTextW(dc, text.c_str(), -1, &rc, DT_LEFT | DT_WORDBREAK);
        EndPaint(h, &ps);
        return 0;
      }
      case WM_NCDESTROY:
        self->hwnd = nullptr;
        break;
    }
    return DefWindowProcW(h, msg, wParam, lParam);
  }
};

class Point final : public IConnectionPoint {
 public:
  explicit Point(Control* c) : control(c) { control->AddRef(); }
  ~Point() { control->Release(); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG n = InterlockedDecrement(&refs);
    if (n == 0) delete this;
    return n;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* out) override {
    *out = DIID_DWebBrowserEvents2;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** out) override {
    *out = control;
    control->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* unk, DWORD* cookie) override {
    IDispatch* d = nullptr;
    if (!unk || FAILED(unk->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&d))) || !d)
      return CONNECT_E_CANNOTCONNECT;
    if (control->sink) control->sink->Release();
    control->sink = d;
    *cookie = 1;
    Log(L"Advise");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override {
    if (control->sink) control->sink->Release();
    control->sink = nullptr;
    Log(L"Unadvise");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

 private:
  Control* control;
  LONG refs = 1;
};

HRESULT Control::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
  *out = new Point(this);
  return S_OK;
}

// ---- what the vtables call ----

HRESULT PartQueryInterface(Part* part, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (part == &part->control->document) {
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLDocument || iid == IID_IHTMLDocument2) {
      *out = part;
      part->control->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  if (iid == IID_IUnknown) {  // one identity: the control's
    *out = static_cast<IOleObject*>(part->control);
    part->control->AddRef();
    return S_OK;
  }
  return part->control->QueryInterface(iid, out);
}
ULONG PartAddRef(Part* part) { return part->control->AddRef(); }
ULONG PartRelease(Part* part) { return part->control->Release(); }

HRESULT BrowserNavigate(Control* c, BSTR url, VARIANT* flags, VARIANT* frame, VARIANT* post, VARIANT* headers) {
  return c->Navigate(url, flags, frame, post, headers);
}
HRESULT BrowserDocument(Control* c, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!c->hasDocument || Env(L"LUMORA_BROWSER_NODOC")) return S_OK;
  *out = reinterpret_cast<IDispatch*>(&c->document);
  c->AddRef();
  return S_OK;
}
HRESULT BrowserLocation(Control* c, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocString(c->url.c_str());
  return S_OK;
}
HRESULT BrowserRefresh(Control* c) {
  Log(L"Refresh");
  return S_OK;
}
// The optical zoom is taken (as the control does with a document) and logged; other commands are
// not supported.
HRESULT BrowserExecWB(Control* c, OLECMDID cmd, OLECMDEXECOPT option, VARIANT* in, VARIANT*) {
  if (cmd != OLECMDID_OPTICAL_ZOOM) return OLECMDERR_E_NOTSUPPORTED;
  if (!in || V_VT(in) != VT_I4) return E_INVALIDARG;
  Log(L"ExecWB optical zoom " + std::to_wstring(V_I4(in)) + L" option " + std::to_wstring(option));
  return S_OK;
}
HRESULT BrowserReadyState(Control* c, READYSTATE* out) {
  if (!out) return E_POINTER;
  *out = c->ready;
  return S_OK;
}
HRESULT DocumentBody(Control* c, void** out) {
  if (!out) return E_POINTER;
  *out = NewBody(c);
  return S_OK;
}
HRESULT DocumentWindow(Control* c, void** out) {
  if (!out) return E_POINTER;
  *out = NewWindowObject(c);
  return S_OK;
}
// Long texts go to the log on one line.
static std::wstring OneLine(const std::wstring& text) {
  std::wstring out;
  for (wchar_t ch : text) out += (ch == L'\r' || ch == L'\n') ? L' ' : ch;
  return out;
}
HRESULT BodyInsertAdjacentHtml(Control* c, BSTR where, BSTR html) {
  std::wstring text = html ? std::wstring(html, SysStringLen(html)) : std::wstring();
  Log(L"insertAdjacentHTML " + std::wstring(where ? where : L"") + L" " + std::to_wstring(text.size()) +
      L" characters: " + OneLine(text));
  return S_OK;
}
HRESULT WindowExecScript(Control* c, BSTR code, BSTR language) {
  std::wstring text = code ? std::wstring(code, SysStringLen(code)) : std::wstring();
  Log(L"execScript " + std::wstring(language ? language : L"") + L" " + OneLine(text));
  return S_OK;
}
void ControlAddRef(Control* c) { c->AddRef(); }
void ControlRelease(Control* c) { c->Release(); }
HRESULT DocumentWrite(Control* c, SAFEARRAY* items) {
  if (!items) return E_INVALIDARG;
  VARIANT* v = nullptr;
  if (FAILED(SafeArrayAccessData(items, reinterpret_cast<void**>(&v)))) return E_INVALIDARG;
  std::wstring text;
  for (ULONG i = 0; i < items->rgsabound[0].cElements; ++i)
    if (v[i].vt == VT_BSTR && v[i].bstrVal) text += v[i].bstrVal;
  SafeArrayUnaccessData(items);
  c->html += text;
  if (c->title.empty()) c->title = TitleOf(c->html);
  Log(L"write " + std::to_wstring(text.size()) + L" characters");
  if (c->hwnd) InvalidateRect(c->hwnd, nullptr, TRUE);
  return S_OK;
}
HRESULT DocumentOpen(Control* c, IDispatch** window) {
  Log(L"open");
  c->html.clear();
  c->title.clear();
  if (window) *window = nullptr;
  return S_OK;
}
HRESULT DocumentClose(Control* c) {
  Log(L"close");
  return S_OK;
}
HRESULT DocumentTitle(Control* c, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocString(c->title.c_str());
  return S_OK;
}
HRESULT DocumentActiveElement(Control* c, void** out) {
  if (!out) return E_POINTER;
  *out = c->active;
  if (c->active) c->active->AddRef();
  return S_OK;
}

class Factory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (Env(L"LUMORA_BROWSER_REFUSE")) {
      Log(L"create refused");
      return E_FAIL;
    }
    auto* c = new Control();
    HRESULT hr = c->QueryInterface(iid, out);
    c->Release();
    Log(L"create -> " + Hex(hr));
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

}  // namespace standin

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) standin::Log(std::wstring(L"load ") + GetCommandLineW());
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  static standin::Factory factory;
  if (clsid != CLSID_WebBrowser) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(iid, out);
}
extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() { return S_FALSE; }
