#pragma once
// How a photo sits in the template's photo window: filled (centre crop, the default) or fitted,
// and blended into the background under the window through an 8-bit soft mask, so the photo's
// edge melts into the template's frame instead of ending at the jagged edge of the window's
// region.
#include <cstdint>
#include <string>

#include "duskwall/placement.h"
#include "imaging/image.h"

namespace lumora::host {

// A template may ship a soft mask of its own: grey level, or its alpha channel when it has one
// (255 = photo fully shown, 0 = only the background). Without it the window's mask is smoothed.
inline constexpr char kSoftMaskFile[] = "mask.png";

// Attribute of the placement file's "template" element: "fit" asks for the whole photo inside the
// window; anything else, or nothing, covers the window with it.
inline constexpr char kPhotoFitAttribute[] = "photoFit";

enum class PhotoFit { Fill, Fit };

// The "template" element found as the placement is (the root's first child of that name, in any
// case); Fill for unreadable text, a missing element or any other value.
PhotoFit PhotoFitFromText(const std::string& xml);
PhotoFit ReadPhotoFit(const std::string& path);

// Which part of a w × h photo is shown (crop, photo pixels) and where it goes in a boxW × boxH
// window (at, window pixels; the picture drawn there is at's size). Fill: crop is the centred part
// with the window's proportions, at the whole window. Fit: crop is the whole photo, at is FitPhoto's
// place. Both empty for an empty photo or window.
struct PhotoPlace {
  Rect crop;
  Rect at;
};
PhotoPlace PlacePhoto(int w, int h, int boxW, int boxH, PhotoFit fit);

// How far in from the window region's edge the photo fades, for a window of width × height.
int SoftEdgeWidth(int width, int height);

// The soft mask made from the window's mask: the mask is resized to width × height by nearest
// pixel (so it covers exactly the window region cut from it), and every pure-black pixel gets an
// alpha that rises smoothly with its distance from the nearest pixel outside the region (the
// pixels around the window count as outside), from near 0 next to the edge to 255 at
// SoftEdgeWidth and beyond. Pixels outside are 0. One channel, width × height; empty for an empty
// mask or size.
Image SoftMaskFromRegion(const Image& mask, int width, int height);

// A template's own soft mask (one channel, or a colour picture read as its luminance) stretched
// to width × height by area averaging. Empty for an empty mask or size.
Image SoftMaskFromPicture(const Image& mask, int width, int height);

// Blends layer into base with its top-left corner at (x, y), pixel by pixel through alpha (base's
// size; empty: fully shown): out = (base × (255 − a) + layer × a) / 255, rounded to the nearest
// value. Both are RGB; what falls outside base is dropped.
void BlendThroughMask(Image& base, const Image& layer, int x, int y, const Image& alpha);

// What a template asks of the photos in its window of width × height: the fit from its placement
// file and its soft mask ("mask.png", else the smoothed "mask.gif", else none).
struct SlideLook {
  PhotoFit fit = PhotoFit::Fill;
  Image alpha;  // empty: the photo shows fully over the whole window
};
SlideLook ReadSlideLook(const std::string& folder, const std::string& placementName, int width, int height);

// Copies an RGB picture into a top-down 32-bit device-independent bitmap's bits (blue, green,
// red, 255; rows of stride bytes). The system draws 32-bit bitmaps without converting them.
void CopyToBgrx(const Image& img, uint8_t* bits, size_t stride);

}  // namespace lumora::host
