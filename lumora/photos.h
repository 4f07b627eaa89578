#pragma once
// Which files of the chosen folder are photos, and which of them a generation uses.
#include <string>
#include <vector>

namespace lumora {

// At most this many photos go into one generated folder.
inline constexpr size_t kMaxPhotos = 100;

// True when the part after the last dot (the whole name when there is none), upper-cased, is
// JPG, JPEG, BMP, PNG, GIF, WEBP, HEIC, HEIF or AVIF. (HEIC, HEIF and AVIF photos are read only
// where the system has their codec; elsewhere they are skipped like unreadable photos.)
bool IsPhotoFile(const std::string& name);
// Full paths of the folder's photos in the order the platform lists them: files only, no
// subfolders, at most kMaxPhotos. Empty for a missing folder.
std::vector<std::string> CollectPhotos(const std::string& folder);

}  // namespace lumora
