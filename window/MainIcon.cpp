// The program's icon: the XPM picture compiled in as the C array it is.
#include "platform/forms/Forms.h"

namespace {

#include "window/MainIcon.xpm"

const TPictureRegistration MainIconRegistration("MAINICON", MainIcon);

}  // namespace
