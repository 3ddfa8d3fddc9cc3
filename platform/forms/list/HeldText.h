// What an undo step holds of a box's text: bytes of its own, for a box that
// keeps its text as a string, or pieces of a piece table, for a list box,
// which stand for any amount of text at the cost of a few pieces, so that
// undoing the deletion of a whole list copies none of it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "platform/forms/list/PieceTable.h"

namespace forms {

class THeldText {
 public:
  THeldText() = default;
  THeldText(std::string Bytes) : Held_(std::move(Bytes)) {}  // NOLINT: a string is held text
  THeldText(TPieces Pieces) : Held_(std::move(Pieces)) {}    // NOLINT: and so are pieces

  bool IsPieces() const noexcept { return std::holds_alternative<TPieces>(Held_); }
  size_t Size() const noexcept;
  // The memory held: the string's storage, or the pieces (not the text they stand for).
  size_t Cost() const noexcept;
  std::string& Bytes() { return std::get<std::string>(Held_); }
  TPieces& Pieces() { return std::get<TPieces>(Held_); }
  // The text either way; EOutOfMemory when it cannot be had.
  std::string String() const;

  // Joins Other behind (in front of) this; false, with both as they were, when
  // one is bytes and the other pieces or the pieces are of another table.
  bool Append(THeldText&& Other);
  bool Prepend(THeldText&& Other);

 private:
  bool Join(THeldText& Other, bool Behind);

  std::variant<std::string, TPieces> Held_;
};

}  // namespace forms
