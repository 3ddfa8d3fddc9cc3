// An edit box's text for the screen reader: AtkText and AtkEditableText (the
// text, pieces at an offset, the caret, the selection; changes as typing makes them).
#include <FL/Fl.H>
#include <FL/Fl_Input_.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/a11y/AccessibleNodes.h"
#include "platform/forms/Forms.h"

namespace Accessibility::detail {

namespace {

// ---- AtkText ----

struct TTextView {
  TNode* Node = nullptr;
  std::string_view Text;
  size_t Byte(gint Char) const { return Char <= 0 ? 0 : Node->Index.ByteOf(Text, static_cast<size_t>(Char)); }
  gint Char(size_t Byte) const { return static_cast<gint>(std::min<size_t>(Node->Index.CharOf(Text, Byte), INT_MAX)); }
  gint Count() const { return static_cast<gint>(std::min<size_t>(Node->Index.CharCount(Text), INT_MAX)); }
  gchar* Copy(size_t From, size_t To) const { return g_strndup(Text.data() + From, To - From); }
};

TTextView ViewOf(gpointer Object) {
  TTextView V;
  TNode* N = NodeOf(Object);
  if (N != nullptr && InputOf(*N) != nullptr) V.Node = N, V.Text = TextOf(*N);
  return V;
}

gchar* GetText(AtkText* Text, gint Start, gint End) {
  const TTextView V = ViewOf(Text);
  if (V.Node == nullptr) return g_strdup("");
  const size_t From = V.Byte(Start);
  const size_t To = End < 0 ? V.Text.size() : V.Byte(End);
  return V.Copy(From, std::max(From, To));
}

gint CharacterCount(AtkText* Text) {
  const TTextView V = ViewOf(Text);
  return V.Node != nullptr ? V.Count() : 0;
}

gunichar CharacterAt(AtkText* Text, gint Offset) {
  const TTextView V = ViewOf(Text);
  return V.Node != nullptr ? CodePointAt(V.Text, V.Byte(Offset)) : 0;
}

gchar* Piece(AtkText* Text, gint Offset, TBoundary B, TWhere Where, gint* Start, gint* End) {
  const TTextView V = ViewOf(Text);
  *Start = *End = 0;
  if (V.Node == nullptr) return g_strdup("");
  const auto [From, To] = TextPiece(V.Text, V.Byte(Offset), B, Where);
  *Start = V.Char(From);
  *End = V.Char(To);
  return V.Copy(From, To);
}

TBoundary BoundaryOf(AtkTextBoundary B) {
  switch (B) {
    case ATK_TEXT_BOUNDARY_CHAR: return TBoundary::Char;
    case ATK_TEXT_BOUNDARY_WORD_START: return TBoundary::WordStart;
    case ATK_TEXT_BOUNDARY_WORD_END: return TBoundary::WordEnd;
    case ATK_TEXT_BOUNDARY_SENTENCE_START: return TBoundary::SentenceStart;
    case ATK_TEXT_BOUNDARY_SENTENCE_END: return TBoundary::SentenceEnd;
    case ATK_TEXT_BOUNDARY_LINE_START: return TBoundary::LineStart;
    default: return TBoundary::LineEnd;
  }
}

gchar* TextAt(AtkText* T, gint Offset, AtkTextBoundary B, gint* S, gint* E) {
  return Piece(T, Offset, BoundaryOf(B), TWhere::At, S, E);
}
gchar* TextBefore(AtkText* T, gint Offset, AtkTextBoundary B, gint* S, gint* E) {
  return Piece(T, Offset, BoundaryOf(B), TWhere::Before, S, E);
}
gchar* TextAfter(AtkText* T, gint Offset, AtkTextBoundary B, gint* S, gint* E) {
  return Piece(T, Offset, BoundaryOf(B), TWhere::After, S, E);
}
gchar* StringAt(AtkText* T, gint Offset, AtkTextGranularity G, gint* S, gint* E) {
  const TBoundary B = G == ATK_TEXT_GRANULARITY_CHAR   ? TBoundary::Char
                      : G == ATK_TEXT_GRANULARITY_WORD ? TBoundary::WordStart
                      : G == ATK_TEXT_GRANULARITY_SENTENCE ? TBoundary::SentenceStart
                                                           : TBoundary::LineStart;
  return Piece(T, Offset, B, TWhere::At, S, E);
}

gint CaretOffset(AtkText* Text) {
  const TTextView V = ViewOf(Text);
  return V.Node != nullptr ? V.Char(static_cast<size_t>(InputOf(*V.Node)->position())) : 0;
}

gboolean SetCaret(AtkText* Text, gint Offset) {
  const TTextView V = ViewOf(Text);
  if (V.Node == nullptr) return FALSE;
  const int B = static_cast<int>(V.Byte(Offset));
  InputOf(*V.Node)->position(B, B);
  return TRUE;
}

gint NSelections(AtkText* Text) {
  const TTextView V = ViewOf(Text);
  return V.Node != nullptr && InputOf(*V.Node)->position() != InputOf(*V.Node)->mark() ? 1 : 0;
}

gchar* Selection(AtkText* Text, gint I, gint* Start, gint* End) {
  const TTextView V = ViewOf(Text);
  *Start = *End = 0;
  if (V.Node == nullptr || I != 0) return nullptr;
  const Fl_Input_* Input = InputOf(*V.Node);
  const auto From = static_cast<size_t>(std::min(Input->position(), Input->mark()));
  const auto To = static_cast<size_t>(std::max(Input->position(), Input->mark()));
  if (From == To) return nullptr;
  *Start = V.Char(From), *End = V.Char(To);
  return V.Copy(From, To);
}

gboolean SetSelection(AtkText* Text, gint I, gint Start, gint End) {
  const TTextView V = ViewOf(Text);
  if (V.Node == nullptr || I != 0) return FALSE;
  InputOf(*V.Node)->position(static_cast<int>(V.Byte(End)), static_cast<int>(V.Byte(Start)));
  return TRUE;
}
gboolean AddSelection(AtkText* Text, gint Start, gint End) { return SetSelection(Text, 0, Start, End); }
gboolean RemoveSelection(AtkText* Text, gint I) {
  const TTextView V = ViewOf(Text);
  if (V.Node == nullptr || I != 0) return FALSE;
  Fl_Input_* Input = InputOf(*V.Node);
  Input->position(Input->position(), Input->position());
  return TRUE;
}

// Where a character is drawn when the box shows its text from the start (a
// box scrolled along a long text reports its whole width).
void CharacterExtents(AtkText* Text, gint Offset, gint* X, gint* Y, gint* W, gint* H, AtkCoordType Coords) {
  Extents(ATK_COMPONENT(Text), X, Y, W, H, Coords);
  const TTextView V = ViewOf(Text);
  if (V.Node == nullptr) return;
  Fl_Input_* Input = InputOf(*V.Node);
  const size_t B = V.Byte(Offset);
  if (B >= V.Text.size() || B > 4096) return;
  fl_font(Input->textfont(), Input->textsize());
  const int Inset = Fl::box_dx(Input->box()) + 3;
  const int Before = static_cast<int>(fl_width(V.Text.data(), static_cast<int>(B)));
  const int Width = static_cast<int>(fl_width(V.Text.data() + B, static_cast<int>(CharLength(V.Text, B))));
  if (Inset + Before + Width > Input->w() - Inset) return;
  *X += Inset + Before;
  *W = Width;
}

// The extents of characters [Start, End), the range clamped to the text: the
// union of its first and its last character's, since the box draws one line
// from left to right (ATK's own walks every offset asked for, even far past
// the end of the text).
void RangeExtents(AtkText* Text, gint Start, gint End, AtkCoordType Coords, AtkTextRectangle* Rect) {
  const gint Count = CharacterCount(Text);
  Start = std::clamp(Start, 0, Count);
  End = std::clamp(End < 0 ? Count : End, Start, Count);
  AtkTextRectangle First{}, Last{};
  CharacterExtents(Text, Start, &First.x, &First.y, &First.width, &First.height, Coords);
  if (End - Start <= 1) {
    *Rect = First;
    return;
  }
  CharacterExtents(Text, End - 1, &Last.x, &Last.y, &Last.width, &Last.height, Coords);
  Rect->x = std::min(First.x, Last.x);
  Rect->y = std::min(First.y, Last.y);
  Rect->width = std::max(First.x + First.width, Last.x + Last.width) - Rect->x;
  Rect->height = std::max(First.y + First.height, Last.y + Last.height) - Rect->y;
}

}  // namespace

void TextInit(gpointer Iface, gpointer) {
  auto* I = static_cast<AtkTextIface*>(Iface);
  I->get_text = GetText;
  I->get_text_after_offset = TextAfter;
  I->get_text_at_offset = TextAt;
  I->get_text_before_offset = TextBefore;
  I->get_string_at_offset = StringAt;
  I->get_character_at_offset = CharacterAt;
  I->get_character_count = CharacterCount;
  I->get_caret_offset = CaretOffset;
  I->set_caret_offset = SetCaret;
  I->get_n_selections = NSelections;
  I->get_selection = Selection;
  I->add_selection = AddSelection;
  I->remove_selection = RemoveSelection;
  I->set_selection = SetSelection;
  I->get_character_extents = CharacterExtents;
  I->get_range_extents = RangeExtents;
}

namespace {

// ---- AtkEditableText: each change as typing would make it ----

void ReplaceKnown(TEdit& Edit, int From, int To, std::string_view Text) {
  Known = {&Edit, static_cast<size_t>(From), static_cast<size_t>(To - From), Text.size()};
  Host->ReplaceText(Edit, From, To, Text);
  Known = {};
}

TEdit* EditOf(gpointer Object) {
  TNode* N = NodeOf(Object);
  return N != nullptr && InputOf(*N) != nullptr && !InputOf(*N)->readonly() && !Blocked(*N)
             ? static_cast<TEdit*>(N->Control)
             : nullptr;
}

void SetContents(AtkEditableText* Text, const gchar* String) {
  if (TEdit* Edit = EditOf(Text))
    ReplaceKnown(*Edit, 0, InputOf(*NodeOf(Text))->size(), String != nullptr ? String : "");
}

void InsertText(AtkEditableText* Text, const gchar* String, gint Length, gint* Position) {
  TEdit* Edit = EditOf(Text);
  if (Edit == nullptr || String == nullptr) return;
  const TTextView V = ViewOf(Text);
  // The text is what the string holds, whatever length the caller claims, and
  // only whole characters of it.
  const size_t Claimed = Length < 0 ? SIZE_MAX : static_cast<size_t>(Length);
  const std::string_view New(String, WholeCharacters(std::string_view(String, strnlen(String, Claimed))));
  if (New.empty()) return;  // nothing to insert (the box would take an empty length as the whole string)
  const int At = static_cast<int>(V.Byte(*Position));
  ReplaceKnown(*Edit, At, At, New);
  const TTextView After = ViewOf(Text);
  *Position = After.Char(static_cast<size_t>(At) + New.size());
}

void DeleteText(AtkEditableText* Text, gint Start, gint End) {
  TEdit* Edit = EditOf(Text);
  if (Edit == nullptr) return;
  const TTextView V = ViewOf(Text);
  const size_t From = V.Byte(Start), To = End < 0 ? V.Text.size() : V.Byte(End);
  if (To > From) ReplaceKnown(*Edit, static_cast<int>(From), static_cast<int>(To), "");
}

void CopyText(AtkEditableText* Text, gint Start, gint End) {
  const TTextView V = ViewOf(Text);
  if (V.Node == nullptr) return;
  const size_t From = V.Byte(Start), To = End < 0 ? V.Text.size() : V.Byte(End);
  if (To > From) Host->CopyText(V.Text.substr(From, To - From));
}

void CutText(AtkEditableText* Text, gint Start, gint End) {
  if (EditOf(Text) == nullptr) return;
  CopyText(Text, Start, End);
  DeleteText(Text, Start, End);
}

void PasteText(AtkEditableText* Text, gint Position) {
  TEdit* Edit = EditOf(Text);
  if (Edit == nullptr) return;
  const TTextView V = ViewOf(Text);
  Fl_Input_* Input = InputOf(*V.Node);
  const int At = static_cast<int>(V.Byte(Position));
  Input->position(At, At);
  Fl::paste(*Input, 1);  // arrives as the box's own paste
}

}  // namespace

void EditableInit(gpointer Iface, gpointer) {
  auto* I = static_cast<AtkEditableTextIface*>(Iface);
  I->set_text_contents = SetContents;
  I->insert_text = InsertText;
  I->delete_text = DeleteText;
  I->copy_text = CopyText;
  I->cut_text = CutText;
  I->paste_text = PasteText;
}

}  // namespace Accessibility::detail
