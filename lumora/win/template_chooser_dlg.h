#pragma once
// The template chooser (170): the server's template page in a browser pane, posted the list of
// installed templates. The page hands the chosen ids back through the script bridge.
#include <windows.h>

#include <string>
#include <vector>

#include "packages/template_offers.h"
#include "ui/win/dialog.h"
#include "ui/win/simple_browser.h"

namespace lumora::win {

class CTemplateChooserDlg : public CDialog {
 public:
  CTemplateChooserDlg(std::vector<InstalledTemplate> installed, std::string url);
  void Cancel() { EndDialog(IDCANCEL); }

 protected:
  BOOL OnInitDialog() override;
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  bool PreTranslateMessage(MSG& msg) override;

 private:
  std::vector<InstalledTemplate> m_installed;
  std::string m_url;
  SimpleBrowser m_browser;
};

}  // namespace lumora::win
