#pragma once
// The decoders behind DecodeImageRows, one per library.
#include <cstddef>
#include <cstdint>

#include "imaging/image_codec.h"

namespace lumora::detail {

bool DecodeJpegRows(const uint8_t* data, size_t size, ImageRowSink& sink, uint64_t maxPixels);
bool DecodeStbRows(const uint8_t* data, size_t size, ImageRowSink& sink, uint64_t maxPixels);
bool DecodeWebpRows(const uint8_t* data, size_t size, ImageRowSink& sink, uint64_t maxPixels);
// HEIF containers (HEIC, AVIF) through the system's codec where it has one (imaging/win), with
// the orientation the frame reports; the rows come as stored and already in sRGB.
bool DecodeSystemRows(const uint8_t* data, size_t size, ImageRowSink& sink, uint64_t maxPixels);
int SystemPictureOrientation(const uint8_t* data, size_t size);
bool DecodeStbCoverage(const uint8_t* data, size_t size, Image& out, uint64_t maxPixels);
bool EncodeJpegImage(const Image& img, int quality, std::string& out);

// The whole-picture checks run before stb decodes (image_checks.cpp): false when the data ends
// early or a palette index lies beyond the palette. BmpComplete also gives the size (the height
// without the sign that marks top-down rows).
bool PngComplete(const uint8_t* data, size_t size);
bool BmpComplete(const uint8_t* data, size_t size, int* width, int* height);
bool GifComplete(const uint8_t* data, size_t size);

}  // namespace lumora::detail
