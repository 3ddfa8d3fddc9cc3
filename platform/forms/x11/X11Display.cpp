// Opening the display: the message when there is none, and the input method in
// every locale (see X11.h).
#include <FL/Fl.H>
#include <FL/x.H>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/forms/x11/X11.h"

namespace {

std::string ProgramName;

// Fl::fatal's stand-in while the display opens: the one failure there is the
// display itself, said once, as desktop programs say it.
[[noreturn]] void NoDisplay(const char* /*Format*/, ...) {
  const char* Name = std::getenv("DISPLAY");
  if (Name == nullptr || *Name == '\0') {
    std::fprintf(stderr, "%s: cannot open display: DISPLAY is not set\n", ProgramName.c_str());
  } else {
    std::fprintf(stderr, "%s: cannot open display \"%s\"\n", ProgramName.c_str(), Name);
  }
  std::exit(1);
}

// An environment variable set for a while and put back as it was.
class TEnvironmentFor {
 public:
  TEnvironmentFor(const char* Name, const std::string& Value) : Name_(Name) {
    if (const char* Old = std::getenv(Name)) Old_ = Old;
    setenv(Name, Value.c_str(), 1);
  }
  ~TEnvironmentFor() {
    if (Old_) setenv(Name_, Old_->c_str(), 1);
    else unsetenv(Name_);
  }
  TEnvironmentFor(const TEnvironmentFor&) = delete;
  TEnvironmentFor& operator=(const TEnvironmentFor&) = delete;

 private:
  const char* Name_;
  std::optional<std::string> Old_;
};

// The input method the user's XMODIFIERS names ("" for none).
std::string NamedInputMethod() {
  const char* Modifiers = std::getenv("XMODIFIERS");
  if (Modifiers == nullptr) return {};
  const std::string_view Text(Modifiers);
  const size_t At = Text.find("@im=");
  if (At == std::string_view::npos) return {};
  const std::string_view Rest = Text.substr(At + 4);
  return std::string(Rest.substr(0, Rest.find('@')));
}

}  // namespace

namespace forms {

void OpenDisplay(std::string_view Program) {
  if (fl_display != nullptr) return;
  ProgramName = Program.empty() ? std::string("niz") : std::string(Program);
  // FLTK sets the locale for X as it opens; the input method's choices below
  // depend on it.
  std::setlocale(LC_CTYPE, "");
  // Without an input method named, Xlib uses its own (compose tables) only in a
  // locale its tables give one, and otherwise waits for an input method server
  // that no desktop without XMODIFIERS runs: XOpenIM fails and FLTK says so.
  // Name Xlib's own then, as GTK and Qt use their own; a method the user named
  // stays theirs.
  std::optional<TEnvironmentFor> Modifiers;
  if (NamedInputMethod().empty()) Modifiers.emplace("XMODIFIERS", "@im=local");
  auto* const Fatal = Fl::fatal;
  Fl::fatal = NoDisplay;
  fl_open_display();  // reads XMODIFIERS, opens the input method
  Fl::fatal = Fatal;
}

}  // namespace forms
