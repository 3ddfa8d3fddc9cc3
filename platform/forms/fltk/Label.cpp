// TLabel: a caption on the form's background.
#include <FL/Fl_Box.H>

#include "platform/forms/fltk/Internal.h"

TLabel::TLabel(TComponent* Owner) : TControl(Owner) {
  auto* Box = forms::MakeWidget<Fl_Box>(0, 0, 0, 0);
  Box->box(FL_NO_BOX);
  Box->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
  Handle_ = Box;
  ParentColor_ = true;
  ApplyFont();
}
