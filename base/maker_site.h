#pragma once
// The maker's web address: the home page a widget opens without an address of its own, and the
// caption of the message boxes that pages show inside the widgets. Resource scripts take the macro
// (the screensaver's configure box shows it).
#define LUMORA_MAKER_HOME_PAGE "http://lumora.example.com/"
#ifndef RC_INVOKED
namespace lumora {

inline constexpr char kMakerHomePage[] = LUMORA_MAKER_HOME_PAGE;

}  // namespace lumora
#endif
