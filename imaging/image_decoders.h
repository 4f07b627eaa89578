#pragma once
// The decoders behind DecodeImageRows, one per library.
#include <cstddef>
#include <cstdint>

#include "imaging/image_codec.h"

namespace lumora::detail {

bool DecodeJpegRows(const uint8_t* data, size_t size, ImageRowSink& sink, uint64_t maxPixels);
bool DecodeStbRows(const uint8_t* data, size_t size, ImageRowSink& sink, uint64_t maxPixels);
bool DecodeStbCoverage(const uint8_t* data, size_t size, Image& out, uint64_t maxPixels);
bool EncodeJpegImage(const Image& img, int quality, std::string& out);

}  // namespace lumora::detail
