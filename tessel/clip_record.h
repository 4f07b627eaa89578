#pragma once
// The clip record (52 bytes: where the clip lies in its page and where the window stood) and its
// clip file: "Tessel\<identifier>.conf" beside the program, section "Tessel", key "Info", the
// bytes as upper-case hexadecimal followed by their checksum byte, as the platform's profile
// structure functions write them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace lumora::tessel {

inline constexpr size_t kRecordSize = 52;
inline constexpr size_t kInfoDigits = 2 * (kRecordSize + 1);  // 106
inline constexpr char kClipFolder[] = "Tessel";
inline constexpr char kClipSection[] = "Tessel";
inline constexpr char kClipKey[] = "Info";

struct ClipRecord {
  int32_t scrollX = 0, scrollY = 0;           // where the page stood when clipped (kept, not used)
  int32_t docWidth = 0, docHeight = 0;        // the document's scroll size
  int32_t viewWidth = 0, viewHeight = 0;      // the view's client size
  int32_t clipX = 0, clipY = 0;               // the clip in document coordinates
  int32_t clipWidth = 0, clipHeight = 0;
  int32_t windowLeft = 0, windowTop = 0;      // screen coordinates, written at close
  bool present = false;                       // byte 48; bytes 49-51 are zero

  friend bool operator==(const ClipRecord& a, const ClipRecord& b);
};

// The 52 bytes in memory order (little-endian fields).
std::array<uint8_t, kRecordSize> RecordBytes(const ClipRecord& record);

// Whether a record can describe a clip: a size of at least 1 × 1 at a position not left of or
// above the page, ending within the coordinates a page can have.
bool DescribesClip(const ClipRecord& record);

// The "Info" value: 106 upper-case hexadecimal digits.
std::string EncodeInfo(const ClipRecord& record);
// The value read back. The file is outside input: nothing unless it is exactly 106 hexadecimal
// digits whose checksum matches, byte 48 is 0 or 1, bytes 49-51 are zero and the record describes
// a clip.
std::optional<ClipRecord> DecodeInfo(const std::string& value);

// "<program folder>Tessel\<identifier>.conf"; programFolder ends with a backslash.
std::string ClipFilePath(const std::string& programFolder, const std::string& identifier);

// Through the profile seam. Reading fails on a missing file or key and on any damage; writing
// creates the folder first.
std::optional<ClipRecord> ReadClipFile(const std::string& path);
bool WriteClipFile(const std::string& path, const ClipRecord& record);

}  // namespace lumora::tessel
