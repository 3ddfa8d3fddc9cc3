// The names screen readers read for the edit boxes, which show their value, not
// a name: the label or radio item that begins to a box's left on its row (the
// one sharing most of its height), else the program's title, as on Linux. Given
// through the system's dynamic annotation, and by each box's own answer to
// WM_GETOBJECT: the system's object for the box with that name, for clients
// whose proxies do not read annotations (wine's). The rest of what a screen
// reader needs comes from the system's own controls.
#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "platform/forms/win32/ComObject.h"
#include "platform/forms/win32/Win32.h"
// The service's identifiers are defined here, where they are used.
#include <initguid.h>
#include <oleacc.h>

namespace {

// Each named box's name, until its window goes: the application's forms, and
// so their windows, go at the program's exit, after this file's statics would.
std::map<HWND, std::wstring>& Names() {
  static auto* ByWindow = new std::map<HWND, std::wstring>;
  return *ByWindow;
}

// The system's object for a box, but with the box's name; for a list box,
// which the system knows nothing of, also an edit box's role and value.
class TNamedAccessible final : public forms::TComObject<IAccessible> {
 public:
  TNamedAccessible(IAccessible* Inner, std::wstring Name, HWND ListBox)
      : Inner_(Inner), Name_(std::move(Name)), ListBox_(ListBox) {}
  ~TNamedAccessible() { Inner_->Release(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Id, void** Out) override {
    if (Out == nullptr) return E_POINTER;
    if (IsEqualIID(Id, IID_IUnknown) || IsEqualIID(Id, IID_IDispatch) || IsEqualIID(Id, IID_IAccessible)) {
      *Out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *Out = nullptr;
    return E_NOINTERFACE;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* N) override { return Inner_->GetTypeInfoCount(N); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT I, LCID L, ITypeInfo** T) override { return Inner_->GetTypeInfo(I, L, T); }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID R, LPOLESTR* N, UINT C, LCID L, DISPID* D) override {
    return Inner_->GetIDsOfNames(R, N, C, L, D);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID D, REFIID R, LCID L, WORD F, DISPPARAMS* P, VARIANT* V, EXCEPINFO* E,
                                   UINT* A) override {
    return Inner_->Invoke(D, R, L, F, P, V, E, A);
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT Child, BSTR* Name) override {
    if (Name == nullptr) return E_POINTER;
    if (Child.vt != VT_I4 || Child.lVal != CHILDID_SELF) return Inner_->get_accName(Child, Name);
    *Name = SysAllocStringLen(Name_.data(), static_cast<UINT>(Name_.size()));
    return *Name != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** P) override { return Inner_->get_accParent(P); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* N) override { return Inner_->get_accChildCount(N); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT C, IDispatch** D) override { return Inner_->get_accChild(C, D); }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT C, BSTR* V) override {
    if (ListBox_ == nullptr || C.vt != VT_I4 || C.lVal != CHILDID_SELF) return Inner_->get_accValue(C, V);
    if (V == nullptr) return E_POINTER;
    // The first units of the text, read as far as they go (WM_GETTEXT leaves
    // out a pair that does not fit).
    *V = SysAllocStringLen(nullptr, static_cast<UINT>(forms::ValueUnits));
    if (*V == nullptr) return E_OUTOFMEMORY;
    const auto Got = static_cast<UINT>(SendMessageW(ListBox_, WM_GETTEXT, forms::ValueUnits + 1, reinterpret_cast<LPARAM>(*V)));
    const BOOL Cut = SysReAllocStringLen(V, *V, Got);
    (void)Cut;  // a shorter string always fits where it was
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT C, BSTR* D) override { return Inner_->get_accDescription(C, D); }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT C, VARIANT* R) override {
    if (ListBox_ == nullptr || C.vt != VT_I4 || C.lVal != CHILDID_SELF) return Inner_->get_accRole(C, R);
    if (R == nullptr) return E_POINTER;
    R->vt = VT_I4;
    R->lVal = ROLE_SYSTEM_TEXT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT C, VARIANT* S) override { return Inner_->get_accState(C, S); }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT C, BSTR* H) override { return Inner_->get_accHelp(C, H); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* F, VARIANT C, LONG* T) override {
    return Inner_->get_accHelpTopic(F, C, T);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT C, BSTR* K) override {
    return Inner_->get_accKeyboardShortcut(C, K);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* F) override { return Inner_->get_accFocus(F); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* S) override { return Inner_->get_accSelection(S); }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT C, BSTR* A) override {
    return Inner_->get_accDefaultAction(C, A);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG F, VARIANT C) override { return Inner_->accSelect(F, C); }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* X, LONG* Y, LONG* W, LONG* H, VARIANT C) override {
    return Inner_->accLocation(X, Y, W, H, C);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG D, VARIANT S, VARIANT* E) override { return Inner_->accNavigate(D, S, E); }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG X, LONG Y, VARIANT* C) override { return Inner_->accHitTest(X, Y, C); }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT C) override { return Inner_->accDoDefaultAction(C); }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT C, BSTR N) override { return Inner_->put_accName(C, N); }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT C, BSTR V) override { return Inner_->put_accValue(C, V); }

 private:
  IAccessible* Inner_;
  std::wstring Name_;
  HWND ListBox_;  // null for a system's box
};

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
    // Its own visibility: the form itself may not be shown yet.
    const bool Shown = (GetWindowLongW(C.Window, GWL_STYLE) & WS_VISIBLE) != 0;
    if (!Shown || !GetWindowRect(C.Window, &L) || L.left >= E.left) continue;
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
    Services = nullptr;  // no annotation service: the boxes' own answers remain
  const std::vector<TCandidate> Found = Candidates(Form);
  for (TControl* C : Form.Controls())
    if (auto* Edit = dynamic_cast<TEdit*>(C)) {
      const std::wstring Name = Wide(NameOf(*Edit, Found));
      Names()[HwndOf(*Edit)] = Name;
      if (Services != nullptr)
        Services->SetHwndPropStr(HwndOf(*Edit), static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                               Name.c_str());
    }
  if (Services != nullptr) Services->Release();
}

LRESULT forms::AccessibleObject(HWND Window, WPARAM W, LPARAM L) noexcept {
  if (static_cast<LONG>(L) != OBJID_CLIENT) return 0;
  try {
    const auto Found = Names().find(Window);
    if (Found == Names().end()) return 0;
    IAccessible* Inner = nullptr;
    if (FAILED(CreateStdAccessibleObject(Window, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&Inner))))
      return 0;
    auto* Named = new TNamedAccessible(Inner, Found->second, ListBoxText(Window) != nullptr ? Window : nullptr);
    const LRESULT Result = LresultFromObject(IID_IAccessible, W, Named);
    Named->Release();
    return Result > 0 ? Result : 0;
  } catch (...) {
    return 0;  // the system's own object then
  }
}

void forms::ForgetAccessibleName(HWND Window) noexcept { Names().erase(Window); }

std::wstring forms::EditBoxName(HWND Window) {
  const auto Found = Names().find(Window);
  return Found != Names().end() ? Found->second : std::wstring();
}

void forms::MoveAccessibleName(HWND From, HWND To) noexcept {
  try {
    const auto Found = Names().find(From);
    if (Found == Names().end()) return;
    std::wstring Name = std::move(Found->second);
    Names().erase(Found);
    IAccPropServices* Services = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                   reinterpret_cast<void**>(&Services)))) {
      Services->SetHwndPropStr(To, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME, Name.c_str());
      Services->Release();
    }
    Names()[To] = std::move(Name);
  } catch (...) {
    // No name then: the box is still read, as the program's.
  }
}
