// The text of a list box with the user's edits: a piece table over the list's
// view and the text typed and pasted into it. Pieces sit in a balanced tree
// (a treap) that keeps each subtree's bytes, characters and UTF-16 units, so
// that an edit, a read's start, and byte <-> character offsets cost the logarithm of the
// pieces, never the text's length, and memory grows with the edits only. What
// an edit takes out comes back as TPieces, a run of pieces that holds no text
// of its own: an undo step keeps it, and putting it back costs the same
// logarithm, however much text it stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/list/AddBuffer.h"
#include "platform/forms/list/ListText.h"

namespace forms {

struct TPieceNode;

// What the pieces of one table point into; shared by the table and every run
// taken out of it.
struct TPieceSources {
  std::shared_ptr<const TListText> View;
  TAddBuffer Added;
};

// Pieces taken out of a table, owned until they are put back or dropped.
class TPieces {
 public:
  TPieces() = default;
  TPieces(TPieces&& Other) noexcept;
  TPieces& operator=(TPieces&& Other) noexcept;
  ~TPieces();

  bool Empty() const noexcept { return Root_ == nullptr; }
  uint64_t Size() const noexcept;   // bytes of text
  size_t Count() const noexcept;    // pieces
  size_t Cost() const noexcept;     // the memory the run holds: its pieces, not the text
  // The text, for a reader that needs it whole; EOutOfMemory when it cannot be had.
  std::string String() const;
  // Joins After behind (Before in front of) this run: runs of the same table
  // only (std::invalid_argument otherwise); O(log pieces).
  void Append(TPieces&& After);
  void Prepend(TPieces&& Before);

 private:
  friend class TPieceTable;
  TPieces(std::shared_ptr<TPieceSources> Sources, TPieceNode* Root) noexcept
      : Sources_(std::move(Sources)), Root_(Root) {}
  TPieceNode* Release() noexcept;
  void Join(TPieces& Other, bool Behind);

  std::shared_ptr<TPieceSources> Sources_;
  TPieceNode* Root_ = nullptr;
};

class TPieceTable {
 public:
  TPieceTable();  // empty
  // The view whole, not edited.
  explicit TPieceTable(std::shared_ptr<const TListText> View);
  // A text of its own (one the program sets): one piece of added text.
  explicit TPieceTable(std::string_view Text);
  TPieceTable(TPieceTable&&) noexcept;
  TPieceTable& operator=(TPieceTable&&) noexcept;
  ~TPieceTable();

  uint64_t Length() const noexcept;  // bytes
  uint64_t Chars() const noexcept;   // characters
  size_t PieceCount() const noexcept;
  // The tree's height, for tests: about the logarithm of the pieces.
  size_t Height() const noexcept;
  // The memory the table holds: its pieces and the added text (the view's is its own).
  size_t MemoryBytes() const noexcept;

  // Bytes From..To (To <= Length()) into Out; O(log pieces + what is read).
  void Read(uint64_t From, uint64_t To, char* Out) const;
  // The same as a string, the range cut to the text; EOutOfMemory when it
  // cannot be had.
  std::string Text(uint64_t From, uint64_t To) const;
  std::string Text() const { return Text(0, Length()); }

  // The view the table is over (null for a text of its own), and where bytes
  // From..To (From < To) lie in it when one piece of the view holds them all:
  // a copy of an unedited part of the list is then the view's, with no text
  // of its own. False otherwise.
  const std::shared_ptr<const TListText>& View() const noexcept { return Sources_->View; }
  bool InView(uint64_t From, uint64_t To, uint64_t& ViewFrom) const noexcept;
  // Bytes From..To (cut to the text) as they lie in the table's sources, in
  // order: parts of the view, each with where it lies there, and runs of
  // added text between them; O(log pieces + the parts). A copy of an edited
  // part of the list keeps these, with the added text's bytes only.
  struct TSpan {
    uint64_t Position, Bytes;
    bool InView;
    uint64_t ViewFrom;  // for a part of the view
  };
  std::vector<TSpan> Spans(uint64_t From, uint64_t To) const;

  // Character offset of a byte offset and back (a byte inside a character
  // counts as that character's start; a character past the end is Length()),
  // and the same in UTF-16 units, as the Windows box counts (a unit inside a
  // surrogate pair counts as its character's start).
  uint64_t CharOf(uint64_t Byte) const { return CountOfByte(Byte, false); }
  uint64_t ByteOf(uint64_t Char) const { return ByteOfCount(Char, false); }
  uint64_t UnitOf(uint64_t Byte) const { return CountOfByte(Byte, true); }
  uint64_t ByteOfUnit(uint64_t Unit) const { return ByteOfCount(Unit, true); }
  uint64_t Units() const noexcept;

  // Puts Text in place of Length bytes at Position, as an edit box does for
  // typing, deletion and paste, and returns the pieces taken out.
  // std::out_of_range for a range past the text; EOutOfMemory, with the text
  // as it was, when the edit cannot be had.
  TPieces Replace(uint64_t Position, uint64_t Length, std::string_view Text);
  // Puts Pieces (taken out of this table) in place of Length bytes at
  // Position and returns those taken out: undo and redo. std::invalid_argument
  // for pieces of another table, std::out_of_range as Replace; EOutOfMemory
  // with nothing changed.
  TPieces Put(uint64_t Position, uint64_t Length, TPieces&& Pieces);

  // The added text's bytes, and those that the table and Held (runs taken out
  // of it, as an undo history keeps them) still show: what an undone paste
  // leaves behind is the difference.
  uint64_t AddedBytes() const noexcept { return Sources_->Added.Size(); }
  uint64_t LiveAddedBytes(const std::vector<TPieces*>& Held) const noexcept;
  // Rewrites the added text with only the live bytes, in place for the table
  // and Held; false, with nothing changed, when the new store cannot be had.
  bool CompactAdded(const std::vector<TPieces*>& Held);

 private:
  uint64_t CountOfByte(uint64_t Byte, bool Units) const;
  uint64_t ByteOfCount(uint64_t Count, bool Units) const;

  std::shared_ptr<TPieceSources> Sources_;
  TPieceNode* Root_ = nullptr;
  uint32_t Priorities_ = 0x9E3779B9u;  // the state of the treap's priorities
};

}  // namespace forms
