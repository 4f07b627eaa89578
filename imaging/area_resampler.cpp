#include "imaging/area_resampler.h"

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
  srcW_ = static_cast<int>((int64_t{fullWidth} + scale - 1) / scale);
  srcH_ = static_cast<int>((int64_t{fullHeight} + scale - 1) / scale);
  dstW_ = dst->width();
  dstH_ = dst->height();
  channels_ = dst->channels();
  nextSrcRow_ = 0;
  pendingRow_ = -1;
  total_ = static_cast<uint64_t>(fullW_) * static_cast<uint64_t>(fullH_);
  inverse_ = 1.0 / static_cast<double>(total_);

  // The buffers grow with the source width (a strip of 16,000,000 × 6 pixels needs hundreds of
  // megabytes): a size that cannot be allocated refuses the picture instead of throwing.
  try {
    colFirst_.resize(dstW_);
    colCount_.resize(dstW_);
    colWeights_.resize(dstW_);
    weights_.clear();
    const int64_t cell = int64_t{scale_} * dstW_;
    for (int j = 0; j < dstW_; ++j) {
      int64_t first = static_cast<int64_t>(j) * fullW_ / cell;
      int64_t last = std::min<int64_t>(((static_cast<int64_t>(j) + 1) * fullW_ - 1) / cell, srcW_ - 1);
      colFirst_[j] = static_cast<int32_t>(first);
      colCount_[j] = static_cast<int32_t>(last - first + 1);
      colWeights_[j] = static_cast<int32_t>(weights_.size());
      for (int64_t k = first; k <= last; ++k)
        weights_.push_back(static_cast<uint32_t>(Overlap(k, j, scale_, fullW_, dstW_)));
    }
    pending_.assign(static_cast<size_t>(srcW_) * channels_, 0);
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
  const size_t n = pending_.size();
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

static inline uint8_t Quotient(uint64_t sum, uint64_t total, double inverse) {
  const uint64_t v = sum + total / 2;
  // Floating-point quotient, then corrected to the exact integer quotient (rounded half up).
  uint64_t q = static_cast<uint64_t>(static_cast<double>(v) * inverse);
  while (q > 0 && q * total > v) --q;
  while ((q + 1) * total <= v) ++q;
  return static_cast<uint8_t>(q > 255 ? 255 : q);
}

void AreaResampler::EmitRow(int y) {
  uint8_t* out = dst_->Row(y);
  const uint32_t* w = weights_.data();
  const uint32_t* acc = pending_.data();
  if (channels_ == 3) {
    for (int j = 0; j < dstW_; ++j, out += 3) {
      const uint32_t* p = acc + static_cast<size_t>(colFirst_[j]) * 3;
      const uint32_t* wt = w + colWeights_[j];
      uint64_t r = 0, g = 0, b = 0;
      for (int n = colCount_[j]; n > 0; --n, p += 3, ++wt) {
        r += uint64_t{*wt} * p[0];
        g += uint64_t{*wt} * p[1];
        b += uint64_t{*wt} * p[2];
      }
      out[0] = Quotient(r, total_, inverse_);
      out[1] = Quotient(g, total_, inverse_);
      out[2] = Quotient(b, total_, inverse_);
    }
  } else {
    for (int j = 0; j < dstW_; ++j) {
      const uint32_t* p = acc + colFirst_[j];
      const uint32_t* wt = w + colWeights_[j];
      uint64_t v = 0;
      for (int n = colCount_[j]; n > 0; --n) v += uint64_t{*wt++} * *p++;
      *out++ = Quotient(v, total_, inverse_);
    }
  }
}

}  // namespace lumora
