#pragma once
// The arithmetic of the text progress bar, kept apart from its painting.
#include <string>

namespace lumora {

// Width in pixels of the bar: (pos - min) / (max - min) × client width, truncated; 0 when the range
// is empty or inverted (nothing is painted then).
int ProgressBarWidth(int pos, int min, int max, int clientWidth);
// The text shown: the window text when there is one, otherwise the percentage ("%d%%").
std::string ProgressBarText(int pos, int min, int max, const std::string& windowText);

// The colour-button state index of the suite's flat buttons: which of the six colours apply.
enum class ButtonLook { Hovered, Focused, Normal };
ButtonLook ButtonLookFor(bool hovered, bool pressed, bool focused);

}  // namespace lumora
