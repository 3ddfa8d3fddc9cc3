// The program's side of the accessibility layer: whether a bus may be there,
// loading the layer's module once the first window is drawn, and the form
// library as the module reads and drives it.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "platform/forms/fltk/Accessibility.h"
#include "platform/forms/Forms.h"
#include "platform/forms/fltk/Diagnostics.h"
#include "platform/forms/fltk/EditGuard.h"
#include "platform/forms/x11/X11.h"
#include "platform/forms/x11/X11Clipboard.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"

namespace Accessibility {

TListener* Active = nullptr;

namespace {

class TFormsHost final : public THost {
 public:
  const std::string& Title() override { return Application->Title(); }
  TForm* MainForm() override { return Application->MainForm(); }
  TKind Kind(const TControl& C) override {
    if (dynamic_cast<const TEdit*>(&C) != nullptr) return TKind::Edit;
    if (dynamic_cast<const TButton*>(&C) != nullptr) return TKind::Button;
    if (dynamic_cast<const TRadioGroup*>(&C) != nullptr) return TKind::RadioGroup;
    if (dynamic_cast<const TLabel*>(&C) != nullptr) return TKind::Label;
    return TKind::Other;
  }
  void Click(TButton& Button) override { Button.Click(); }
  void SetItemIndex(TRadioGroup& Group, int Item) override { Group.SetItemIndex(Item); }
  // Called from the bus's C callbacks: no exception may leave it.
  void ReplaceText(TEdit& Edit, uint64_t From, uint64_t To, std::string_view Text) override {
    try {
      ReplaceEditText(Edit, From, To, Text);
    } catch (const std::bad_alloc&) {
      forms::ShowOutOfMemory();
    } catch (const EOutOfMemory&) {
      forms::ShowOutOfMemory();
    }
  }
  TTextBox* ListBoxText(TEdit& Edit) override { return Accessibility::ListBoxText(Edit); }
  void CopyText(std::string_view Text) override {
    try {
      forms::CopyText({Text}, 1);
    } catch (const std::bad_alloc&) {
      forms::ShowOutOfMemory();
    }
  }
  void Say(std::string_view Line) override { forms::Diagnose(Line); }
};

TFormsHost Host;

bool Set(const char* Name) {
  const char* V = std::getenv(Name);
  return V != nullptr && *V != '\0';
}

// Only the cheap signs, so that a desktop without accessibility pays nothing:
// an address given, the property the bus launcher puts on the X screen, or a
// session bus that may know one. Asking the session bus itself waits until the
// window is drawn.
bool BusMayBeThere() {
  const char* Off = std::getenv("NO_AT_BRIDGE");
  if (Off != nullptr && std::string(Off) == "1") return false;
  if (Set("AT_SPI_BUS_ADDRESS") || Set("DBUS_SESSION_BUS_ADDRESS")) return true;
  return forms::AccessibilityBusNamed();
}

// The module beside the executable in the build tree, or in the library
// folder of the installation.
void* OpenModule() {
  const std::string Exe = System::ExecutablePath();
  if (Exe.empty()) return nullptr;
  const std::string Dir = Exe.substr(0, Exe.find_last_of('/') + 1);
  for (const char* Relative : {NIZ_A11Y_MODULE_FROM_BINDIR, NIZ_A11Y_MODULE_NAME}) {
    const std::string Path = Dir + Relative;
    if (access(Path.c_str(), R_OK) != 0) continue;
    if (void* Module = System::LoadModule(Path)) return Module;
  }
  return nullptr;
}

// Loading the module and the libraries it needs takes some milliseconds, and
// reaching the bus as long as the bus takes to answer (for ever, for one that
// accepts and says nothing): a thread loads the module and reaches the bus,
// and tells the loop through a pipe; the loop starts the layer. A bus that has
// not answered within BusPatience leaves the program without the layer, and
// the thread to itself. The module stays loaded for good (GLib's types cannot
// be unloaded).
constexpr double BusPatience = 5.0;
std::thread Loader;
int LoadPipe[2] = {-1, -1};
void* LoadedModule = nullptr;  // the loader's results, read after its byte
bool BusAnswered = false;

void GiveUp(void*);

// Ends the loading: the thread joined once it has told its results, or else
// left to itself (it may wait on the bus for ever), its pipe open for its byte.
void FinishLoading() {
  if (LoadPipe[0] < 0) return;
  Fl::remove_timeout(GiveUp);
  Fl::remove_fd(LoadPipe[0]);
  pollfd Told{LoadPipe[0], POLLIN, 0};
  if (poll(&Told, 1, 0) == 1) {
    Loader.join();
    close(LoadPipe[0]);
    close(LoadPipe[1]);
  } else {
    Loader.detach();
  }
  LoadPipe[0] = LoadPipe[1] = -1;
}

// Every key goes to the layer before any window has it, as a screen reader
// must hear it first.
bool TellKey(const forms::TKeyDetail& Detail) {
  if (Active == nullptr) return false;
  TKey Key;
  Key.Press = Detail.Press;
  Key.Code = Detail.Code, Key.State = Detail.State, Key.Symbol = Detail.Symbol, Key.Time = Detail.Time;
  Key.Name = Detail.Name;
  return Active->Key(Key);
}

void Loaded(int, void*) {
  FinishLoading();
  if (LoadedModule == nullptr || !BusAnswered) return;  // the program works without the layer
  auto StartLayer = reinterpret_cast<TStartFunction>(System::ModuleSymbol(LoadedModule, StartFunctionName));
  if (StartLayer != nullptr) Active = StartLayer(&Host);
  if (Active != nullptr) forms::TellKeysTo(TellKey);
}

void GiveUp(void*) {
  pollfd Told{LoadPipe[0], POLLIN, 0};
  if (poll(&Told, 1, 0) == 1) return Loaded(LoadPipe[0], nullptr);  // it answered just now
  FinishLoading();
  forms::Diagnose("the accessibility bus does not answer; going on without accessibility");
}

void Load() {
  if (pipe(LoadPipe) != 0) return;
  try {
    Loader = std::thread([Tell = LoadPipe[1]] {
      LoadedModule = OpenModule();
      auto Connect =
          LoadedModule != nullptr ? reinterpret_cast<TConnectFunction>(System::ModuleSymbol(LoadedModule, ConnectFunctionName)) : nullptr;
      BusAnswered = Connect != nullptr && Connect();
      const char Done = 1;
      while (write(Tell, &Done, 1) < 0 && errno == EINTR) {
      }
    });
  } catch (const std::system_error&) {
    close(LoadPipe[0]);
    close(LoadPipe[1]);
    LoadPipe[0] = LoadPipe[1] = -1;
    return;
  }
  Fl::add_fd(LoadPipe[0], FL_READ, Loaded);
  Fl::add_timeout(BusPatience, GiveUp);
}

int ChecksSeen = 0;
void Wake(void*) {}

// Runs before FLTK waits; the first time comes before the window's first
// drawing, so the layer loads only on a later one with nothing left to draw.
void WhenDrawn(void*) {
  TForm* Form = Application->MainForm();
  auto* Window = Form != nullptr ? static_cast<Fl_Window*>(Form->Handle()) : nullptr;
  if (Window == nullptr || !Window->shown()) {
    Fl::remove_check(WhenDrawn);
    return;
  }
  if (++ChecksSeen < 2 || Window->damage() != 0) {
    Fl::remove_timeout(Wake);
    Fl::add_timeout(0.05, Wake);  // the loop comes round even if nothing happens
    return;
  }
  Fl::remove_check(WhenDrawn);
  Fl::remove_timeout(Wake);
  Load();
}

}  // namespace

void Start() {
  if (Active != nullptr || !BusMayBeThere()) return;
  ChecksSeen = 0;
  Fl::add_check(WhenDrawn);
}

void Stop() {
  Fl::remove_check(WhenDrawn);
  Fl::remove_timeout(Wake);
  FinishLoading();
  if (Active == nullptr) return;
  forms::TellKeysTo(nullptr);
  Active->Stop();
  Active = nullptr;
}

}  // namespace Accessibility
