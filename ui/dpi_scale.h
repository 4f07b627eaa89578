#pragma once
// Drawing the suite's skinned windows at the scale of the monitor they are on: which artwork to
// start from and how lengths, fonts and keyed bitmaps follow the DPI. The skins are drawn by the
// art scripts at 100 %, 150 % and 200 %; a window takes the nearest set at or above its scale and
// resamples it down (above 200 %, the 200 % set enlarged), so every scale between is sharp.
#include "base/rect.h"
#include "imaging/image.h"

namespace lumora {

inline constexpr int kDpiAt100 = 96;

struct ArtworkChoice {
  int percent = 100;    // the artwork set: 100, 150 or 200
  double factor = 1.0;  // what it is resampled by: the window's scale / the set's (1 at 100 %)
};
// A DPI of zero or less counts as 96.
ArtworkChoice ChooseArtwork(int dpi);

// A length of the 100 % layout at dpi, rounded to the nearest pixel as the system scales (halves
// away from zero); exactly px at 96.
int ScaleLength(int px, int dpi);
// Every edge scaled, so neighbouring controls stay neighbours.
Rect ScaleRect(const Rect& r, int dpi);

// A bitmap drawn with a key colour for its transparent parts, resampled to width × height: the
// colours smoothly, the key by the nearest pixel (a key blended into its neighbours would leave a
// fringe that is neither), and a drawn pixel that comes out as the key by chance is moved one step
// off it. The same picture when the size does not change.
Image ResampleKeyed(const Image& picture, Rgb key, int width, int height);

}  // namespace lumora
