#pragma once
// The layouts in which the shell keeps its desktop view ("SHELLDLL_DefView", the icons), and where
// a window shown on the desktop goes in each: decisions that need no window, shared by the desktop
// host and the desktop widgets.
//   classic  the view is a child of "Progman";
//   raised   the view is a child of a top-level "WorkerW" (Windows 10/11 as soon as a program asks
//            the shell for its wallpaper layer: that is another top-level "WorkerW", behind the
//            view's one and in front of "Progman");
//   layered  the view is a layered child of "Progman" (Windows 11 24H2 and later), and the
//            wallpaper layer is a "WorkerW" child of "Progman" below it.

namespace lumora {

enum class ShellLayout { None, Classic, Raised, Layered };

// What has been read of the shell's windows.
struct ShellFacts {
  bool shell = false;           // "Progman" exists
  bool view = false;            // its view was found (under "Progman" or a top-level "WorkerW")
  bool viewUnderShell = false;  // the view's parent is "Progman"
  bool viewLayered = false;     // the view carries WS_EX_LAYERED
  bool layerInShell = false;    // a "WorkerW" child of "Progman"
  bool layerTopLevel = false;   // a top-level "WorkerW" without the view, behind the view's one
};

// None while the shell or its view is missing (it is starting, or there is none).
ShellLayout ClassifyShell(const ShellFacts& facts);
const char* LayoutName(ShellLayout layout);

// Where a window goes that shows on the desktop among the icons:
//   View       a child of the view, at the top of its children (classic and raised: the view is an
//              ordinary window whose children draw);
//   BelowView  a layered child of "Progman" (alpha 255) directly below the view (layered: what a
//              child of a layered view draws is not certain, while a layered sibling directly
//              below it is drawn by the shell's composition);
//   Undecided  no view yet: the shell is starting, or there is none.
enum class DesktopPlace { Undecided, View, BelowView };
DesktopPlace DesktopPlaceFor(ShellLayout layout);

}  // namespace lumora
