// The reference count every COM object of the backend keeps: the object goes
// when its last reference does.
#pragma once

#include <windows.h>

namespace forms {

// Derives from the interfaces the object implements; AddRef and Release
// stand for those of each of them.
template <class... TInterfaces>
class TComObject : public TInterfaces... {
 public:
  TComObject() = default;
  TComObject(const TComObject&) = delete;
  TComObject& operator=(const TComObject&) = delete;

  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&References_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG Left = InterlockedDecrement(&References_);
    if (Left == 0) delete this;
    return static_cast<ULONG>(Left);
  }

 protected:
  virtual ~TComObject() = default;

 private:
  LONG References_ = 1;
};

}  // namespace forms
