// The application: the program's title, its icon, its window class, its event
// loop and its default error report.
#include <FL/Fl.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/forms/fltk/Accessibility.h"
#include "platform/forms/fltk/Internal.h"
#include "platform/forms/Translate.h"
#include "platform/forms/x11/X11.h"
#include "platform/rtl/MemoryManager.h"
#include "platform/rtl/System.h"

namespace {

void InstallIcon() {
  Fl_Pixmap Pixmap(FindPicture("MAINICON"));
  if (Pixmap.w() <= 0 || Pixmap.h() <= 0) return;
  static Fl_RGB_Image Full(&Pixmap, FL_BACKGROUND_COLOR);
  // Window managers pick the size they draw; give them the common ones.
  static std::vector<std::unique_ptr<Fl_Image>> Copies;
  static std::vector<const Fl_RGB_Image*> Icons;
  for (int Size : {16, 32, 48}) {
    Copies.emplace_back(Full.copy(Size, Size));
    Icons.push_back(static_cast<const Fl_RGB_Image*>(Copies.back().get()));
  }
  Icons.push_back(&Full);
  Fl_Window::default_icons(Icons.data(), static_cast<int>(Icons.size()));
}

// The toolkit's options as the platform's controls behave, fixed here: no file
// can change them, and none is read or written for them.
void SetToolkitOptions() {
  forms::KeepOptionsFromPreferenceFiles();
  Fl::option(Fl::OPTION_ARROW_FOCUS, false);   // arrows stop at the ends of a text
  Fl::option(Fl::OPTION_VISIBLE_FOCUS, true);  // the focused control shows it; Tab moves it
  Fl::option(Fl::OPTION_DND_TEXT, true);       // FLTK's default: selected text can be dragged
  Fl::option(Fl::OPTION_SHOW_TOOLTIPS, true);  // FLTK's default (no control has a hint)
  Fl::option(Fl::OPTION_FNFC_USES_GTK, false); // no file dialog, and no GTK loaded for one
}

TApplication TheApplication;

}  // namespace

TApplication* Application = &TheApplication;

TApplication::TApplication() : TComponent(nullptr) {}
TApplication::~TApplication() = default;

void TApplication::SetWindowClass(std::string Value) {
  WindowClass_ = std::move(Value);
  Fl_Window::default_xclass(WindowClass_.empty() ? nullptr : WindowClass_.c_str());
}

void TApplication::Initialize() {
  SetToolkitOptions();
  KeepFreedStorage();
  // The regional settings are read once, at start-up, as the platform does.
  DecimalSeparator();
  const std::string Path = System::ExecutablePath();
  if (Title_.empty() && !Path.empty()) Title_ = TitleFromExecutable(Path);
  forms::StartTranslations(forms::CatalogDirFor(Path));
  try {
    InstallIcon();
  } catch (const Exception&) {
    // A program without its icon still works.
  }
}

void TApplication::Run() {
  if (MainForm_ == nullptr) return;
  MainForm_->Show();
  Accessibility::Start();
  while (MainForm_->Visible()) Fl::wait(1e20);
  Accessibility::Stop();
  // What the user copied stays on the clipboard after the program.
  forms::HandClipboardToManager();
}

void TApplication::ProcessMessages() { Fl::check(); }
