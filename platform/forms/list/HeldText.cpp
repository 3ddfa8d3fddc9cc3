// What an undo step holds: its size, cost and joining for both kinds.
#include "platform/forms/list/HeldText.h"

#include <stdexcept>

namespace forms {

size_t THeldText::Size() const noexcept {
  if (const auto* S = std::get_if<std::string>(&Held_)) return S->size();
  return static_cast<size_t>(std::get<TPieces>(Held_).Size());
}

size_t THeldText::Cost() const noexcept {
  // The capacity, not the size: the cost includes room the string has allocated but its text does
  // not fill.
  if (const auto* S = std::get_if<std::string>(&Held_)) return S->capacity();
  return std::get<TPieces>(Held_).Cost();
}

std::string THeldText::String() const {
  if (const auto* S = std::get_if<std::string>(&Held_)) return *S;
  return std::get<TPieces>(Held_).String();
}

// Puts Other's text after this one when Behind, else before it. False means the two do not become
// one: they are of different kinds and neither is an empty string, or the pieces refused with
// invalid_argument. Other may be left moved from.
bool THeldText::Join(THeldText& Other, bool Behind) {
  if (Other.IsPieces() != IsPieces()) {
    // An empty string joins anything.
    if (!Other.IsPieces() && Other.Bytes().empty()) return true;
    if (!IsPieces() && Bytes().empty()) {
      // The whole variant is taken over, so this text turns from a string into pieces.
      Held_ = std::move(Other.Held_);
      return true;
    }
    return false;
  }
  if (IsPieces()) {
    try {
      if (Behind) Pieces().Append(std::move(Other.Pieces()));
      else Pieces().Prepend(std::move(Other.Pieces()));
    } catch (const std::invalid_argument&) {
      return false;
    }
    return true;
  }
  if (Behind) Bytes() += Other.Bytes();
  else Bytes().insert(0, Other.Bytes());
  return true;
}

bool THeldText::Append(THeldText&& Other) { return Join(Other, true); }
bool THeldText::Prepend(THeldText&& Other) { return Join(Other, false); }

}  // namespace forms
