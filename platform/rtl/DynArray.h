// The run-time library's growable array: owns its storage, raises ERangeError for
// a length that cannot exist and EOutOfMemory when the storage cannot be had.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>

#include "platform/rtl/HugePages.h"
#include "platform/rtl/SysUtils.h"

template <class T>
class TDynArray {
 public:
  // The largest length whose storage fits in 2147483647 bytes.
  static constexpr int64_t MaxLength = INT32_MAX / static_cast<int64_t>(sizeof(T));

  TDynArray() = default;
  TDynArray(const TDynArray&) = delete;
  TDynArray& operator=(const TDynArray&) = delete;
  TDynArray(TDynArray&& Other) noexcept { Swap(Other); }
  TDynArray& operator=(TDynArray&& Other) noexcept {
    TDynArray Old(std::move(*this));
    Swap(Other);
    return *this;
  }
  ~TDynArray() { HugePages::Release(Data_, Length_ * sizeof(T)); }

  // A new array of Length elements whose values are unspecified (the caller
  // overwrites all of them). Negative or too long: ERangeError; no storage:
  // EOutOfMemory.
  static TDynArray Uninitialized(int64_t Length) {
    if (Length < 0 || Length > MaxLength) throw ERangeError();
    TDynArray A;
    if (Length > 0) {
      A.Data_ = static_cast<T*>(HugePages::Allocate(static_cast<size_t>(Length) * sizeof(T)));
      if (A.Data_ == nullptr) throw EOutOfMemory();
    }
    A.Length_ = static_cast<size_t>(Length);
    return A;
  }

  int32_t Length() const noexcept { return static_cast<int32_t>(Length_); }
  bool Empty() const noexcept { return Length_ == 0; }
  T* Data() noexcept { return Data_; }
  const T* Data() const noexcept { return Data_; }
  T& operator[](size_t I) noexcept { return Data_[I]; }
  const T& operator[](size_t I) const noexcept { return Data_[I]; }
  T* begin() noexcept { return Data_; }
  T* end() noexcept { return Data_ + Length_; }
  const T* begin() const noexcept { return Data_; }
  const T* end() const noexcept { return Data_ + Length_; }
  operator std::span<const T>() const noexcept { return {Data_, Length_}; }
  operator std::span<T>() noexcept { return {Data_, Length_}; }

  void Swap(TDynArray& Other) noexcept {
    std::swap(Data_, Other.Data_);
    std::swap(Length_, Other.Length_);
  }

 private:
  T* Data_ = nullptr;
  size_t Length_ = 0;
};
