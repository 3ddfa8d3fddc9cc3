// An edit box's text for the screen reader: AtkText and AtkEditableText (the
// text, pieces at an offset, the caret, the selection; changes as typing makes them).
#include <FL/Fl.H>
#include <FL/Fl_Widget.H>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/a11y/AccessibleNodes.h"
#include "platform/forms/Forms.h"

namespace Accessibility::detail {

namespace {

// ---- AtkText ----

// A box's text for one request, read through the box: asked again each
// time, since the widget behind a box changes when it first shows a list.
struct TTextView {
  TNode* Node = nullptr;
  TTextBox* Box = nullptr;
  size_t Byte(gint Char) const { return Char <= 0 ? 0 : Box->ByteOf(static_cast<uint64_t>(Char)); }
  gint Char(uint64_t Byte) const { return static_cast<gint>(std::min<uint64_t>(Box->CharOf(Byte), INT_MAX)); }
  gint Count() const { return static_cast<gint>(std::min<uint64_t>(Box->Chars(), INT_MAX)); }
  uint64_t Size() const { return Box->Length(); }
  // Bytes [From, To) as a new string, at most ReadBytes of them.
  gchar* Copy(uint64_t From, uint64_t To) const {
    To = std::min(To, Size());
    const size_t N = From < To ? static_cast<size_t>(std::min<uint64_t>(To - From, ReadBytes)) : 0;
    auto* Out = static_cast<gchar*>(g_malloc(N + 1));
    if (N > 0) Box->Read(From, From + N, Out);
    const size_t Whole = From < To && N < To - From ? WholeCharacters(std::string_view(Out, N)) : N;
    Out[Whole] = '\0';
    return Out;
  }
};

TTextView ViewOf(gpointer Object) {
  TTextView V;
  TNode* N = NodeOf(Object);
  if (N != nullptr && (V.Box = BoxOf(*N)) != nullptr) V.Node = N;
  return V;
}

// The box's text as the pieces' reader reads it.
class TBoxSource final : public TTextSource {
 public:
  explicit TBoxSource(const TTextBox& Box) : Box_(Box), Size_(Box.Length()) {}
  size_t Size() const override { return Size_; }
  void Read(size_t From, size_t To, char* Out) const override { Box_.Read(From, To, Out); }

 private:
  const TTextBox& Box_;
  size_t Size_;
};

gchar* GetText(AtkText* Text, gint Start, gint End) {
  const TTextView V = ViewOf(Text);
  if (V.Node == nullptr) return g_strdup("");
  const uint64_t From = V.Byte(Start);
  const uint64_t To = End < 0 ? V.Size() : V.Byte(End);
  return V.Copy(From, std::max(From, To));
}

gint CharacterCount(AtkText* Text) {
  const TTextView V = ViewOf(Text);
  return V.Node != nullptr ? V.Count() : 0;
}

gunichar CharacterAt(AtkText* Text, gint Offset) {
  const TTextView V = ViewOf(Text);
  if (V.Node == nullptr) return 0;
  const uint64_t At = V.Byte(Offset);
  char Bytes[4] = {};
  const auto N = static_cast<size_t>(std::min<uint64_t>(4, V.Size() - std::min(At, V.Size())));
  if (N > 0) V.Box->Read(At, At + N, Bytes);
  return CodePointAt(std::string_view(Bytes, N), 0);
}

gchar* Piece(AtkText* Text, gint Offset, TBoundary B, TWhere Where, gint* Start, gint* End) {
  const TTextView V = ViewOf(Text);
  *Start = *End = 0;
  if (V.Node == nullptr) return g_strdup("");
  const auto [From, To] = TextPiece(TBoxSource(*V.Box), V.Byte(Offset), B, Where);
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

// ---- text attributes ----

// A box draws its whole text in one style: one run, the whole text, whatever
// the offset, its attributes all in the defaults.
AtkAttributeSet* RunAttributes(AtkText* Text, gint, gint* Start, gint* End) {
  const TTextView V = ViewOf(Text);
  *Start = 0;
  *End = V.Node != nullptr ? V.Count() : 0;
  return nullptr;
}

AtkAttributeSet* AddAttribute(AtkAttributeSet* Set, AtkTextAttribute Attribute, std::string Value) {
  auto* A = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
  A->name = g_strdup(atk_text_attribute_get_name(Attribute));
  A->value = g_strdup(Value.c_str());
  return g_slist_prepend(Set, A);
}

// Colours as GTK gives them: three 16-bit channels.
std::string ColourOf(Fl_Color Colour) {
  uchar R = 0, G = 0, B = 0;
  Fl::get_color(Colour, R, G, B);
  return std::to_string(R * 257) + "," + std::to_string(G * 257) + "," + std::to_string(B * 257);
}

// The style the box draws in, named as ATK names it.
AtkAttributeSet* DefaultAttributes(AtkText* Text) {
  const TTextView V = ViewOf(Text);
  const Fl_Widget* Widget = V.Node != nullptr ? WidgetOf(*V.Node) : nullptr;
  if (Widget == nullptr) return nullptr;
  const TTextStyle Style = V.Box->Style();
  int Face = 0;
  const char* Family = Fl::get_font_name(static_cast<Fl_Font>(Style.Font), &Face);
  std::string Name = Family != nullptr ? Family : "";
  for (const char* Suffix : {" Bold Italic", " Italic", " Bold"})
    if (Name.size() > std::strlen(Suffix) && Name.ends_with(Suffix)) Name.resize(Name.size() - std::strlen(Suffix));
  auto Value = [](AtkTextAttribute A, int I) { return std::string(atk_text_attribute_get_value(A, I)); };
  AtkAttributeSet* Set = nullptr;
  Set = AddAttribute(Set, ATK_TEXT_ATTR_DIRECTION, Value(ATK_TEXT_ATTR_DIRECTION, 1));  // ltr
  Set = AddAttribute(Set, ATK_TEXT_ATTR_JUSTIFICATION, Value(ATK_TEXT_ATTR_JUSTIFICATION, 0));  // left
  Set = AddAttribute(Set, ATK_TEXT_ATTR_EDITABLE, V.Box->Editable() ? "true" : "false");
  Set = AddAttribute(Set, ATK_TEXT_ATTR_INVISIBLE, "false");
  Set = AddAttribute(Set, ATK_TEXT_ATTR_UNDERLINE, Value(ATK_TEXT_ATTR_UNDERLINE, 0));  // none
  Set = AddAttribute(Set, ATK_TEXT_ATTR_STRIKETHROUGH, "false");
  Set = AddAttribute(Set, ATK_TEXT_ATTR_STYLE, Value(ATK_TEXT_ATTR_STYLE, (Face & FL_ITALIC) != 0 ? 2 : 0));
  Set = AddAttribute(Set, ATK_TEXT_ATTR_WEIGHT, (Face & FL_BOLD) != 0 ? "700" : "400");
  Set = AddAttribute(Set, ATK_TEXT_ATTR_FAMILY_NAME, Name);
  Set = AddAttribute(Set, ATK_TEXT_ATTR_BG_COLOR, ColourOf(Widget->color()));
  Set = AddAttribute(Set, ATK_TEXT_ATTR_FG_COLOR, ColourOf(static_cast<Fl_Color>(Style.Ink)));
  return Set;
}

gint CaretOffset(AtkText* Text) {
  const TTextView V = ViewOf(Text);
  return V.Node != nullptr ? V.Char(V.Box->Caret()) : 0;
}

gboolean SetCaret(AtkText* Text, gint Offset) {
  const TTextView V = ViewOf(Text);
  if (V.Node == nullptr) return FALSE;
  const uint64_t B = V.Byte(Offset);
  V.Box->Select(B, B);
  return TRUE;
}

gint NSelections(AtkText* Text) {
  const TTextView V = ViewOf(Text);
  return V.Node != nullptr && V.Box->Caret() != V.Box->Anchor() ? 1 : 0;
}

gchar* Selection(AtkText* Text, gint I, gint* Start, gint* End) {
  const TTextView V = ViewOf(Text);
  *Start = *End = 0;
  if (V.Node == nullptr || I != 0) return nullptr;
  const uint64_t From = std::min(V.Box->Caret(), V.Box->Anchor());
  const uint64_t To = std::max(V.Box->Caret(), V.Box->Anchor());
  if (From == To) return nullptr;
  *Start = V.Char(From), *End = V.Char(To);
  return V.Copy(From, To);
}

gboolean SetSelection(AtkText* Text, gint I, gint Start, gint End) {
  const TTextView V = ViewOf(Text);
  if (V.Node == nullptr || I != 0) return FALSE;
  V.Box->Select(V.Byte(Start), V.Byte(End));
  return TRUE;
}
gboolean AddSelection(AtkText* Text, gint Start, gint End) { return SetSelection(Text, 0, Start, End); }
gboolean RemoveSelection(AtkText* Text, gint I) {
  const TTextView V = ViewOf(Text);
  if (V.Node == nullptr || I != 0) return FALSE;
  V.Box->Select(V.Box->Caret(), V.Box->Caret());
  return TRUE;
}

// Where a character is drawn: within the box's extents, at the place the box
// draws it; the box's whole extents for one not on screen.
void CharacterExtents(AtkText* Text, gint Offset, gint* X, gint* Y, gint* W, gint* H, AtkCoordType Coords) {
  Extents(ATK_COMPONENT(Text), X, Y, W, H, Coords);
  const TTextView V = ViewOf(Text);
  if (V.Node == nullptr) return;
  int Left = 0, Width = 0;
  if (!V.Box->CharacterBox(V.Byte(Offset), Left, Width)) return;
  *X += Left;
  *W = Width;
}

// The character a point is on, -1 for a point outside the box.
gint OffsetAtPoint(AtkText* Text, gint X, gint Y, AtkCoordType Coords) {
  const TTextView V = ViewOf(Text);
  if (V.Node == nullptr) return -1;
  gint BoxX = 0, BoxY = 0, BoxW = 0, BoxH = 0;
  Extents(ATK_COMPONENT(Text), &BoxX, &BoxY, &BoxW, &BoxH, Coords);
  if (X < BoxX || X >= BoxX + BoxW || Y < BoxY || Y >= BoxY + BoxH) return -1;
  // The box gives the boundary nearest the point, where a click puts the
  // caret; the point's character is the one whose extents hold it, the one
  // before that boundary when the point lies left of it (or past the end).
  const int In = X - BoxX;
  const uint64_t Byte = V.Box->ByteAtX(In);
  gint Char = V.Char(Byte);
  int Left = 0, Width = 0;
  if (Char > 0 && (Byte >= V.Size() || !V.Box->CharacterBox(Byte, Left, Width) || Left > In)) --Char;
  return Char;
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
  I->get_run_attributes = RunAttributes;
  I->get_default_attributes = DefaultAttributes;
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
  I->get_offset_at_point = OffsetAtPoint;
}

namespace {

// ---- AtkEditableText: each change as typing would make it ----

void ReplaceKnown(TEdit& Edit, uint64_t From, uint64_t To, std::string_view Text) {
  Known = {&Edit, From, To - From, Text.size()};
  Host->ReplaceText(Edit, From, To, Text);
  Known = {};
}

TEdit* EditOf(gpointer Object) {
  TNode* N = NodeOf(Object);
  TTextBox* Box = N != nullptr ? BoxOf(*N) : nullptr;
  return Box != nullptr && Box->Editable() && !Blocked(*N) ? static_cast<TEdit*>(N->Control) : nullptr;
}

void SetContents(AtkEditableText* Text, const gchar* String) {
  if (TEdit* Edit = EditOf(Text)) ReplaceKnown(*Edit, 0, ViewOf(Text).Size(), String != nullptr ? String : "");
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
  const uint64_t At = V.Byte(*Position);
  ReplaceKnown(*Edit, At, At, New);
  const TTextView After = ViewOf(Text);
  if (After.Node != nullptr) *Position = After.Char(At + New.size());
}

void DeleteText(AtkEditableText* Text, gint Start, gint End) {
  TEdit* Edit = EditOf(Text);
  if (Edit == nullptr) return;
  const TTextView V = ViewOf(Text);
  const uint64_t From = V.Byte(Start), To = End < 0 ? V.Size() : V.Byte(End);
  if (To > From) ReplaceKnown(*Edit, From, To, "");
}

void CopyText(AtkEditableText* Text, gint Start, gint End) {
  const TTextView V = ViewOf(Text);
  if (V.Node == nullptr) return;
  const uint64_t From = V.Byte(Start), To = End < 0 ? V.Size() : V.Byte(End);
  if (To > From) V.Box->Copy(From, To);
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
  const uint64_t At = V.Byte(Position);
  V.Box->Select(At, At);
  if (Fl_Widget* Widget = WidgetOf(*V.Node)) Fl::paste(*Widget, 1);  // arrives as the box's own paste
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
