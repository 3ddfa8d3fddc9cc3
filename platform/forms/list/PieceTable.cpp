// The piece table: its treap of pieces, edits, reads and offsets.
#include "platform/forms/list/PieceTable.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/rtl/SysUtils.h"

namespace forms {

struct TPieceNode {
  uint64_t Offset;  // into the view or the added text
  uint64_t Bytes;
  TTextCount Count;
  bool Added;       // from the added text, else from the view
  uint32_t Priority;
  TPieceNode* Left = nullptr;
  TPieceNode* Right = nullptr;
  // Of the subtree.
  uint64_t SumBytes = 0;
  TTextCount SumText;
  size_t SumCount = 0;
};

namespace {

using TNode = TPieceNode;

uint64_t BytesOf(const TNode* T) { return T ? T->SumBytes : 0; }
TTextCount TextOf(const TNode* T) { return T ? T->SumText : TTextCount{}; }
size_t CountOf(const TNode* T) { return T ? T->SumCount : 0; }

// Sets T to a piece of its own (no children but Right); its sums follow.
void SetPiece(TNode* T, uint64_t Offset, uint64_t Bytes, const TTextCount& Count, bool Added, uint32_t Priority,
              TNode* Right = nullptr) noexcept {
  T->Offset = Offset;
  T->Bytes = Bytes;
  T->Count = Count;
  T->Added = Added;
  T->Priority = Priority;
  T->Left = nullptr;
  T->Right = Right;
}

void Update(TNode* T) {
  T->SumBytes = BytesOf(T->Left) + T->Bytes + BytesOf(T->Right);
  T->SumText = TextOf(T->Left) + T->Count + TextOf(T->Right);
  T->SumCount = CountOf(T->Left) + 1 + CountOf(T->Right);
}

void Free(TNode* T) noexcept {
  while (T) {
    Free(T->Left);
    TNode* Right = T->Right;
    delete T;
    T = Right;
  }
}

TNode* Merge(TNode* A, TNode* B) noexcept {
  if (!A) return B;
  if (!B) return A;
  if (A->Priority >= B->Priority) {
    A->Right = Merge(A->Right, B);
    Update(A);
    return A;
  }
  B->Left = Merge(A, B->Left);
  Update(B);
  return B;
}

// The count of the first Bytes bytes of piece T.
TTextCount PrefixCount(const TPieceSources& S, const TNode* T, uint64_t Bytes) {
  return T->Added ? S.Added.Count(T->Offset, T->Offset + Bytes) : AsciiCount(Bytes);
}

// L gets the first At bytes of T, R the rest; a piece that straddles At is cut
// in two, the second half in Spare (which is then used up) with the priority
// Spare was given: pieces cut from one piece again and again must not share
// one priority, or the tree would grow into a chain.
void Split(const TPieceSources& S, TNode* T, uint64_t At, TNode*& L, TNode*& R, TNode*& Spare) {
  if (!T) {
    L = R = nullptr;
    return;
  }
  const uint64_t Left = BytesOf(T->Left);
  if (At <= Left) {
    Split(S, T->Left, At, L, T->Left, Spare);
    Update(T);
    R = T;
  } else if (At >= Left + T->Bytes) {
    Split(S, T->Right, At - Left - T->Bytes, T->Right, R, Spare);
    Update(T);
    L = T;
  } else {
    const uint64_t K = At - Left;
    const TTextCount First = PrefixCount(S, T, K);
    TNode* Second = Spare;
    Spare = nullptr;
    TNode* Right = T->Right;
    SetPiece(Second, T->Offset + K, T->Bytes - K, T->Count - First, T->Added, Second->Priority);
    Update(Second);
    T->Bytes = K;
    T->Count = First;
    T->Right = nullptr;
    Update(T);
    L = T;
    R = Merge(Second, Right);
  }
}

// Makes the last piece of T longer by Bytes added bytes when it ends where
// they start (typing on at the caret); false when it does not.
bool ExtendLast(TNode* T, uint64_t AddedAt, uint64_t Bytes, const TTextCount& Count) {
  if (!T) return false;
  const bool Extended = T->Right ? ExtendLast(T->Right, AddedAt, Bytes, Count)
                                 : T->Added && T->Offset + T->Bytes == AddedAt;
  if (!Extended) return false;
  if (!T->Right) {
    T->Bytes += Bytes;
    T->Count += Count;
  }
  T->SumBytes += Bytes;
  T->SumText += Count;
  return true;
}

// Adds Bytes and Count to the last piece of T (and the sums above it).
void GrowLast(TNode* T, uint64_t Bytes, const TTextCount& Count) noexcept {
  for (; T; T = T->Right) {
    T->SumBytes += Bytes;
    T->SumText += Count;
    if (!T->Right) {
      T->Bytes += Bytes;
      T->Count += Count;
    }
  }
}

TNode* FirstOf(TNode* T) noexcept {
  while (T->Left) T = T->Left;
  return T;
}

TNode* LastOf(TNode* T) noexcept {
  while (T->Right) T = T->Right;
  return T;
}

// T without its first piece.
TNode* DropFirst(TNode* T) noexcept {
  if (!T->Left) {
    TNode* Right = T->Right;
    delete T;
    return Right;
  }
  T->Left = DropFirst(T->Left);
  Update(T);
  return T;
}

// A then B; where A's last piece runs on into B's first (text deleted a key at
// a time), the two become one.
TNode* JoinRuns(TNode* A, TNode* B) noexcept {
  if (A && B) {
    const TNode* Last = LastOf(A);
    const TNode* First = FirstOf(B);
    if (Last->Added == First->Added && Last->Offset + Last->Bytes == First->Offset) {
      const uint64_t Bytes = First->Bytes;
      const TTextCount Count = First->Count;
      B = DropFirst(B);
      GrowLast(A, Bytes, Count);
    }
  }
  return Merge(A, B);
}

// Calls Visit(piece, from, to) for the part of each piece within From..To, in
// order; Base is where T's subtree starts.
template <class TVisit>
void VisitRange(const TNode* T, uint64_t Base, uint64_t From, uint64_t To, const TVisit& Visit) {
  while (T && To > Base && From < Base + T->SumBytes) {
    VisitRange(T->Left, Base, From, To, Visit);
    const uint64_t Start = Base + BytesOf(T->Left), End = Start + T->Bytes;
    if (From < End && To > Start) Visit(T, std::max(From, Start) - Start, std::min(To, End) - Start);
    Base = End;
    T = T->Right;
  }
}

void ReadRange(const TPieceSources& S, const TNode* Root, uint64_t From, uint64_t To, char* Out) {
  VisitRange(Root, 0, From, To, [&](const TNode* P, uint64_t A, uint64_t B) {
    if (P->Added) S.Added.Read(P->Offset + A, P->Offset + B, Out);
    else S.View->Read(P->Offset + A, P->Offset + B, Out);
    Out += B - A;
  });
}

std::string MakeString(uint64_t Size) {
  std::string Out;
  try {
    Out.resize(Size);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  } catch (const std::length_error&) {
    throw EOutOfMemory();
  }
  return Out;
}

// The next priority of a table's treap: a xorshift sequence.
uint32_t NextPriority(uint32_t& State) noexcept {
  State ^= State << 13;
  State ^= State >> 17;
  State ^= State << 5;
  return State;
}

// Up to Count nodes taken before an edit changes anything, each with a
// priority of its own.
struct TSpares {
  TNode* Node[3] = {};
  TSpares(int Count, uint32_t& Priorities) {
    try {
      for (int I = 0; I < Count; ++I) {
        Node[I] = new TNode{};
        Node[I]->Priority = NextPriority(Priorities);
      }
    } catch (const std::bad_alloc&) {
      Release();
      throw EOutOfMemory();
    }
  }
  ~TSpares() { Release(); }
  void Release() noexcept {
    for (TNode*& N : Node) {
      delete N;
      N = nullptr;
    }
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// TPieces

TPieces::TPieces(TPieces&& Other) noexcept : Sources_(std::move(Other.Sources_)), Root_(Other.Root_) {
  Other.Root_ = nullptr;
}

TPieces& TPieces::operator=(TPieces&& Other) noexcept {
  if (this != &Other) {
    Free(Root_);
    Sources_ = std::move(Other.Sources_);
    Root_ = Other.Root_;
    Other.Root_ = nullptr;
  }
  return *this;
}

TPieces::~TPieces() { Free(Root_); }

uint64_t TPieces::Size() const noexcept { return BytesOf(Root_); }
size_t TPieces::Count() const noexcept { return CountOf(Root_); }
size_t TPieces::Cost() const noexcept { return CountOf(Root_) * sizeof(TNode); }

TNode* TPieces::Release() noexcept {
  TNode* Root = Root_;
  Root_ = nullptr;
  return Root;
}

std::string TPieces::String() const {
  std::string Out = MakeString(Size());
  if (Root_) ReadRange(*Sources_, Root_, 0, Size(), Out.data());
  return Out;
}

void TPieces::Join(TPieces& Other, bool Behind) {
  if (Other.Empty()) return;
  if (!Empty() && Sources_ != Other.Sources_) throw std::invalid_argument("pieces of another table");
  if (Empty()) Sources_ = Other.Sources_;
  Root_ = Behind ? JoinRuns(Root_, Other.Release()) : JoinRuns(Other.Release(), Root_);
}

void TPieces::Append(TPieces&& After) { Join(After, true); }
void TPieces::Prepend(TPieces&& Before) { Join(Before, false); }

// ---------------------------------------------------------------------------
// TPieceTable

TPieceTable::TPieceTable() : Sources_(std::make_shared<TPieceSources>()) {}

TPieceTable::TPieceTable(std::shared_ptr<const TListText> View) : TPieceTable() {
  const uint64_t Length = View ? View->Length() : 0;
  Sources_->View = std::move(View);
  if (Length > 0) {
    Root_ = new TNode;
    SetPiece(Root_, 0, Length, AsciiCount(Length), false, Priorities_);
    Update(Root_);
  }
}

TPieceTable::TPieceTable(std::string_view Text) : TPieceTable() {
  if (!Text.empty()) Replace(0, 0, Text);
}

TPieceTable::TPieceTable(TPieceTable&& Other) noexcept
    : Sources_(std::move(Other.Sources_)), Root_(Other.Root_), Priorities_(Other.Priorities_) {
  Other.Root_ = nullptr;
}

TPieceTable& TPieceTable::operator=(TPieceTable&& Other) noexcept {
  if (this != &Other) {
    Free(Root_);
    Sources_ = std::move(Other.Sources_);
    Root_ = Other.Root_;
    Priorities_ = Other.Priorities_;
    Other.Root_ = nullptr;
  }
  return *this;
}

TPieceTable::~TPieceTable() { Free(Root_); }

uint64_t TPieceTable::Length() const noexcept { return BytesOf(Root_); }
uint64_t TPieceTable::Chars() const noexcept { return TextOf(Root_).Chars; }
uint64_t TPieceTable::Units() const noexcept { return TextOf(Root_).Units; }
size_t TPieceTable::PieceCount() const noexcept { return CountOf(Root_); }

size_t TPieceTable::Height() const noexcept {
  const auto Of = [](const auto& Self, const TNode* T) -> size_t {
    return T ? 1 + std::max(Self(Self, T->Left), Self(Self, T->Right)) : 0;
  };
  return Of(Of, Root_);
}
size_t TPieceTable::MemoryBytes() const noexcept {
  return CountOf(Root_) * sizeof(TNode) + (Sources_ ? Sources_->Added.MemoryBytes() : 0);
}

void TPieceTable::Read(uint64_t From, uint64_t To, char* Out) const {
  if (From < To) ReadRange(*Sources_, Root_, From, To, Out);
}

std::string TPieceTable::Text(uint64_t From, uint64_t To) const {
  // A range asked from outside (a screen reader's, say) is cut to the text.
  To = std::min(To, Length());
  From = std::min(From, To);
  std::string Out = MakeString(To - From);
  Read(From, To, Out.data());
  return Out;
}

bool TPieceTable::InView(uint64_t From, uint64_t To, uint64_t& ViewFrom) const noexcept {
  const TNode* T = Root_;
  uint64_t Base = 0;
  while (T) {
    const uint64_t Start = Base + BytesOf(T->Left), End = Start + T->Bytes;
    if (From < Start) {
      T = T->Left;
    } else if (From >= End) {
      Base = End;
      T = T->Right;
    } else {
      if (T->Added || To > End) return false;
      ViewFrom = T->Offset + (From - Start);
      return true;
    }
  }
  return false;
}

std::vector<TPieceTable::TSpan> TPieceTable::Spans(uint64_t From, uint64_t To) const {
  To = std::min(To, Length());
  From = std::min(From, To);
  std::vector<TSpan> Out;
  uint64_t At = From;
  if (From < To)
    VisitRange(Root_, 0, From, To, [&](const TNode* P, uint64_t A, uint64_t B) {
      // Pieces of added text side by side make one run.
      if (P->Added && !Out.empty() && !Out.back().InView) Out.back().Bytes += B - A;
      else Out.push_back({At, B - A, !P->Added, P->Added ? 0 : P->Offset + A});
      At += B - A;
    });
  return Out;
}

uint64_t TPieceTable::CountOfByte(uint64_t Byte, bool Units) const {
  const auto Of = [Units](const TTextCount& C) { return Units ? C.Units : C.Chars; };
  uint64_t Counted = 0;
  for (const TNode* T = Root_; T;) {
    const uint64_t Left = BytesOf(T->Left);
    if (Byte < Left) {
      T = T->Left;
    } else if (Byte < Left + T->Bytes) {
      return Counted + Of(TextOf(T->Left)) + Of(PrefixCount(*Sources_, T, Byte - Left));
    } else {
      Counted += Of(TextOf(T->Left) + T->Count);
      Byte -= Left + T->Bytes;
      T = T->Right;
    }
  }
  return Counted;
}

uint64_t TPieceTable::ByteOfCount(uint64_t Count, bool Units) const {
  const auto Of = [Units](const TTextCount& C) { return Units ? C.Units : C.Chars; };
  uint64_t Bytes = 0;
  for (const TNode* T = Root_; T;) {
    const uint64_t Left = Of(TextOf(T->Left));
    if (Count < Left) {
      T = T->Left;
    } else if (Count < Left + Of(T->Count)) {
      const uint64_t K = Count - Left;
      const uint64_t In = T->Added ? Sources_->Added.ByteAfter(T->Offset, K, Units) - T->Offset : K;
      return Bytes + BytesOf(T->Left) + In;
    } else {
      Bytes += BytesOf(T->Left) + T->Bytes;
      Count -= Left + Of(T->Count);
      T = T->Right;
    }
  }
  return Bytes;
}

TPieces TPieceTable::Replace(uint64_t Position, uint64_t Length, std::string_view Text) {
  if (Position > this->Length() || Length > this->Length() - Position) throw std::out_of_range("an edit past the text");
  if (Length == 0 && Text.empty()) return {};
  TSpares Spares(3, Priorities_);
  // The only other step that can fail; after it nothing does.
  const uint64_t At = Sources_->Added.Append(Text);
  TNode *L, *Rest, *Taken, *R;
  Split(*Sources_, Root_, Position, L, Rest, Spares.Node[0]);
  Split(*Sources_, Rest, Length, Taken, R, Spares.Node[1]);
  if (!Text.empty()) {
    const TTextCount Count = CountText(Text.data(), Text.size());
    if (!ExtendLast(L, At, Text.size(), Count)) {
      TNode* Piece = Spares.Node[2];
      Spares.Node[2] = nullptr;
      SetPiece(Piece, At, Text.size(), Count, true, Piece->Priority);
      Update(Piece);
      L = Merge(L, Piece);
    }
  }
  Root_ = JoinRuns(L, R);
  return TPieces(Sources_, Taken);
}

TPieces TPieceTable::Put(uint64_t Position, uint64_t Length, TPieces&& Pieces) {
  if (!Pieces.Empty() && Pieces.Sources_ != Sources_) throw std::invalid_argument("pieces of another table");
  if (Position > this->Length() || Length > this->Length() - Position) throw std::out_of_range("an edit past the text");
  TSpares Spares(2, Priorities_);
  TNode *L, *Rest, *Taken, *R;
  Split(*Sources_, Root_, Position, L, Rest, Spares.Node[0]);
  Split(*Sources_, Rest, Length, Taken, R, Spares.Node[1]);
  Root_ = JoinRuns(JoinRuns(L, Pieces.Release()), R);
  return TPieces(Sources_, Taken);
}

}  // namespace forms

namespace forms {

namespace {

// Every added piece of T, in order.
template <class TVisit>
void ForEachAdded(TNode* T, const TVisit& Visit) {
  while (T) {
    ForEachAdded(T->Left, Visit);
    if (T->Added) Visit(T);
    T = T->Right;
  }
}

}  // namespace

uint64_t TPieceTable::LiveAddedBytes(const std::vector<TPieces*>& Held) const noexcept {
  uint64_t Live = 0;
  const auto Add = [&](TNode* P) { Live += P->Bytes; };
  ForEachAdded(Root_, Add);
  for (TPieces* H : Held)
    if (H->Sources_ == Sources_) ForEachAdded(H->Root_, Add);
  return Live;
}

bool TPieceTable::CompactAdded(const std::vector<TPieces*>& Held) {
  // Each added byte is in at most one piece (pieces move, they are never
  // copied), so the live bytes are copied once each, into a new store taken
  // before any offset changes.
  std::vector<TNode*> Pieces;
  TAddBuffer Compacted;
  try {
    const auto Take = [&](TNode* P) { Pieces.push_back(P); };
    ForEachAdded(Root_, Take);
    for (TPieces* H : Held)
      if (H->Sources_ == Sources_) ForEachAdded(H->Root_, Take);
    std::string Piece;
    std::vector<uint64_t> Offsets;
    Offsets.reserve(Pieces.size());
    for (const TNode* P : Pieces) {
      Piece.resize(P->Bytes);
      Sources_->Added.Read(P->Offset, P->Offset + P->Bytes, Piece.data());
      Offsets.push_back(Compacted.Append(Piece));
    }
    for (size_t I = 0; I < Pieces.size(); ++I) Pieces[I]->Offset = Offsets[I];
  } catch (const std::exception&) {  // no memory for the new store: the old one stays
    return false;
  }
  Sources_->Added = std::move(Compacted);
  return true;
}

}  // namespace forms
