#include "duskwall/photo_frame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/xml_text.h"
#include "duskwall/background.h"
#include "duskwall/photo_show.h"
#include "imaging/image_codec.h"

namespace lumora::host {

PhotoFit PhotoFitFromText(const std::string& xml) {
  TiXmlDocument doc;
  ParseXmlText(doc, xml, TIXML_ENCODING_UNKNOWN);
  const TiXmlElement* root = doc.RootElement();
  if (!root) return PhotoFit::Fill;
  const TiXmlElement* t = root->FirstChildElement();
  while (t && !EqualsNoCase(t->ValueStr(), "template")) t = t->NextSiblingElement();
  const char* value = t ? t->Attribute(kPhotoFitAttribute) : nullptr;
  return value && EqualsNoCase(Trim(value), "fit") ? PhotoFit::Fit : PhotoFit::Fill;
}

PhotoFit ReadPhotoFit(const std::string& path) {
  std::string text;
  if (!files::ReadAll(path, text)) return PhotoFit::Fill;
  return PhotoFitFromText(text);
}

PhotoPlace PlacePhoto(int w, int h, int boxW, int boxH, PhotoFit fit) {
  if (w <= 0 || h <= 0 || boxW <= 0 || boxH <= 0) return {};
  if (fit == PhotoFit::Fit) return {{0, 0, w, h}, FitPhoto(w, h, boxW, boxH)};
  // The largest part of the photo with the window's proportions, centred: the photo's full width
  // when the window is relatively wider than the photo, else its full height. Rounded to the
  // nearest pixel, never less than one.
  const int64_t W = w, H = h, BW = boxW, BH = boxH;
  Rect crop{0, 0, w, h};
  if (BW * H >= BH * W) {
    const int cropH = static_cast<int>(std::clamp<int64_t>((2 * W * BH + BW) / (2 * BW), 1, H));
    crop.top = (h - cropH) / 2;
    crop.bottom = crop.top + cropH;
  } else {
    const int cropW = static_cast<int>(std::clamp<int64_t>((2 * H * BW + BH) / (2 * BH), 1, W));
    crop.left = (w - cropW) / 2;
    crop.right = crop.left + cropW;
  }
  return {crop, {0, 0, boxW, boxH}};
}

int SoftEdgeWidth(int width, int height) {
  // About 2.5 % of the shorter side: wide enough to hide the region's steps, narrow enough to
  // keep the photo. A few pixels at least, and no wide blur on a big window.
  return std::clamp(static_cast<int>(std::lround(std::min(width, height) * 0.025)), 3, 16);
}

namespace {

// Squared distance to the nearest zero of f along one line, the lower envelope of parabolas
// (Felzenszwalb and Huttenlocher): exact and linear in the line's length. f holds squared
// distances found so far, kFar where there is none yet.
constexpr double kFar = 1e20;

void DistanceLine(const double* f, int n, double* d, std::vector<int>& v, std::vector<double>& z) {
  v.assign(n, 0);
  z.assign(n + 1, 0.0);
  auto meet = [&](int p, int q) { return ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * (q - p)); };
  int k = 0;
  z[0] = -kFar;
  z[1] = kFar;
  for (int q = 1; q < n; ++q) {
    double s = meet(v[k], q);
    while (k > 0 && s <= z[k]) s = meet(v[--k], q);
    if (s <= z[k]) {  // lower than every parabola so far, everywhere
      v[0] = q;
      z[1] = kFar;
      continue;
    }
    v[++k] = q;
    z[k] = s;
    z[k + 1] = kFar;
  }
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[k + 1] < q) ++k;
    const double dq = q - v[k];
    d[q] = dq * dq + f[v[k]];
  }
}

bool PureBlack(const Image& m, int x, int y) {
  const uint8_t* p = m.Row(y) + static_cast<size_t>(x) * m.channels();
  return m.channels() == 1 ? p[0] == 0 : (p[0] == 0 && p[1] == 0 && p[2] == 0);
}

}  // namespace

Image SoftMaskFromRegion(const Image& mask, int width, int height) {
  if (mask.Empty() || width <= 0 || height <= 0) return Image();
  Image sized = (mask.width() == width && mask.height() == height) ? mask : mask.ResampleNearest(width, height);
  Image alpha = Image::Create(width, height, 1);
  if (sized.Empty() || alpha.Empty()) return Image();
  // The window with a ring of outside pixels around it, so the photo also fades where the region
  // meets the window's own edge.
  const int gw = width + 2, gh = height + 2;
  std::vector<double> grid(static_cast<size_t>(gw) * gh, 0.0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (PureBlack(sized, x, y)) grid[static_cast<size_t>(y + 1) * gw + x + 1] = kFar;
  std::vector<double> in(std::max(gw, gh)), out(std::max(gw, gh));
  std::vector<int> v;
  std::vector<double> z;
  for (int x = 0; x < gw; ++x) {  // down the columns, then along the rows
    for (int y = 0; y < gh; ++y) in[y] = grid[static_cast<size_t>(y) * gw + x];
    DistanceLine(in.data(), gh, out.data(), v, z);
    for (int y = 0; y < gh; ++y) grid[static_cast<size_t>(y) * gw + x] = out[y];
  }
  // Every column now ends in an outside pixel, so every value is a true squared distance.
  for (int y = 0; y < gh; ++y) {
    double* row = &grid[static_cast<size_t>(y) * gw];
    DistanceLine(row, gw, out.data(), v, z);
    std::copy(out.begin(), out.begin() + gw, row);
  }
  // From the pixel's centre to the nearest outside pixel's edge, over the fade's width, eased at
  // both ends so neither the edge nor the inner border of the fade shows as a line.
  const double edge = SoftEdgeWidth(width, height);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = alpha.Row(y);
    for (int x = 0; x < width; ++x) {
      const double d = std::sqrt(grid[static_cast<size_t>(y + 1) * gw + x + 1]);
      const double t = std::clamp((d - 0.5) / edge, 0.0, 1.0);
      row[x] = static_cast<uint8_t>(std::lround(255.0 * t * t * (3.0 - 2.0 * t)));
    }
  }
  return alpha;
}

Image SoftMaskFromPicture(const Image& mask, int width, int height) {
  if (mask.Empty() || width <= 0 || height <= 0) return Image();
  Image grey = mask;
  if (!grey.IsGrey()) {
    Image g = Image::Create(grey.width(), grey.height(), 1);
    if (g.Empty()) return Image();
    for (int y = 0; y < grey.height(); ++y)
      for (int x = 0; x < grey.width(); ++x) g.SetPixel(x, y, grey.GetPixel(x, y));  // luminance
    grey = std::move(g);
  }
  if (grey.width() == width && grey.height() == height) return grey;
  return grey.ResampleArea(width, height);
}

void BlendThroughMask(Image& base, const Image& layer, int x0, int y0, const Image& alpha) {
  if (base.Empty() || layer.Empty() || base.channels() != 3 || layer.channels() != 3) return;
  const bool masked = !alpha.Empty();
  if (masked && (alpha.width() != base.width() || alpha.height() != base.height() || alpha.channels() != 1)) return;
  const int left = std::max(0, x0), right = std::min(base.width(), x0 + layer.width());
  const int top = std::max(0, y0), bottom = std::min(base.height(), y0 + layer.height());
  for (int y = top; y < bottom; ++y) {
    uint8_t* __restrict dst = base.Row(y) + static_cast<size_t>(left) * 3;
    const uint8_t* __restrict src = layer.Row(y - y0) + static_cast<size_t>(left - x0) * 3;
    const uint8_t* a = masked ? alpha.Row(y) + left : nullptr;
    for (int x = left; x < right; ++x, dst += 3, src += 3) {
      const unsigned w = masked ? *a++ : 255u, inv = 255u - w;
      if (w == 255u) {
        dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
        continue;
      }
      for (int c = 0; c < 3; ++c) {
        // (v + 127) / 255 without the division, exact for every v up to 255 × 255.
        const unsigned v = dst[c] * inv + src[c] * w + 127u;
        dst[c] = static_cast<uint8_t>((v + 1u + (v >> 8)) >> 8);
      }
    }
  }
}

SlideLook ReadSlideLook(const std::string& folder, const std::string& placementName, int width, int height) {
  SlideLook look;
  look.fit = ReadPhotoFit(JoinPath(folder, placementName));
  // A mask is window-sized; a picture far larger than any window is refused before it is decoded.
  constexpr uint64_t kMaxMaskPixels = 4096ull * 4096ull;
  std::string data;
  Image soft;
  if (files::ReadAll(JoinPath(folder, kSoftMaskFile), data) && DecodeCoverage(data.data(), data.size(), soft, kMaxMaskPixels))
    look.alpha = SoftMaskFromPicture(soft, width, height);
  else if (auto mask = LoadImageFile(JoinPath(folder, kMaskFile), kMaxMaskPixels))
    look.alpha = SoftMaskFromRegion(*mask, width, height);
  return look;
}

void CopyToBgrx(const Image& img, uint8_t* bits, size_t stride) {
  if (img.Empty() || img.channels() != 3) return;
  for (int y = 0; y < img.height(); ++y) {
    const uint8_t* __restrict src = img.Row(y);
    uint8_t* __restrict dst = bits + stride * static_cast<size_t>(y);
    for (int x = 0; x < img.width(); ++x, src += 3, dst += 4) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      dst[3] = 255;
    }
  }
}

}  // namespace lumora::host
