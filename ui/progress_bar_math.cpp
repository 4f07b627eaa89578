#include "ui/progress_bar_math.h"

#include "base/text.h"

namespace lumora {

static double Fraction(int pos, int min, int max) {
  return (static_cast<double>(pos) - min) / (static_cast<double>(max) - min);
}

int ProgressBarWidth(int pos, int min, int max, int clientWidth) {
  if (max <= min) return 0;
  return static_cast<int>(clientWidth * Fraction(pos, min, max));
}

std::string ProgressBarText(int pos, int min, int max, const std::string& windowText) {
  if (!windowText.empty()) return windowText;
  if (max <= min) return std::string();
  return Format("%d%%", static_cast<int>(Fraction(pos, min, max) * 100));
}

ButtonLook ButtonLookFor(bool hovered, bool pressed, bool focused) {
  if (hovered || pressed) return ButtonLook::Hovered;
  return focused ? ButtonLook::Focused : ButtonLook::Normal;
}

}  // namespace lumora
