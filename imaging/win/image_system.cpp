// HEIC, HEIF and AVIF photos through the system's imaging component (WIC), which reads them on
// Windows 10 and 11 when the codec extensions are installed ("HEVC 视频扩展" for HEIC, "AV1 视频
// 扩展" for AVIF, with the HEIF image extension that Windows brings). Without them no decoder
// takes the file and the photo is refused, so the generation skips and counts it. The decoder
// hands over the pixels as stored; their orientation comes as a property of the frame, and the
// colour profile as the frame's colour context.
#include <windows.h>
#include <wincodec.h>

#include <vector>

#include "imaging/image_decoders.h"
#include "imaging/image_profile.h"

namespace lumora::detail {
namespace {

template <typename T>
struct Com {
  T* p = nullptr;
  ~Com() {
    if (p) p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// COM for this call on a thread that has none; a thread that has it (the window thread) keeps
// its own.
struct ComScope {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  ~ComScope() {
    if (SUCCEEDED(hr)) CoUninitialize();
  }
};

struct Opened {
  Com<IWICImagingFactory> factory;
  Com<IWICStream> stream;
  Com<IWICBitmapDecoder> decoder;
  Com<IWICBitmapFrameDecode> frame;

  bool Open(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return false;
    return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory.p))) &&
           SUCCEEDED(factory->CreateStream(&stream)) &&
           SUCCEEDED(stream->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size))) &&
           SUCCEEDED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
           SUCCEEDED(decoder->GetFrame(0, &frame));
  }
};

std::string FrameProfile(Opened& o) {
  UINT count = 0;
  if (FAILED(o.frame->GetColorContexts(0, nullptr, &count)) || count == 0) return std::string();
  std::vector<IWICColorContext*> contexts(count, nullptr);
  for (UINT i = 0; i < count; ++i) o.factory->CreateColorContext(&contexts[i]);
  std::string icc;
  if (SUCCEEDED(o.frame->GetColorContexts(count, contexts.data(), &count))) {
    for (UINT i = 0; i < count && icc.empty(); ++i) {
      WICColorContextType type;
      UINT bytes = 0;
      if (contexts[i] && SUCCEEDED(contexts[i]->GetType(&type)) && type == WICColorContextProfile &&
          SUCCEEDED(contexts[i]->GetProfileBytes(0, nullptr, &bytes)) && bytes > 0) {
        icc.resize(bytes);
        if (FAILED(contexts[i]->GetProfileBytes(bytes, reinterpret_cast<BYTE*>(&icc[0]), &bytes))) icc.clear();
      }
    }
  }
  for (IWICColorContext* c : contexts)
    if (c) c->Release();
  return icc;
}

}  // namespace

int SystemPictureOrientation(const uint8_t* data, size_t size) {
  ComScope com;
  Opened o;
  Com<IWICMetadataQueryReader> reader;
  if (!o.Open(data, size) || FAILED(o.frame->GetMetadataQueryReader(&reader))) return 1;
  PROPVARIANT value;
  PropVariantInit(&value);
  int orientation = 1;
  if (SUCCEEDED(reader->GetMetadataByName(L"System.Photo.Orientation", &value)) && value.vt == VT_UI2 &&
      value.uiVal >= 1 && value.uiVal <= 8)
    orientation = value.uiVal;
  PropVariantClear(&value);
  return orientation;
}

bool DecodeSystemRows(const uint8_t* data, size_t size, ImageRowSink& sink, uint64_t maxPixels) {
  ComScope com;
  Opened o;
  if (!o.Open(data, size)) return false;
  UINT w = 0, h = 0;
  if (FAILED(o.frame->GetSize(&w, &h)) || w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
  if (static_cast<uint64_t>(w) * h > maxPixels) return false;
  Com<IWICFormatConverter> converter;
  if (FAILED(o.factory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(o.frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom)))
    return false;
  ProfileToSrgb profile;
  const std::string icc = FrameProfile(o);
  const bool convert = !icc.empty() && profile.Open(icc);
  if (!sink.Begin(static_cast<int>(w), static_cast<int>(h), 3)) return false;
  const UINT stride = w * 4;
  std::vector<BYTE> bgra(stride);
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * 3);
  for (UINT y = 0; y < h; ++y) {
    WICRect line{0, static_cast<INT>(y), static_cast<INT>(w), 1};
    if (FAILED(converter->CopyPixels(&line, stride, stride, bgra.data()))) return false;
    for (UINT x = 0; x < w; ++x) {
      const BYTE* p = &bgra[x * 4];
      const unsigned a = p[3];
      for (int c = 0; c < 3; ++c) {
        const unsigned v = p[2 - c];
        rgb[x * 3 + c] = static_cast<uint8_t>(a == 255 ? v : (v * a + 255 * (255 - a) + 127) / 255);
      }
    }
    if (convert) profile.Convert(rgb.data(), static_cast<int>(w));
    sink.Row(static_cast<int>(y), rgb.data());
  }
  return true;
}

}  // namespace lumora::detail
