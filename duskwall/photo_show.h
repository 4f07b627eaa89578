#pragma once
// The photo desktop without Flash: the photos of "list.xml" one after another, filling (or fitted
// into) the photo window over "bg_swf.jpg" through the template's soft mask, with a cross-fade
// between two photos.
#include <cstdint>
#include <string>
#include <vector>

#include "duskwall/photo_frame.h"
#include "duskwall/placement.h"
#include "imaging/image.h"

namespace lumora::host {

inline constexpr char kPhotoListFile[] = "list.xml";

// The photo files "list.xml" names ("file_url" of each "pic"), in order. Names that would reach
// outside the folder (a drive, a climb, a leading separator) are left out; the caller joins the
// rest onto the folder.
std::vector<std::string> ParsePhotoList(const std::string& xml);

// Where a photo of w × h goes in a box of boxW × boxH: as large as fits without cropping or
// enlarging beyond twice its size, centred. Empty for an empty photo or box.
Rect FitPhoto(int w, int h, int boxW, int boxH);

// How long a photo stands and how long the cross-fade to the next one lasts.
inline constexpr int kHoldMs = 4000;
inline constexpr int kFadeMs = 800;
inline constexpr int kFadeStepMs = 40;  // one frame of the fade

// out = a × (255 − alpha) / 255 + b × alpha / 255, rounded, byte by byte (same sizes); b alone when
// the sizes differ.
// out is reused from one frame to the next.
void Blend(const Image& a, const Image& b, int alpha, Image& out);
// The same over n bytes of any layout (a bitmap's rows with their padding); out may not overlap
// a or b.
void BlendBytes(const uint8_t* a, const uint8_t* b, size_t n, int alpha, uint8_t* out);

// The picture the window shows for one photo: the background under the window with the photo
// placed as fit asks, blended in through alpha (the window's size; empty: fully shown).
// background may be empty (black then).
Image ComposeSlide(const Image& background, const Image& photo, int width, int height, PhotoFit fit,
                   const Image& alpha = Image());

// A photo read for a width × height window: the part PlacePhoto shows, already at the size of its
// place (fit) in the window. A JPEG larger than that is decoded at the smallest DCT scale that still
// covers it and averaged down from there, so a camera photo costs a fraction of its full decode.
struct FittedPhoto {
  Image picture;
  Rect fit;
};
bool LoadFittedPhoto(const std::string& path, int width, int height, PhotoFit fit, uint64_t maxPixels,
                     FittedPhoto& out);
// ComposeSlide for a photo read that way.
Image ComposeSlide(const Image& background, const FittedPhoto& photo, int width, int height,
                   const Image& alpha = Image());

}  // namespace lumora::host
