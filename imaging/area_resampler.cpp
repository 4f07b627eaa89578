#include "imaging/area_resampler.h"

#include "imaging/image_codec.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace lumora {

// Where source cell k ends, in full pixels: every cell is scale full pixels wide except the last,
// which ends with the picture.
static int64_t CellEnd(int64_t k, int64_t scale, int64_t full) { return std::min((k + 1) * scale, full); }

// Overlap of source cell k (edges k × scale × dst, CellEnd × dst) with target cell j (edges
// j × full, (j + 1) × full), both measured in units of 1 / dst full pixels.
static int64_t Overlap(int64_t k, int64_t j, int64_t scale, int64_t full, int64_t dst) {
  int64_t lo = std::max(k * scale * dst, j * full), hi = std::min(CellEnd(k, scale, full) * dst, (j + 1) * full);
  return hi > lo ? hi - lo : 0;
}

bool AreaResampler::Start(int srcWidth, int srcHeight, Image* dst) { return StartReduced(srcWidth, srcHeight, 1, dst); }

bool AreaResampler::StartReduced(int fullWidth, int fullHeight, int scale, Image* dst) {
  dst_ = nullptr;
  if (!dst || dst->Empty() || fullWidth <= 0 || fullHeight <= 0 || scale < 1) return false;
  // A column sum is at most 255 × fullHeight and must fit 32 bits.
  if (static_cast<uint64_t>(fullHeight) * 255u > 0xFFFFFFFFu) return false;
  scale_ = scale;
  fullW_ = fullWidth;
  fullH_ = fullHeight;
  srcW_ = ReducedSide(fullWidth, scale);
  srcH_ = ReducedSide(fullHeight, scale);
  dstW_ = dst->width();
  dstH_ = dst->height();
  channels_ = dst->channels();
  nextSrcRow_ = 0;
  pendingRow_ = -1;
  total_ = static_cast<uint64_t>(fullW_) * static_cast<uint64_t>(fullH_);
  inverse_ = 1.0 / static_cast<double>(total_);
  magic_ = 0;
#if defined(__SIZEOF_INT128__)
  // Numerators stay below 2^(8+b) where 2^b ≥ total. For any l with 2^l ≥ total,
  // m = ceil(2^(8+b+l) / total) makes floor(v × m / 2^(8+b+l)) = floor(v / total) for every such v
  // (division by invariant integers using multiplication). l is chosen so that the shift is 64
  // (the quotient is then the high half of one 64 × 64-bit product) where b allows it.
  int b = 0;
  while ((uint64_t{1} << b) < total_) ++b;
  if (total_ > 1 && b <= 40) {
    const int shift = std::max(64, 8 + 2 * b);
    magicShift_ = shift - 64;
    const unsigned __int128 one = 1;
    magic_ = static_cast<uint64_t>(((one << shift) + total_ - 1) / total_);
  }
#endif

  // The buffers grow with the source width (a strip of 16,000,000 × 6 pixels needs hundreds of
  // megabytes): a size that cannot be allocated refuses the picture instead of throwing.
  try {
    colFirst_.resize(dstW_);
    const int64_t cell = int64_t{scale_} * dstW_;
    taps_ = 1;
    for (int j = 0; j < dstW_; ++j) {
      int64_t first = static_cast<int64_t>(j) * fullW_ / cell;
      int64_t last = std::min<int64_t>(((static_cast<int64_t>(j) + 1) * fullW_ - 1) / cell, srcW_ - 1);
      colFirst_[j] = static_cast<int32_t>(first);
      taps_ = std::max(taps_, static_cast<int>(last - first + 1));
    }
    // Every target column takes the same number of source columns, the ones past its area with a
    // weight of 0 (and past the row's end from zeros), so the loop across runs the same way for
    // every pixel.
    weights_.assign(static_cast<size_t>(dstW_) * taps_, 0);
    for (int j = 0; j < dstW_; ++j) {
      int64_t first = colFirst_[j];
      int64_t last = std::min<int64_t>(((static_cast<int64_t>(j) + 1) * fullW_ - 1) / cell, srcW_ - 1);
      for (int64_t k = first; k <= last; ++k)
        weights_[static_cast<size_t>(j) * taps_ + (k - first)] = static_cast<uint32_t>(Overlap(k, j, scale_, fullW_, dstW_));
    }
    pending_.assign((static_cast<size_t>(srcW_) + taps_) * channels_, 0);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  dst_ = dst;
  return true;
}

void AreaResampler::PushRow(const uint8_t* row) {
  if (!dst_ || nextSrcRow_ >= srcH_) return;
  int64_t k = nextSrcRow_++;
  const int64_t end = CellEnd(k, scale_, fullH_) * dstH_;  // the row's lower edge, in 1 / dstH
  int64_t firstRow = k * scale_ * dstH_ / fullH_;
  int64_t lastRow = std::min<int64_t>((end - 1) / fullH_, dstH_ - 1);
  const size_t n = static_cast<size_t>(srcW_) * channels_;  // the zeros after the row stay zero
  uint32_t* acc = pending_.data();
  for (int64_t i = firstRow; i <= lastRow; ++i) {
    const uint32_t o = static_cast<uint32_t>(Overlap(k, i, scale_, fullH_, dstH_));
    if (pendingRow_ != i) {
      for (size_t x = 0; x < n; ++x) acc[x] = o * row[x];
      pendingRow_ = static_cast<int>(i);
    } else {
      for (size_t x = 0; x < n; ++x) acc[x] += o * row[x];
    }
    // The target row is complete once its lower edge lies within the rows seen so far.
    if ((i + 1) * fullH_ <= end) {
      EmitRow(static_cast<int>(i));
      pendingRow_ = -1;
    }
  }
}

// sum / total_ rounded to the nearest integer, halves up, at most 255.
inline uint8_t AreaResampler::Divide(uint64_t sum) const {
  const uint64_t v = sum + total_ / 2;
  uint64_t q;
#if defined(__SIZEOF_INT128__)
  if (magic_) {
    q = static_cast<uint64_t>((static_cast<unsigned __int128>(v) * magic_) >> 64) >> magicShift_;
    return static_cast<uint8_t>(q > 255 ? 255 : q);
  }
#endif
  // Floating-point quotient, then corrected to the exact integer quotient.
  q = static_cast<uint64_t>(static_cast<double>(v) * inverse_);
  while (q > 0 && q * total_ > v) --q;
  while ((q + 1) * total_ <= v) ++q;
  return static_cast<uint8_t>(q > 255 ? 255 : q);
}

void AreaResampler::EmitRow(int y) {
  uint8_t* out = dst_->Row(y);
  const uint32_t* w = weights_.data();
  const uint32_t* acc = pending_.data();
  const int taps = taps_;
  if (channels_ == 3) {
    for (int j = 0; j < dstW_; ++j, out += 3, w += taps) {
      const uint32_t* p = acc + static_cast<size_t>(colFirst_[j]) * 3;
      uint64_t r = 0, g = 0, b = 0;
      for (int t = 0; t < taps; ++t, p += 3) {
        r += uint64_t{w[t]} * p[0];
        g += uint64_t{w[t]} * p[1];
        b += uint64_t{w[t]} * p[2];
      }
      out[0] = Divide(r);
      out[1] = Divide(g);
      out[2] = Divide(b);
    }
  } else {
    for (int j = 0; j < dstW_; ++j, w += taps) {
      const uint32_t* p = acc + colFirst_[j];
      uint64_t v = 0;
      for (int t = 0; t < taps; ++t) v += uint64_t{w[t]} * p[t];
      *out++ = Divide(v);
    }
  }
}

}  // namespace lumora
