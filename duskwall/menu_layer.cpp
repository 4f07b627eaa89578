#include "duskwall/menu_layer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/numbers.h"
#include "base/paths.h"
#include "base/protocol.h"
#include "base/text.h"
#include "duskwall/flash_call.h"

namespace lumora::host {

std::string EncodeXmlText(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '&') {
      // A well-formed hexadecimal character reference ("&#x" + 1 to 6 hex digits + ";") passes as
      // it is; anything else after "&#x" is text and is escaped like the rest, so no markup can
      // reach the movie's call through it.
      size_t end = i + 3;
      if (text.compare(i, 3, "&#x") == 0) {
        auto hex = [](char h) { return (h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F'); };
        while (end < n && end - (i + 3) < 7 && hex(text[end])) ++end;
        const size_t digits = end - (i + 3);
        if (digits >= 1 && digits <= 6 && end < n && text[end] == ';') {
          out.append(text, i, end + 1 - i);
          i = end + 1;
          continue;
        }
      }
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (c < 32) out += Format("&#x%02X;", c);
        else out += static_cast<char>(c);
    }
    ++i;
  }
  return out;
}

std::string JoinShortcutLines(const std::string& fileText) {
  std::string out;
  out.reserve(fileText.size());
  for (size_t i = 0; i < fileText.size(); ++i) {
    const char c = fileText[i];
    if (c == '\n') continue;
    if (c == '\r' && i + 1 < fileText.size() && fileText[i + 1] == '\n') continue;
    out += c;
  }
  return out;
}

std::string ShortcutFileRequest(const std::string& fileText) {
  std::string joined = JoinShortcutLines(fileText);
  if (joined.empty()) return std::string();
  return InvokeShortcutFile(EncodeXmlText(joined));
}

std::string ShortcutFilePath(const std::string& programFolder, const std::string& id) {
  return JoinPath(JoinPath(programFolder, protocol::kShortcutFolder), id + protocol::kShortcutExtension);
}

std::string HostShortcutIdentifier(const std::string& argument) {
  return IsDecimalInt32(argument) ? argument : std::string();
}

std::optional<ShortcutSwitch> ShortcutStateChange(long long lParam) {
  const long long set = lParam >> 8;
  if (set != 0 && set != 1) return std::nullopt;
  return ShortcutSwitch{static_cast<int>(set), (lParam & 0xFF) != 0};
}

std::string InvokeWriteServerFileEnd(const std::string& a, const std::string& b) {
  return "<invoke name=\"onWriteServerFileEnd\" returntype=\"xml\">\t\t\t\t<arguments><string>" + a +
         "</string><string>" + b + "</string></arguments>\t\t\t\t</invoke>";
}

std::string InvokeSelectedFile(const std::string& a, const std::string& b) {
  return "<invoke name=\"onSelectedFile\" returntype=\"xml\">\t\t\t\t\t\t   <arguments><string>" + a +
         "</string><string>" + b + "</string></arguments>\t\t\t\t\t\t   </invoke>";
}

std::string InvokeDragIcon(const std::string& a, const std::string& b, int c, int d, int e) {
  return "<invoke name=\"onDragIcon\" returntype=\"xml\">\t\t\t\t\t\t   <arguments><string>" + a +
         "</string><string>" + b + "</string>" +
         Format("<string>%d</string><number>%d</number><number>%d</number>", c, d, e) +
         "</arguments>\t\t\t\t\t\t   </invoke>";
}

std::string InvokeDragIcon2(const std::string& s, int a, int b, int c) {
  return "<invoke name=\"onDragIcon2\" returntype=\"xml\">\t\t\t\t\t\t   <arguments><string>" +
         EncodeXmlText(s) + "</string>" + Format("<number>%d</number><number>%d</number><number>%d</number>", a, b, c) +
         "</arguments>\t\t\t\t\t\t   </invoke>";
}

void AlphaFromTwoBuffers(uint32_t* overBlack, const uint32_t* overWhite, size_t pixels) {
  // s / 3 == (s * 21846) >> 16 for every s ≤ 765, so eight pixels at a time take one 16-bit
  // high multiply.
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi32(0xFF), colours = _mm_set1_epi32(0x00FFFFFF);
  const __m128i third = _mm_set1_epi16(21846), full = _mm_set1_epi16(255), zero = _mm_setzero_si128();
  auto sums = [&](__m128i b, __m128i w) {
    const __m128i d = _mm_sub_epi8(w, b);  // each channel's Δ modulo 256
    return _mm_add_epi32(_mm_add_epi32(_mm_and_si128(d, low), _mm_and_si128(_mm_srli_epi32(d, 8), low)),
                         _mm_and_si128(_mm_srli_epi32(d, 16), low));
  };
  for (; i + 8 <= pixels; i += 8) {
    auto* pb = reinterpret_cast<__m128i*>(overBlack + i);
    auto* pw = reinterpret_cast<const __m128i*>(overWhite + i);
    const __m128i b0 = _mm_loadu_si128(pb), b1 = _mm_loadu_si128(pb + 1);
    const __m128i s = _mm_packs_epi32(sums(b0, _mm_loadu_si128(pw)), sums(b1, _mm_loadu_si128(pw + 1)));
    const __m128i alpha = _mm_sub_epi16(full, _mm_mulhi_epu16(s, third));
    const __m128i a0 = _mm_slli_epi32(_mm_unpacklo_epi16(alpha, zero), 24);
    const __m128i a1 = _mm_slli_epi32(_mm_unpackhi_epi16(alpha, zero), 24);
    _mm_storeu_si128(pb, _mm_or_si128(_mm_and_si128(b0, colours), a0));
    _mm_storeu_si128(pb + 1, _mm_or_si128(_mm_and_si128(b1, colours), a1));
  }
#endif
  for (; i < pixels; ++i) {
    const uint32_t b = overBlack[i], w = overWhite[i];
    const uint32_t s = ((w - b) & 0xFF) + (((w >> 8) - (b >> 8)) & 0xFF) + (((w >> 16) - (b >> 16)) & 0xFF);
    overBlack[i] = (b & 0x00FFFFFFu) | ((255 - ((s * 21846u) >> 16)) << 24);
  }
}

}  // namespace lumora::host
