#pragma once
// A small dialog class over .rc templates, modal or modeless. `this` lives in the window's
// DWLP_USER from WM_INITDIALOG on; messages are routed to virtual members. Nothing throws out of a
// window procedure.
#include <windows.h>

namespace lumora::win {

class CDialog {
 public:
  explicit CDialog(UINT templateId) : m_templateId(templateId) {}
  virtual ~CDialog();
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Runs the dialog modally with our own loop: the owner is disabled meanwhile, EndDialog() or a
  // posted WM_QUIT ends it (WM_QUIT is posted again for the caller's loop). Returns the result, or
  // IDCANCEL when the loop ended through WM_QUIT, or -1 when the template cannot be created.
  INT_PTR DoModal(HWND owner = nullptr);
  // Creates the dialog modeless; the caller's message loop must call IsDialogMessage.
  bool Create(HWND owner = nullptr);
  void EndDialog(INT_PTR result);
  HWND GetSafeHwnd() const { return m_hWnd; }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }

 protected:
  // Enter and Escape key-downs are swallowed before dialog processing, so neither closes it.
  void SwallowEnterEscape(bool on) { m_swallowKeys = on; }

  virtual BOOL OnInitDialog() { return TRUE; }
  // Returns true when handled. The defaults end the dialog for IDOK and IDCANCEL.
  virtual bool OnCommand(int id, int code, HWND control);
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  virtual void OnTimer(UINT_PTR id) {}
  virtual void OnDestroy() {}
  // Every message comes here first; return true and set result to handle it.
  virtual bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) { return false; }
  // Called for each message of the modal loop before dialog processing; true swallows it.
  virtual bool PreTranslateMessage(MSG& msg);

  HWND m_hWnd = nullptr;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);

  UINT m_templateId;
  bool m_modal = false;
  bool m_running = false;
  bool m_swallowKeys = false;
  INT_PTR m_result = IDCANCEL;
};

}  // namespace lumora::win
