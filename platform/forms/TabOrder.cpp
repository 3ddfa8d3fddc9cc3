// The form's tab order: the focus moves to the next control, in the order of
// their TabOrder, that takes it.
#include <algorithm>
#include <vector>

#include "platform/forms/Forms.h"

void TForm::SelectNext(bool Forward) {
  std::vector<TControl*> Order;
  for (TControl* C : Controls_)
    if (C->TabOrder() >= 0) Order.push_back(C);
  std::stable_sort(Order.begin(), Order.end(),
                   [](const TControl* A, const TControl* B) { return A->TabOrder() < B->TabOrder(); });
  if (Order.empty()) return;
  const auto N = static_cast<long>(Order.size());
  const auto Found = std::find(Order.begin(), Order.end(), ActiveControl());
  long At = Found == Order.end() ? (Forward ? -1 : N) : Found - Order.begin();
  for (long Step = 0; Step < N; ++Step) {
    At = ((Forward ? At + 1 : At - 1) % N + N) % N;
    if (Order[static_cast<size_t>(At)]->TakeFocus()) return;
  }
}
