// Opening the display: the message when there is none, and the input method in
// every locale (see X11.h).
#include <FL/Fl.H>
#include <FL/x.H>

#include <langinfo.h>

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

// Xlib 1.8 takes a UTF-8 locale with a modifier (sr_RS.UTF-8@latin,
// ks_IN.UTF-8@devanagari) for one of another character set: what its input
// method composes comes out as each byte taken for a character, and the locale's
// compose table is not found. The modifier names a script or a variant of the
// language, never another character type: the name X is given without it, when
// the C library has that locale. Empty when the name can stay.
std::string CharacterTypeForX(const std::string& Locale) {
  const size_t At = Locale.find('@');
  if (At == std::string::npos || std::string_view(nl_langinfo(CODESET)) != "UTF-8") return {};
  const std::string Plain = Locale.substr(0, At);
  const bool Known = std::setlocale(LC_CTYPE, Plain.c_str()) != nullptr &&
                     std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  std::setlocale(LC_CTYPE, Locale.c_str());
  return Known ? Plain : std::string();
}

// The environment variable that sets the character type (none: null).
const char* CharacterTypeVariable() {
  for (const char* Name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* Value = std::getenv(Name);
    if (Value != nullptr && *Value != '\0') return Name;
  }
  return nullptr;
}

}  // namespace

namespace forms {

void OpenDisplay(std::string_view Program) {
  if (fl_display != nullptr) return;
  ProgramName = Program.empty() ? std::string("niz") : std::string(Program);
  // FLTK sets the character type from the environment as it opens the display,
  // and X takes its input method's locale from it.
  const char* Set = std::setlocale(LC_CTYPE, "");
  const std::string Ctype = Set != nullptr ? Set : "";
  std::optional<TEnvironmentFor> CharacterType;
  if (const char* Variable = CharacterTypeVariable(); !Ctype.empty() && Variable != nullptr) {
    if (const std::string Plain = CharacterTypeForX(Ctype); !Plain.empty()) CharacterType.emplace(Variable, Plain);
  }
  // Without an input method named, Xlib uses its own (compose tables) only in a
  // locale its tables give one, and otherwise waits for an input method server
  // that no desktop without XMODIFIERS runs: XOpenIM fails and FLTK says so.
  // Name Xlib's own then, as GTK and Qt use their own; a method the user named
  // stays theirs.
  std::optional<TEnvironmentFor> Modifiers;
  if (NamedInputMethod().empty()) Modifiers.emplace("XMODIFIERS", "@im=local");
  auto* const Fatal = Fl::fatal;
  Fl::fatal = NoDisplay;
  fl_open_display();  // sets the character type, reads XMODIFIERS, opens the input method
  Fl::fatal = Fatal;
}

}  // namespace forms
