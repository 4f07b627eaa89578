#pragma once
// The program's host policy for embedded pages: the script object handed out as window.external
// (CImpIDispatch), the policy object set once after OleInitialize (CCustomOccManager), and the
// control site that answers the browser's host interfaces on top of our own OLE site
// (CCustomControlSite).
#include <windows.h>
#include <ole2.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/browser_policy.h"
#include "ui/win/ole_site.h"

namespace lumora::win {

// The page's script object. One static object per program; AddRef and Release only count.
class CImpIDispatch final : public IDispatch {
 public:
  // An action: id from the table, arguments in script order, result slot (may be null).
  using Action = std::function<void(int id, const std::vector<browser::ScriptArg>& args, VARIANT* result)>;
  CImpIDispatch(const std::vector<browser::ScriptMethod>& table, Action action)
      : m_table(table), m_action(std::move(action)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&m_refs)); }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override;

 private:
  const std::vector<browser::ScriptMethod>& m_table;
  Action m_action;
  LONG m_refs = 1;
};

// Answers a script's call or property read with true (when it asks for an answer at all).
void ScriptAnswerTrue(VARIANT* result);

// A script argument read through the automation conversions: text and a 32-bit number where the
// value converts; what doesn't convert stays unset and takes its default.
browser::ScriptArg ReadScriptArg(const VARIANT& v);
// The arguments of a call in script order (they arrive last first).
std::vector<browser::ScriptArg> ScriptArgs(const DISPPARAMS* params);

// The program's host policy, set once after OleInitialize.
struct CCustomOccManager {
  CImpIDispatch* external = nullptr;       // window.external, for the maker's documents only
  std::wstring messageCaption;             // caption of the page's message boxes
  UINT messageIcon = MB_ICONINFORMATION;
  bool quietScriptErrors = true;           // no script-error box
  // DOCHOSTUIFLAG bits the page gets from GetHostInfo: no 3-D border (4) by default; the
  // screensaver adds no scroll bars (8).
  DWORD hostFlags = 0x4;
  // The addresses the program was started with: documents of their sites (for a file, that file)
  // get window.external besides those of the maker's host.
  std::vector<std::string> scriptSites;
};
void SetOccManager(const CCustomOccManager& manager);
const CCustomOccManager& OccManager();

// Whether the document at this address may use window.external under the program's policy
// (browser::IsMakerDocument with the manager's scriptSites; file: addresses compared by their long
// paths, so a short path and its long form name the same page).
bool ScriptBridgeAllowed(const std::string& documentAddress);

// The control site of a browser: IDocHostUIHandler, IDocHostShowUI, IOleCommandTarget (script
// errors) and an empty IServiceProvider on top of COleSite.
class CCustomControlSite : public COleSite {
 public:
  CCustomControlSite();
  // Whether the page's focused element takes text; read by the key filter.
  std::function<bool()> editableFocus;
  // The address of the document the control shows now (empty before there is one).
  std::string DocumentAddress() const;

 protected:
  ~CCustomControlSite() override;
  HRESULT QueryExtra(REFIID iid, void** out) override;

 private:
  struct UiHandler;
  struct ShowUi;
  struct CommandTarget;
  struct Services;
  UiHandler* m_uiHandler;
  ShowUi* m_showUi;
  CommandTarget* m_commandTarget;
  Services* m_services;
};

// Writes the per-user browser emulation value for this program (11000: current standards mode
// for standards pages) unless one is there. Call before any browser control exists.
void EnsureBrowserEmulation();

}  // namespace lumora::win
