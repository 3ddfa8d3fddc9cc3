// Drives forms in the test's own X display as a person would: pointer moves,
// clicks and keystrokes go through the X server (XTest) and come back to the
// program as real events; the screen is read back from the server.
#pragma once

#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/Forms.h"

// The toolkit widget behind a control or a form.
Fl_Widget* WidgetOf(const TControl* Control);
Fl_Window* WindowOf(const TForm* Form);

// Handles events until Done() holds or Seconds pass; true when it held.
bool PumpUntil(const std::function<bool()>& Done, double Seconds = 10);
// Lets the server deliver what was sent so far and handles it all.
void Settle();

// Shows the form, waits until it is on screen and drawn, and gives it the
// keyboard focus the way a window manager gives it to a new window.
void ShowForm(TForm& Form);
// Waits until a shown window is mapped on the screen; false when it is not.
bool WaitOnScreen(Fl_Window* Window);
// Gives the keyboard focus to a shown window (as a window manager would).
void FocusWindow(Fl_Window* Window);

// A click at a point of a window (window coordinates), or at the centre of a
// widget: Button 1 left, 2 middle, 3 right; Count clicks in quick succession.
void ClickAt(Fl_Window* Window, int X, int Y, int Button = 1, int Count = 1);
void Click(Fl_Widget* Widget, int Button = 1);
// A press of Button at a point of a window, held (after Clicks quick clicks
// there, for a drag that follows a double click); moves with it held; its release.
void PressAt(Fl_Window* Window, int X, int Y, int Button = 1, int Clicks = 0);
void MoveHeldTo(Fl_Window* Window, int X, int Y);
void ReleaseButton(int Button = 1);
// A press at From, a drag to To and the release there, each move its own
// event (a drag of the selected text runs the toolkit's loop meanwhile).
void DragAndDrop(Fl_Window* Window, int FromX, int FromY, int ToX, int ToY);
// The pointer's position on the screen.
void PointerOnScreen(int& X, int& Y);
// Moves the pointer to the centre of a widget, as Click does before it clicks.
void MovePointerTo(Fl_Widget* Widget);

// Modifiers held while a key is pressed.
enum TModifier : unsigned { mkNone = 0, mkShift = 1, mkCtrl = 2 };
// Holds the modifiers down (a Shift+click), or lets them go.
void HoldModifiers(unsigned Modifiers, bool Down);
// Presses and releases one key, given by its X key symbol name ("Tab",
// "Return", "space", "a", "Down").
void PressKey(std::string_view KeyName, unsigned Modifiers = mkNone);
// Sends a key press and release to the server and returns without handling
// anything (for a timer, while some loop of the program runs).
void SendKey(std::string_view KeyName);
// Types printable ASCII text key by key.
void TypeText(std::string_view Text);

// The colours of a rectangle of a window as the server shows it (a
// screenshot), row by row, each 0xRRGGBB; or of one pixel.
std::vector<uint32_t> PixelsIn(Fl_Window* Window, int X, int Y, int Width, int Height);
uint32_t PixelAt(Fl_Window* Window, int X, int Y);

// The clipboard as another program reads it (xclip), while this one serves it.
std::string ReadClipboard();
// Puts Text on the clipboard from another program (xclip, which serves it
// until something else takes the clipboard or the display ends).
void ClipboardFromAnotherProgram(const std::string& Text);
// The same for the primary selection (what a middle click pastes).
void PrimaryFromAnotherProgram(const std::string& Text);
// The clipboard taken by another program that offers Data in one form, Type
// ("image/png"), and no text.
void ClipboardFromAnotherProgram(const std::string& Data, const char* Type);

// Takes the clipboard from a connection of its own and never answers a
// request, until the returned handle goes.
std::shared_ptr<void> ClipboardOwnerThatNeverAnswers();

// The width in pixels of Bytes bytes of Text drawn in a font and size.
int TextWidth(Fl_Font Font, int Size, const char* Text, int Bytes);

// The pointer's shape as the X server shows it (the serial of the cursor it
// shows, read through XFixes on a connection of the driver's own), and the
// shapes it took since the last call, in order.
unsigned long PointerShape();
// The picture the pointer shows, as a number that two equal pictures share
// (a shape set anew has a new serial, the same picture).
uint64_t PointerPicture();
std::vector<unsigned long> PointerShapeChanges();

// The widget's rectangle in its window, to compare with design values.
struct TRect {
  int Left, Top, Width, Height;
  bool operator==(const TRect&) const = default;
};
TRect RectOf(const Fl_Widget* Widget);
void PrintTo(const TRect& R, std::ostream* Os);
