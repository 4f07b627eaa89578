#pragma once
// Colour profiles. Phones write Display P3, cameras often Adobe RGB; shown as sRGB (as the screen
// takes our pixels) their colours come out dull or shifted. A picture that carries an ICC profile
// of RGB data is converted to sRGB as it is decoded, through Little CMS.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace lumora {

// The ICC profile a picture file carries: a JPEG's APP2 "ICC_PROFILE" segments put together in
// their order, a PNG's iCCP chunk inflated, a WebP's ICCP chunk. Empty when there is none, or
// when it is incomplete or damaged.
std::string PictureProfile(const uint8_t* data, size_t size);

// Converts RGB rows from one profile to sRGB. Conversions are kept per thread for the last few
// profiles seen, since the photos of one folder mostly share one; an object is used on the
// thread that opened it, before that thread opens more profiles than the cache holds.
class ProfileToSrgb {
 public:
  ProfileToSrgb();
  ~ProfileToSrgb();
  ProfileToSrgb(const ProfileToSrgb&) = delete;
  ProfileToSrgb& operator=(const ProfileToSrgb&) = delete;

  // False when the profile cannot be read, is not one of RGB data, or is sRGB already (the rows
  // then stay as they are).
  bool Open(const std::string& icc);
  // Converts width RGB pixels in place.
  void Convert(uint8_t* rgb, int width) const;

 private:
  const void* transform_ = nullptr;  // owned by the thread's cache
};

}  // namespace lumora
