// TLabel: a STATIC on the form's background, one line, "&" marking a mnemonic.
#include "platform/forms/win32/Win32.h"

TLabel::TLabel(TComponent* Owner) : TControl(Owner) {
  Handle_ = forms::MakeChild(L"STATIC", SS_LEFTNOWORDWRAP, 0, this);
  ParentColor_ = true;
  ApplyFont();
}
