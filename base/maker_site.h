#pragma once
// The maker's web address: the home page a widget opens without an address of its own, and the
// caption of the message boxes that pages show inside the widgets.
namespace lumora {

inline constexpr char kMakerHomePage[] = "http://lumora.example.com/";

}  // namespace lumora
