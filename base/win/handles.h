#pragma once
// Move-only owners of Win32 handles and one COM pointer. None of them can be copied, so a handle is
// closed exactly once.
#include <windows.h>
#include <unknwn.h>

#include <utility>

namespace lumora::win {

template <typename T, typename Traits>
class Owned {
 public:
  Owned() = default;
  explicit Owned(T h) : h_(h) {}
  ~Owned() { reset(); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& o) noexcept : h_(o.release()) {}
  Owned& operator=(Owned&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  T get() const { return h_; }
  explicit operator bool() const { return Traits::Valid(h_); }
  T release() { return std::exchange(h_, Traits::Invalid()); }
  void reset(T h = Traits::Invalid()) {
    if (Traits::Valid(h_)) Traits::Close(h_);
    h_ = h;
  }
  // For APIs that fill in a handle: releases the current one first.
  T* put() {
    reset();
    return &h_;
  }

 private:
  T h_ = Traits::Invalid();
};

struct HandleTraits {  // kernel objects: events, mutexes, processes, threads
  static HANDLE Invalid() { return nullptr; }
  static bool Valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
struct KeyTraits {
  static HKEY Invalid() { return nullptr; }
  static bool Valid(HKEY h) { return h != nullptr; }
  static void Close(HKEY h) { RegCloseKey(h); }
};
template <typename G>
struct GdiTraits {
  static G Invalid() { return nullptr; }
  static bool Valid(G h) { return h != nullptr; }
  static void Close(G h) { DeleteObject(h); }
};
struct IconTraits {
  static HICON Invalid() { return nullptr; }
  static bool Valid(HICON h) { return h != nullptr; }
  static void Close(HICON h) { DestroyIcon(h); }
};
struct DcTraits {  // memory device contexts from CreateCompatibleDC
  static HDC Invalid() { return nullptr; }
  static bool Valid(HDC h) { return h != nullptr; }
  static void Close(HDC h) { DeleteDC(h); }
};

using UniqueHandle = Owned<HANDLE, HandleTraits>;
using UniqueKey = Owned<HKEY, KeyTraits>;
using UniqueBitmap = Owned<HBITMAP, GdiTraits<HBITMAP>>;
using UniqueFont = Owned<HFONT, GdiTraits<HFONT>>;
using UniqueBrush = Owned<HBRUSH, GdiTraits<HBRUSH>>;
using UniqueRegion = Owned<HRGN, GdiTraits<HRGN>>;
using UniqueIcon = Owned<HICON, IconTraits>;
using UniqueMemDc = Owned<HDC, DcTraits>;

// Selects an object into a DC for a scope and puts the old one back.
class SelectInDc {
 public:
  SelectInDc(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
  ~SelectInDc() { SelectObject(dc_, old_); }
  SelectInDc(const SelectInDc&) = delete;
  SelectInDc& operator=(const SelectInDc&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// COM pointer. Constructing from a raw pointer ATTACHES (takes over the caller's reference, as
// returned by CoCreateInstance or QueryInterface); Share() ADDS a reference for a borrowed pointer.
template <typename I>
class ComPtr {
 public:
  ComPtr() = default;
  explicit ComPtr(I* attach) : p_(attach) {}
  static ComPtr Share(I* borrowed) {
    if (borrowed) borrowed->AddRef();
    return ComPtr(borrowed);
  }
  ~ComPtr() { reset(); }
  ComPtr(const ComPtr& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr& operator=(const ComPtr& o) {
    if (this != &o) {
      if (o.p_) o.p_->AddRef();
      reset(o.p_);
    }
    return *this;
  }
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& o) noexcept {
    if (this != &o) reset(std::exchange(o.p_, nullptr));
    return *this;
  }
  I* get() const { return p_; }
  I* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset(I* attach = nullptr) {
    if (p_) p_->Release();
    p_ = attach;
  }
  I** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }
  template <typename J>
  ComPtr<J> As(REFIID iid) const {
    ComPtr<J> out;
    if (p_) p_->QueryInterface(iid, out.put_void());
    return out;
  }

 private:
  I* p_ = nullptr;
};

}  // namespace lumora::win
