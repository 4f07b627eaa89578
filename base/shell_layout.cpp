#include "base/shell_layout.h"

namespace lumora {

ShellLayout ClassifyShell(const ShellFacts& f) {
  if (!f.shell || !f.view) return ShellLayout::None;
  if (!f.viewUnderShell) return ShellLayout::Raised;
  // Either mark will do: the view turns layered, and the shell keeps its wallpaper layer inside
  // "Progman", only in the newer layout.
  if (f.viewLayered || f.layerInShell) return ShellLayout::Layered;
  return ShellLayout::Classic;
}

const char* LayoutName(ShellLayout layout) {
  switch (layout) {
    case ShellLayout::Classic: return "classic";
    case ShellLayout::Raised: return "raised";
    case ShellLayout::Layered: return "layered";
    case ShellLayout::None: break;
  }
  return "none";
}

DesktopPlace DesktopPlaceFor(ShellLayout layout) {
  switch (layout) {
    case ShellLayout::Classic:
    case ShellLayout::Raised: return DesktopPlace::View;
    case ShellLayout::Layered: return DesktopPlace::BelowView;
    case ShellLayout::None: break;
  }
  return DesktopPlace::Undecided;
}

}  // namespace lumora
