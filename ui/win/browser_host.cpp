#include "ui/win/browser_host.h"

#include <docobj.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <shlwapi.h>

#include "base/ansi.h"
#include "base/maker_site.h"
#include "base/text.h"
#include "base/win/wstr.h"
#include "ui/script_bridge.h"

namespace lumora::win {

static_assert(DOCHOSTUIFLAG_NO3DBORDER == 0x4 && DOCHOSTUIFLAG_SCROLL_NO == 0x8);

// ---- script object ----

HRESULT CImpIDispatch::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch) {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT CImpIDispatch::GetTypeInfoCount(UINT* n) {
  if (n) *n = 0;
  return E_NOTIMPL;
}

HRESULT CImpIDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids) return E_POINTER;
  std::vector<std::string> ansi;
  for (UINT i = 0; i < count; ++i) ansi.push_back(names[i] ? ToAnsi(U8(names[i])) : std::string());
  bool allKnown = false;
  std::vector<int> found = browser::ScriptIdsOfNames(m_table, ansi, &allKnown);
  for (UINT i = 0; i < count; ++i) ids[i] = found[i];
  return allKnown ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT CImpIDispatch::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                              UINT*) {
  bool known = false;
  for (const auto& m : m_table) known = known || m.id == id;
  switch (browser::ClassifyInvoke(known, flags)) {
    case browser::InvokeKind::PropertyRead:
      ScriptAnswerTrue(result);
      break;
    case browser::InvokeKind::MethodCall:
      if (m_action) m_action(id, ScriptArgs(params), result);
      break;
    case browser::InvokeKind::Nothing:
      break;
  }
  return S_OK;
}

void ScriptAnswerTrue(VARIANT* result) {
  if (!result) return;
  VariantInit(result);
  result->vt = VT_BOOL;
  result->boolVal = VARIANT_TRUE;
}

browser::ScriptArg ReadScriptArg(const VARIANT& v) {
  browser::ScriptArg arg;
  VARIANT copy;
  VariantInit(&copy);
  if (SUCCEEDED(VariantChangeType(&copy, const_cast<VARIANT*>(&v), 0, VT_BSTR)) && copy.bstrVal)
    arg.text = U8(std::wstring(copy.bstrVal, SysStringLen(copy.bstrVal)));
  VariantClear(&copy);
  if (SUCCEEDED(VariantChangeType(&copy, const_cast<VARIANT*>(&v), 0, VT_I4))) arg.number = copy.lVal;
  VariantClear(&copy);
  // Null and empty are no value at all.
  VARTYPE t = V_VT(&v) & ~VT_BYREF;
  if (t == VT_EMPTY || t == VT_NULL || t == VT_ERROR) arg = {};
  return arg;
}

std::vector<browser::ScriptArg> ScriptArgs(const DISPPARAMS* params) {
  std::vector<browser::ScriptArg> args;
  if (!params || !params->rgvarg) return args;
  for (UINT i = params->cArgs; i-- > 0;) args.push_back(ReadScriptArg(params->rgvarg[i]));
  return args;
}

// ---- host policy ----

static CCustomOccManager& Manager() {
  static CCustomOccManager manager{nullptr, W(kMakerHomePage)};
  return manager;
}
void SetOccManager(const CCustomOccManager& manager) { Manager() = manager; }
const CCustomOccManager& OccManager() { return Manager(); }

namespace {
// A file: address as the long path of its file, so that the short (8.3) form a starter passed and
// the form the browser reports compare equal; any other address as it is.
std::string LongFileAddress(const std::string& address) {
  if (AsciiLower(address.substr(0, 5)) != "file:") return address;
  std::wstring url = W(address);
  wchar_t path[MAX_PATH * 2] = {};
  DWORD n = MAX_PATH * 2;
  if (FAILED(PathCreateFromUrlW(url.c_str(), path, &n, 0))) return address;
  wchar_t longPath[MAX_PATH * 2] = {};
  DWORD m = GetLongPathNameW(path, longPath, MAX_PATH * 2);
  return "file:///" + U8(m > 0 && m < MAX_PATH * 2 ? longPath : path);
}
}  // namespace

bool ScriptBridgeAllowed(const std::string& documentAddress) {
  std::vector<std::string> sites;
  for (const std::string& s : OccManager().scriptSites) sites.push_back(LongFileAddress(s));
  return browser::IsMakerDocument(LongFileAddress(documentAddress), sites);
}

// ---- control site ----

#define LUMORA_SITE_UNKNOWN                                                                             \
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override { return site->QueryInterface(iid, out); } \
  ULONG STDMETHODCALLTYPE AddRef() override { return site->AddRef(); }                                  \
  ULONG STDMETHODCALLTYPE Release() override { return site->Release(); }

struct CCustomControlSite::UiHandler final : IDocHostUIHandler {
  CCustomControlSite* site;
  explicit UiHandler(CCustomControlSite* s) : site(s) {}
  LUMORA_SITE_UNKNOWN
  HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* info) override {
    if (!info) return E_POINTER;
    info->dwFlags = OccManager().hostFlags;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                   IOleInPlaceUIWindow*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE HideUI() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UpdateUI() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(WINBOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(WINBOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(WINBOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, WINBOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG msg, const GUID*, DWORD) override {
    if (!msg) return S_FALSE;
    auto down = [](int vk) { return (GetKeyState(vk) & 0x8000) != 0; };
    browser::KeyState key;
    key.message = msg->message;
    key.wParam = msg->wParam;
    key.f5Down = down(VK_F5);
    key.ctrlDown = down(VK_CONTROL);
    key.oDown = down('O');
    key.pDown = down('P');
    key.nDown = down('N');
    key.editableFocus = msg->wParam == VK_BACK && site->editableFocus && site->editableFocus();
    return browser::SwallowBrowserKey(key) ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* key, DWORD) override {
    if (key) *key = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget*, IDropTarget** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  // The script object goes only to documents of the maker's site and of the site the program was
  // started for: a page reached from there by a link gets no window.external.
  HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    IDispatch* external = OccManager().external;
    if (!external || !ScriptBridgeAllowed(site->DocumentAddress())) return S_FALSE;
    *out = external;
    external->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD, LPWSTR, LPWSTR* out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject*, IDataObject** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
};

struct CCustomControlSite::ShowUi final : IDocHostShowUI {
  CCustomControlSite* site;
  explicit ShowUi(CCustomControlSite* s) : site(s) {}
  LUMORA_SITE_UNKNOWN
  HRESULT STDMETHODCALLTYPE ShowMessage(HWND owner, LPOLESTR text, LPOLESTR, DWORD, LPOLESTR, DWORD,
                                        LRESULT* result) override {
    std::wstring message;
    if (reinterpret_cast<ULONG_PTR>(text) < 0x10000) {
      wchar_t buffer[1024] = {};
      LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)), buffer, 1024);
      message = buffer;
    } else {
      message = text;
    }
    const CCustomOccManager& m = OccManager();
    MessageBoxW(owner, message.c_str(), m.messageCaption.c_str(), m.messageIcon | MB_OK);
    if (result) *result = IDOK;  // the page reads the box's answer
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ShowHelp(HWND, LPOLESTR, UINT, DWORD, POINT, IDispatch*) override { return S_OK; }
};

// Script errors come as OLECMDID_SHOWSCRIPTERROR of the document's command group; answering it
// keeps the page running without a box.
struct CCustomControlSite::CommandTarget final : IOleCommandTarget {
  CCustomControlSite* site;
  explicit CommandTarget(CCustomControlSite* s) : site(s) {}
  LUMORA_SITE_UNKNOWN
  HRESULT STDMETHODCALLTYPE QueryStatus(const GUID*, ULONG, OLECMD*, OLECMDTEXT*) override { return OLECMDERR_E_UNKNOWNGROUP; }
  HRESULT STDMETHODCALLTYPE Exec(const GUID* group, DWORD id, DWORD, VARIANT*, VARIANT* out) override {
    if (id == OLECMDID_SHOWSCRIPTERROR && OccManager().quietScriptErrors) {
      if (out) {
        VariantClear(out);
        out->vt = VT_BOOL;
        out->boolVal = VARIANT_TRUE;  // go on running the page's scripts
      }
      return S_OK;
    }
    return group ? OLECMDERR_E_UNKNOWNGROUP : OLECMDERR_E_NOTSUPPORTED;
  }
};

struct CCustomControlSite::Services final : IServiceProvider {
  CCustomControlSite* site;
  explicit Services(CCustomControlSite* s) : site(s) {}
  LUMORA_SITE_UNKNOWN
  HRESULT STDMETHODCALLTYPE QueryService(REFGUID, REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
};

#undef LUMORA_SITE_UNKNOWN

CCustomControlSite::CCustomControlSite()
    : m_uiHandler(new UiHandler(this)),
      m_showUi(new ShowUi(this)),
      m_commandTarget(new CommandTarget(this)),
      m_services(new Services(this)) {}

CCustomControlSite::~CCustomControlSite() {
  delete m_uiHandler;
  delete m_showUi;
  delete m_commandTarget;
  delete m_services;
}

std::string CCustomControlSite::DocumentAddress() const {
  IOleObject* object = Object();
  IWebBrowser2* browser = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser))) || !browser)
    return std::string();
  BSTR url = nullptr;
  std::string address;
  if (SUCCEEDED(browser->get_LocationURL(&url)) && url) address = U8(std::wstring(url, SysStringLen(url)));
  SysFreeString(url);
  browser->Release();
  return address;
}

HRESULT CCustomControlSite::QueryExtra(REFIID iid, void** out) {
  if (iid == IID_IDocHostUIHandler) *out = static_cast<IDocHostUIHandler*>(m_uiHandler);
  else if (iid == __uuidof(IDocHostShowUI)) *out = static_cast<IDocHostShowUI*>(m_showUi);
  else if (iid == IID_IOleCommandTarget) *out = static_cast<IOleCommandTarget*>(m_commandTarget);
  else if (iid == IID_IServiceProvider) *out = static_cast<IServiceProvider*>(m_services);
  else return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

void EnsureBrowserEmulation() {
  wchar_t path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  const wchar_t* name = wcsrchr(path, L'\\');
  name = name ? name + 1 : path;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER,
                      L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION", 0,
                      nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    DWORD mode = 11000;
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode), sizeof mode);
  }
  RegCloseKey(key);
}

}  // namespace lumora::win
