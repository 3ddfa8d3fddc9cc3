// Components: ownership of the components created with an owner.
#include <algorithm>

#include "platform/forms/Forms.h"

TComponent::TComponent(TComponent* Owner) : Owner_(Owner) {
  if (Owner_ != nullptr) Owner_->Owned_.emplace_back(this);
}

// Also runs when a derived constructor raised: the owner then lets go of the
// half-built component, which the new-expression frees.
TComponent::~TComponent() {
  DestroyComponents();
  if (Owner_ != nullptr) Owner_->Forget(this);
}

void TComponent::DestroyComponents() noexcept {
  while (!Owned_.empty()) {
    std::unique_ptr<TComponent> Last = std::move(Owned_.back());
    Owned_.pop_back();
  }
}

void TComponent::Forget(TComponent* Component) noexcept {
  // Usually the last one: a constructor that raised, or the owner freeing them in turn.
  const auto It = std::find_if(Owned_.rbegin(), Owned_.rend(), [Component](const auto& P) { return P.get() == Component; });
  if (It == Owned_.rend()) return;  // already taken out by DestroyComponents
  (void)It->release();
  Owned_.erase(std::next(It).base());
}
