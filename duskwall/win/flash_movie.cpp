// The Flash control as the photo movie, hosted in our own OLE site.
#include <windows.h>

#include "base/paths.h"
#include "base/win/wstr.h"
#include "duskwall/flash_call.h"
#include "duskwall/startup.h"
#include "duskwall/win/photo_movie.h"
#include "ui/win/ole_site.h"

namespace lumora::host {
namespace {

class CFlashMovie : public CPhotoMovie {
 public:
  bool Create(HWND dialog, int id, const RECT& rect, FlashCallHandler onCall) {
    CLSID clsid;
    IID events;
    if (FAILED(CLSIDFromString(W(kFlashClsid).c_str(), &clsid)) ||
        FAILED(IIDFromString(W(kFlashEventsIid).c_str(), &events)))
      return false;
    m_site.reset(new win::COleSite());
    if (!m_site->Create(clsid, dialog, rect)) {
      m_site.reset();
      return false;
    }
    if (HWND control = m_site->ControlWindow()) SetWindowLongPtrW(control, GWLP_ID, id);
    for (const FlashSetting& s : kPhotoMovieSettings) m_site->PutByName(W(s.name).c_str(), W(s.value));
    m_onCall = std::move(onCall);
    m_site->Advise(events, [this](DISPID dispid, DISPPARAMS* params, VARIANT*) { OnEvent(dispid, params); });
    return true;
  }

  HWND Window() const override { return m_site->ControlWindow(); }
  void Move(int width, int height) override { m_site->Move(RECT{0, 0, width, height}); }
  void Load(const std::string& folder, const std::string& placementName) override {
    m_site->PutString(kDispAllowFullScreen, L"true");
    m_site->PutString(kDispFlashVars, W("url=" + placementName));
    m_site->PutString(kDispMovie, W(JoinPath(folder, kPhotoMovie)));
  }
  void Unload(const std::string& emptyMovie) override { m_site->PutString(kDispMovie, W(emptyMovie)); }
  void Call(const std::string& request) override { m_site->CallString(kDispCallFunction, W(request)); }
  // GetVariable("$version") answers on a control without a movie ("WIN 32,0,0,371").
  std::string PlayerVersion() override {
    IDispatch* d = m_site->Dispatch();
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR name = const_cast<LPOLESTR>(L"GetVariable");
    if (!d || FAILED(d->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id))) return std::string();
    std::wstring version;
    if (FAILED(m_site->CallString(id, L"$version", &version))) return std::string();
    return U8(version);
  }

 private:
  void OnEvent(DISPID id, DISPPARAMS* params) {
    if (id != kDispFlashCall || !params || params->cArgs < 1) return;
    VARIANT& arg = params->rgvarg[params->cArgs - 1];
    std::string request;
    if (arg.vt == VT_BSTR && arg.bstrVal) request = U8(arg.bstrVal, static_cast<int>(SysStringLen(arg.bstrVal)));
    else if (arg.vt == (VT_BSTR | VT_BYREF) && arg.pbstrVal && *arg.pbstrVal) request = U8(*arg.pbstrVal);
    if (!m_onCall) return;
    std::string answer = m_onCall(request);
    m_site->CallString(kDispSetReturnValue, W(answer));
  }

  win::COleSiteOwner m_site;
  FlashCallHandler m_onCall;
};

}  // namespace

std::unique_ptr<CPhotoMovie> CreateFlashMovie(HWND dialog, int id, const RECT& rect, FlashCallHandler onCall) {
  auto movie = std::make_unique<CFlashMovie>();
  if (!movie->Create(dialog, id, rect, std::move(onCall))) return nullptr;
  return movie;
}

}  // namespace lumora::host
