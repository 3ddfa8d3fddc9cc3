// What every control is apart from its toolkit: geometry, colour, font, tab
// order and caption as stored, and their scaling to the screen's density. Each
// backend applies them to its own widgets (ApplyBounds, ApplyColor, ...).
#include "platform/forms/Backend.h"

void TControl::SetBounds(int L, int T, int W, int H) {
  Left_ = L, Top_ = T, Width_ = W, Height_ = H;
  ApplyBounds();
}
void TControl::SetColor(TColor Value) {
  Color_ = Value;
  ApplyColor();
}
void TControl::SetFont(const TFont& Value) {
  Font_ = Value;
  ApplyFont();
}
void TControl::SetTabOrder(int Value) { TabOrder_ = Value; }

std::string TControl::Caption() const { return Caption_; }
void TControl::SetDensity(int ScreenPixelsPerInch, int DesignPixelsPerInch) {
  ScreenPpi_ = ScreenPixelsPerInch > 0 ? ScreenPixelsPerInch : 96;
  DesignPpi_ = DesignPixelsPerInch > 0 ? DesignPixelsPerInch : 96;
  ApplyBounds();
  ApplyFont();
}
int TControl::Scaled(int DesignPixels) const noexcept {
  return forms::MulDivRound(DesignPixels, ScreenPpi_, DesignPpi_);
}
