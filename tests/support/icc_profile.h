#pragma once
// RGB colour profiles made the way profile tools make them (a D65 white), for the tests, the fuzz
// seeds and the generation bench: the photos phones and cameras embed them in.
#include <lcms2.h>

#include <string>

namespace lumora::test {

struct Primaries {
  double rx, ry, gx, gy, bx, by;
};
inline constexpr Primaries kSrgbPrimaries{0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
inline constexpr Primaries kP3Primaries{0.680, 0.320, 0.265, 0.690, 0.150, 0.060};
inline constexpr Primaries kAdobePrimaries{0.64, 0.33, 0.21, 0.71, 0.15, 0.06};
inline constexpr double kAdobeGamma = 563.0 / 256.0;

// The profile's bytes: a pure gamma, or the sRGB tone curve when gamma is 0; a description tag
// when one is given.
inline std::string RgbProfile(const Primaries& p, double gamma, const char* description = nullptr) {
  cmsCIExyY white{0.3127, 0.3290, 1.0};
  cmsCIExyYTRIPLE primaries{{p.rx, p.ry, 1.0}, {p.gx, p.gy, 1.0}, {p.bx, p.by, 1.0}};
  const double srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  cmsToneCurve* curve = gamma > 0 ? cmsBuildGamma(nullptr, gamma) : cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  if (description) {
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
  }
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::string icc(size, '\0');
  cmsSaveProfileToMem(profile, &icc[0], &size);
  cmsCloseProfile(profile);
  cmsFreeToneCurve(curve);
  return icc;
}

}  // namespace lumora::test
