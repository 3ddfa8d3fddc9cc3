#include "window/Unit1.h"

#include <span>
#include <string>
#include <utility>

#include "numbers/Numbers.h"
#include "platform/forms/Screen.h"
#include "window/ListViews.h"

TForm1* Form1 = nullptr;

namespace {

// Work on a million elements or more lasts long enough to be seen: the pointer
// shows the busy shape from its start until its result is drawn, and its own
// shape again after, also when the work ends in an error. Shorter work leaves
// the pointer alone.
class TBusyCursor {
 public:
  explicit TBusyCursor(int64_t Elements) : Busy_(Elements >= 1000000) {
    if (Busy_) Screen->SetCursor(crHourGlass);
  }
  ~TBusyCursor() {
    if (Busy_) Screen->SetCursor(crDefault);
  }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

 private:
  bool Busy_;
};

}  // namespace

const TPublished TForm1::Published = TPublished()
    .Field("Label1", &TForm1::Label1)
    .Field("Edit1", &TForm1::Edit1)
    .Field("Button1", &TForm1::Button1)
    .Field("Edit2", &TForm1::Edit2)
    .Field("RadioGroup1", &TForm1::RadioGroup1)
    .Field("Edit3", &TForm1::Edit3)
    .Field("Edit4", &TForm1::Edit4)
    .Field("Edit5", &TForm1::Edit5)
    .Field("Edit6", &TForm1::Edit6)
    .Field("Button2", &TForm1::Button2)
    .Method("Button1Click", &TForm1::Button1Click)
    .Method("Button2Click", &TForm1::Button2Click);

void TForm1::Button1Click(TObject* /*Sender*/) {
  // The list is shown as a view of the drawn values, never made whole: one
  // space, then the list. The new array is kept only once its list is shown,
  // so that a list that cannot be had leaves the previous array and its list
  // together.
  const std::string CountText = Edit1->Text();
  int32_t Count = 0;
  const TBusyCursor Busy(TryStrToInt(CountText, Count) ? Count : 0);
  CreateDrawnElements(CountText, [this](std::span<const int32_t> /*NewElements*/,
                                        const std::shared_ptr<const TDrawnList>& Drawn) {
    Edit2->SetList(DrawnListView(" ", Drawn));
  });
}

void TForm1::Button2Click(TObject* /*Sender*/) {
  const int Item = RadioGroup1->ItemIndex();
  const TBusyCursor Busy(Item >= 0 && Item <= 3 ? ElementCount : 0);
  if (Item == 0) {
    Edit3->SetText("");
    SortDescending();
    Edit3->SetList(SortedListView(Elements));
  }
  if (Item == 1) Edit4->SetText(IntToStr(SumDivisibleBy3AtEvenIndices()));
  if (Item == 2) Edit5->SetText(IntToStr(MaxAtEvenIndices()));
  if (Item == 3) Edit6->SetText(MeanText(MeanValue()));
}
