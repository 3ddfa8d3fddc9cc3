// The names screen readers read for the edit boxes, which show their value, not
// a name: the label or radio item that begins to a box's left on its row (the
// one sharing most of its height), else the program's title, as on Linux. Given
// through the system's dynamic annotation; the rest of what a screen reader
// needs comes from the system's own controls.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "platform/forms/win32/Win32.h"
// The service's identifiers are defined here, where they are used.
#include <initguid.h>
#include <oleacc.h>

namespace {

struct TCandidate {
  HWND Window;
  std::string Name;
};

// The labels and radio items of the form, with their windows.
std::vector<TCandidate> Candidates(const TForm& Form) {
  std::vector<TCandidate> Found;
  for (TControl* C : Form.Controls()) {
    if (auto* Label = dynamic_cast<TLabel*>(C)) Found.push_back({forms::HwndOf(*Label), Label->Caption()});
    if (auto* Group = dynamic_cast<TRadioGroup*>(C))
      for (size_t I = 0; I < Group->Items().size(); ++I)
        Found.push_back({GetDlgItem(forms::HwndOf(*Group), static_cast<int>(I) + 1), Group->Items()[I]});
  }
  return Found;
}

std::string NameOf(const TEdit& Edit, const std::vector<TCandidate>& Found) {
  RECT E;
  GetWindowRect(forms::HwndOf(Edit), &E);
  const TCandidate* Best = nullptr;
  long BestOverlap = 0, BestX = LONG_MIN;
  for (const TCandidate& C : Found) {
    RECT L;
    if (!IsWindowVisible(C.Window) || !GetWindowRect(C.Window, &L) || L.left >= E.left) continue;
    const long Overlap = std::min(L.bottom, E.bottom) - std::max(L.top, E.top);
    if (Overlap > BestOverlap || (Overlap == BestOverlap && Overlap > 0 && L.left > BestX))
      Best = &C, BestOverlap = Overlap, BestX = L.left;
  }
  // A box with nothing beside it holds the array itself: it goes by the
  // program's name, as a listener knows the program.
  return Best != nullptr ? Best->Name : Application->Title();
}

}  // namespace

void forms::NameEditBoxes(const TForm& Form) {
  IAccPropServices* Services = nullptr;
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                              reinterpret_cast<void**>(&Services))))
    return;  // no annotation service: the boxes keep the system's names
  const std::vector<TCandidate> Found = Candidates(Form);
  for (TControl* C : Form.Controls())
    if (auto* Edit = dynamic_cast<TEdit*>(C)) {
      const std::wstring Name = Wide(NameOf(*Edit, Found));
      Services->SetHwndPropStr(HwndOf(*Edit), static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                               Name.c_str());
    }
  Services->Release();
}
