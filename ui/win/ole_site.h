#pragma once
// A small OLE control site of our own: it hosts one ActiveX control in a window of ours without
// any class library. One site object whose per-interface parts (client site, in-place site, frame,
// ambient properties, event sink) share one reference count, so the control may hold any of them
// and the site lives until the last is released.
//
// Creation order: CoCreateInstance → client site (before or after InitNew, as the control asks)
// → InitNew → in-place activation in the container window → event sink over the connection point.
// The menu layer and the browser hosting core build on it: they answer more interfaces through
// QueryExtra and more ambient properties through Ambient.
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include <functional>
#include <string>

namespace lumora::win {

class COleSite {
 public:
  // Handles one event of the control; result may be null.
  using EventHandler = std::function<void(DISPID id, DISPPARAMS* params, VARIANT* result)>;

  COleSite();  // reference count 1, owned by the creator
  ULONG AddRef();
  ULONG Release();

  // Creates the control, activates it in place in container at rect (container client
  // coordinates). False when the class is missing or any step fails; the site is then closed.
  bool Create(REFCLSID clsid, HWND container, const RECT& rect);
  // Connects handler to the control's outgoing interface eventsIid.
  bool Advise(REFIID eventsIid, EventHandler handler);
  void Move(const RECT& rect);
  // The control's own window (null for a windowless control or before activation).
  HWND ControlWindow() const;
  IDispatch* Dispatch() const { return m_dispatch; }
  // Property put and method call through the control's dispatch interface.
  HRESULT PutString(DISPID id, const std::wstring& value);
  HRESULT PutByName(const wchar_t* name, const std::wstring& value);
  HRESULT CallString(DISPID id, const std::wstring& argument, std::wstring* result = nullptr);
  // Disconnects the sink, deactivates and closes the control and lets go of it.
  void Close();

 protected:
  virtual ~COleSite();
  // More interfaces a derived site answers (IDocHostUIHandler, windowless sites, ...).
  virtual HRESULT QueryExtra(REFIID iid, void** out) { return E_NOINTERFACE; }
  // An ambient property; false leaves it unknown to the control.
  virtual bool Ambient(DISPID id, VARIANT* out);
  // Runs after the control is initialised and before it is activated, with Dispatch() already
  // set: settings that must precede activation go here. False ends creation.
  virtual bool BeforeActivate() { return true; }

 public:
  // The control's object, for interfaces a derived site asks of it (views, windowless objects).
  IOleObject* Object() const { return m_object; }

 public:
  HRESULT QueryInterface(REFIID iid, void** out);

 private:
  struct ClientSite;
  struct InPlaceSite;
  struct Frame;
  struct AmbientDispatch;
  struct EventSink;
  friend struct ClientSite;
  friend struct InPlaceSite;
  friend struct Frame;
  friend struct AmbientDispatch;
  friend struct EventSink;

  LONG m_refs = 1;
  HWND m_container = nullptr;
  RECT m_rect{};
  IOleObject* m_object = nullptr;
  IOleInPlaceObject* m_inPlace = nullptr;
  IDispatch* m_dispatch = nullptr;
  IConnectionPoint* m_point = nullptr;
  DWORD m_cookie = 0;
  IID m_eventsIid{};
  EventHandler m_handler;
  ClientSite* m_clientSite;
  InPlaceSite* m_inPlaceSite;
  Frame* m_frame;
  AmbientDispatch* m_ambient;
  EventSink* m_sink;
};

// Owns one reference to a site and closes it when it goes.
class COleSiteOwner {
 public:
  COleSiteOwner() = default;
  explicit COleSiteOwner(COleSite* attach) : m_site(attach) {}
  ~COleSiteOwner() { reset(); }
  COleSiteOwner(const COleSiteOwner&) = delete;
  COleSiteOwner& operator=(const COleSiteOwner&) = delete;
  COleSite* operator->() const { return m_site; }
  COleSite* get() const { return m_site; }
  void reset(COleSite* attach = nullptr) {
    if (m_site) {
      m_site->Close();
      m_site->Release();
    }
    m_site = attach;
  }

 private:
  COleSite* m_site = nullptr;
};

}  // namespace lumora::win
