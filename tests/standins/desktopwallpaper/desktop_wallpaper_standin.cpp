// Stand-in for the system's desktop wallpaper object (Wine has none): an in-process COM server
// that the tests register under its class in the test prefix. It keeps what the system keeps (a
// picture per monitor, one position, a background colour, a slideshow with its items and
// options) in a state file shared by every process that loads it, so the host, the suite closer
// and the test see one desktop, and it behaves as the interface is documented to:
//   - SetWallpaper(null, p) sets every monitor; an unknown monitor is refused; a picture file
//     that does not exist is refused; setting a picture ends a running slideshow;
//   - GetWallpaper(null) answers S_FALSE and an empty text when the monitors differ or a
//     slideshow runs;
//   - a slideshow in the state without items is one the system keeps for itself: GetSlideshow
//     fails for it.
// LUMORA_WALLPAPER_STATE names the state file (UTF-8, one record per line, tab-separated:
// "monitor ID L T R B PICTURE", "position N", "colour N", "slideshow 0|1 OPTIONS TICK",
// "item PATH"); without one there is a single monitor the size of the screen. Every call is
// appended to the file named by LUMORA_WALLPAPER_LOG, one line each.
#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "base/win/desktop_wallpaper_api.h"
#include "base/win/wstr.h"

namespace {

using lumora::U8;
using lumora::W;
using namespace lumora::win;

std::atomic<long> g_objects{0};

std::wstring Env(const wchar_t* name) {
  wchar_t buf[MAX_PATH * 2] = {};
  return GetEnvironmentVariableW(name, buf, ARRAYSIZE(buf)) ? buf : L"";
}

void Log(const std::wstring& line) {
  const std::wstring path = Env(L"LUMORA_WALLPAPER_LOG");
  if (path.empty()) return;
  HANDLE f = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  const std::string text = U8(line) + "\n";
  DWORD written = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
}

struct Monitor {
  std::wstring id;
  RECT rect{};
  std::wstring picture;
};

struct State {
  std::vector<Monitor> monitors;
  int position = kPosFill;
  COLORREF colour = 0;
  bool slideshow = false;
  DWORD options = 0;
  UINT tick = 0;
  std::vector<std::wstring> items;
};

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    size_t tab = line.find('\t', at);
    out.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) return out;
    at = tab + 1;
  }
}

std::string ReadState() {
  HANDLE f = CreateFileW(Env(L"LUMORA_WALLPAPER_STATE").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return {};
  std::string data;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) data.append(buf, got);
  CloseHandle(f);
  return data;
}

State Load() {
  State s;
  std::istringstream in(ReadState());
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> f = Fields(line);
    if (f[0] == "monitor" && f.size() >= 7) {
      Monitor m;
      m.id = W(f[1]);
      m.rect = {std::stol(f[2]), std::stol(f[3]), std::stol(f[4]), std::stol(f[5])};
      m.picture = W(f[6]);
      s.monitors.push_back(m);
    } else if (f[0] == "position" && f.size() >= 2) {
      s.position = std::stoi(f[1]);
    } else if (f[0] == "colour" && f.size() >= 2) {
      s.colour = static_cast<COLORREF>(std::stoul(f[1]));
    } else if (f[0] == "slideshow" && f.size() >= 4) {
      s.slideshow = f[1] == "1";
      s.options = static_cast<DWORD>(std::stoul(f[2]));
      s.tick = static_cast<UINT>(std::stoul(f[3]));
    } else if (f[0] == "item" && f.size() >= 2) {
      s.items.push_back(W(f[1]));
    }
  }
  if (s.monitors.empty())
    s.monitors.push_back({L"\\\\?\\DISPLAY#STANDIN#1", {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, L""});
  return s;
}

void Save(const State& s) {
  std::ostringstream out;
  for (const Monitor& m : s.monitors)
    out << "monitor\t" << U8(m.id) << '\t' << m.rect.left << '\t' << m.rect.top << '\t' << m.rect.right << '\t'
        << m.rect.bottom << '\t' << U8(m.picture) << "\r\n";
  out << "position\t" << s.position << "\r\n";
  out << "colour\t" << s.colour << "\r\n";
  out << "slideshow\t" << (s.slideshow ? 1 : 0) << '\t' << s.options << '\t' << s.tick << "\r\n";
  for (const std::wstring& item : s.items) out << "item\t" << U8(item) << "\r\n";
  HANDLE f = CreateFileW(Env(L"LUMORA_WALLPAPER_STATE").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  const std::string text = out.str();
  DWORD written = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
}

Monitor* Find(State& s, LPCWSTR id) {
  for (Monitor& m : s.monitors)
    if (id && m.id == id) return &m;
  return nullptr;
}

LPWSTR Copy(const std::wstring& text) {
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (out) memcpy(out, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  return out;
}

std::wstring Name(LPCWSTR id) { return id ? id : L"*"; }

class DesktopWallpaper : public DesktopWallpaperApi {
 public:
  DesktopWallpaper() { ++g_objects; }
  virtual ~DesktopWallpaper() { --g_objects; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == kIidDesktopWallpaper) {
      *out = static_cast<DesktopWallpaperApi*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  HRESULT STDMETHODCALLTYPE SetWallpaper(LPCWSTR id, LPCWSTR wallpaper) override {
    const std::wstring picture = wallpaper ? wallpaper : L"";
    Log(L"SetWallpaper " + Name(id) + L" " + picture);
    State s = Load();
    if (id && !Find(s, id)) return E_INVALIDARG;
    if (!picture.empty() && GetFileAttributesW(picture.c_str()) == INVALID_FILE_ATTRIBUTES)
      return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    for (Monitor& m : s.monitors)
      if (!id || m.id == id) m.picture = picture;
    s.slideshow = false;
    Save(s);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetWallpaper(LPCWSTR id, LPWSTR* wallpaper) override {
    Log(L"GetWallpaper " + Name(id));
    State s = Load();
    if (!wallpaper) return E_POINTER;
    if (id) {
      Monitor* m = Find(s, id);
      *wallpaper = Copy(m ? m->picture : L"");
      return m ? S_OK : E_INVALIDARG;
    }
    bool same = !s.slideshow;
    for (const Monitor& m : s.monitors) same = same && m.picture == s.monitors.front().picture;
    *wallpaper = Copy(same ? s.monitors.front().picture : L"");
    return same ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE GetMonitorDevicePathAt(UINT index, LPWSTR* id) override {
    Log(L"GetMonitorDevicePathAt " + std::to_wstring(index));
    State s = Load();
    if (!id) return E_POINTER;
    *id = nullptr;
    if (index >= s.monitors.size()) return E_INVALIDARG;
    *id = Copy(s.monitors[index].id);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetMonitorDevicePathCount(UINT* count) override {
    Log(L"GetMonitorDevicePathCount");
    if (!count) return E_POINTER;
    *count = static_cast<UINT>(Load().monitors.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetMonitorRECT(LPCWSTR id, RECT* rect) override {
    Log(L"GetMonitorRECT " + Name(id));
    State s = Load();
    Monitor* m = Find(s, id);
    if (!m || !rect) return E_INVALIDARG;
    *rect = m->rect;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetBackgroundColor(COLORREF colour) override {
    Log(L"SetBackgroundColor " + std::to_wstring(colour));
    State s = Load();
    s.colour = colour;
    Save(s);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetBackgroundColor(COLORREF* colour) override {
    Log(L"GetBackgroundColor");
    if (!colour) return E_POINTER;
    *colour = Load().colour;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPosition(int position) override {
    Log(L"SetPosition " + std::to_wstring(position));
    if (position < kPosCenter || position > kPosSpan) return E_INVALIDARG;
    State s = Load();
    s.position = position;
    Save(s);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPosition(int* position) override {
    Log(L"GetPosition");
    if (!position) return E_POINTER;
    *position = Load().position;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSlideshow(IShellItemArray* items) override {
    std::vector<std::wstring> paths;
    DWORD n = 0;
    if (!items || FAILED(items->GetCount(&n))) return E_INVALIDARG;
    for (DWORD i = 0; i < n; ++i) {
      IShellItem* item = nullptr;
      LPWSTR path = nullptr;
      if (SUCCEEDED(items->GetItemAt(i, &item)) && SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        paths.push_back(path);
        CoTaskMemFree(path);
      }
      if (item) item->Release();
    }
    std::wstring line = L"SetSlideshow";
    for (const std::wstring& p : paths) line += L" " + p;
    Log(line);
    if (paths.empty()) return E_INVALIDARG;
    State s = Load();
    s.items = paths;
    s.slideshow = true;
    Save(s);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSlideshow(IShellItemArray** items) override {
    Log(L"GetSlideshow");
    if (!items) return E_POINTER;
    *items = nullptr;
    State s = Load();
    if (s.items.empty()) return E_FAIL;  // a collection the system keeps for itself
    std::vector<PIDLIST_ABSOLUTE> ids;
    for (const std::wstring& p : s.items) {
      PIDLIST_ABSOLUTE id = nullptr;
      if (SUCCEEDED(SHParseDisplayName(p.c_str(), nullptr, &id, 0, nullptr)) && id) ids.push_back(id);
    }
    HRESULT hr = ids.empty() ? E_FAIL
                             : SHCreateShellItemArrayFromIDLists(static_cast<UINT>(ids.size()),
                                                                 const_cast<PCIDLIST_ABSOLUTE_ARRAY>(ids.data()), items);
    for (PIDLIST_ABSOLUTE id : ids) CoTaskMemFree(id);
    return hr;
  }
  HRESULT STDMETHODCALLTYPE SetSlideshowOptions(DWORD options, UINT tick) override {
    Log(L"SetSlideshowOptions " + std::to_wstring(options) + L" " + std::to_wstring(tick));
    State s = Load();
    s.options = options;
    s.tick = tick;
    Save(s);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSlideshowOptions(DWORD* options, UINT* tick) override {
    Log(L"GetSlideshowOptions");
    if (!options || !tick) return E_POINTER;
    State s = Load();
    *options = s.options;
    *tick = s.tick;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AdvanceSlideshow(LPCWSTR id, int direction) override {
    Log(L"AdvanceSlideshow " + Name(id) + L" " + std::to_wstring(direction));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetStatus(DWORD* state) override {
    Log(L"GetStatus");
    if (!state) return E_POINTER;
    *state = kSlideshowEnabled | (Load().slideshow ? kSlideshowConfigured : 0);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Enable(BOOL enable) override {
    Log(std::wstring(L"Enable ") + (enable ? L"1" : L"0"));
    return S_OK;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

class Factory : public IClassFactory {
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
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* w = new DesktopWallpaper();
    HRESULT hr = w->QueryInterface(iid, out);
    w->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

}  // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (clsid != kClsidDesktopWallpaper) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, out);
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() { return g_objects == 0 ? S_OK : S_FALSE; }
