#pragma once
// The orientation a camera or phone records with a photo (the EXIF tag 0x0112): the pixels are
// stored as the sensor read them, and the tag says how to turn them upright. Decoding applies it,
// so every reader of a picture sees it as the photographer held the camera.
#include <cstddef>
#include <cstdint>

namespace lumora {

// 1 upright, 2 mirrored left to right, 3 turned half round, 4 mirrored top to bottom, 5 mirrored
// along the main diagonal, 6 to be turned a quarter clockwise, 7 mirrored along the other
// diagonal, 8 to be turned a quarter anticlockwise. Values 5 to 8 swap width and height.
inline bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// The orientation in a TIFF structure (the body of an EXIF block after "Exif\0\0", or of PNG's
// eXIf chunk): IFD0's tag 0x0112. 1 when it is missing, damaged or out of range.
int TiffOrientation(const uint8_t* data, size_t size);
// The orientation a picture file carries: a JPEG's APP1 EXIF segment, a PNG's eXIf chunk or a
// WebP's EXIF chunk; 1 for other formats and when there is none.
int PictureOrientation(const uint8_t* data, size_t size);

// Where the pixel (x, y) of the upright picture lies in the stored one, for a stored picture of
// width × height.
inline void StoredPosition(int orientation, int width, int height, int x, int y, int* sx, int* sy) {
  switch (orientation) {
    case 2: *sx = width - 1 - x; *sy = y; break;
    case 3: *sx = width - 1 - x; *sy = height - 1 - y; break;
    case 4: *sx = x; *sy = height - 1 - y; break;
    case 5: *sx = y; *sy = x; break;
    case 6: *sx = y; *sy = height - 1 - x; break;
    case 7: *sx = width - 1 - y; *sy = height - 1 - x; break;
    case 8: *sx = width - 1 - y; *sy = x; break;
    default: *sx = x; *sy = y; break;
  }
}

}  // namespace lumora
