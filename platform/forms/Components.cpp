// Components: ownership of the components created with an owner.
#include "platform/forms/Forms.h"

TComponent::TComponent(TComponent* Owner) : Owner_(Owner) {
  if (Owner_ != nullptr) Owner_->Owned_.emplace_back(this);
}

TComponent::~TComponent() { DestroyComponents(); }

void TComponent::DestroyComponents() noexcept {
  while (!Owned_.empty()) {
    std::unique_ptr<TComponent> Last = std::move(Owned_.back());
    Owned_.pop_back();
  }
}
