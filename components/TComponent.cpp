/*
 * Maintains the ownership tree: a component joins its owner's list when constructed and leaves it
 * when destroyed, after freeing its own components.
 */
#include "TComponent.h"

#include <algorithm>

#include "TClassInfo.h"

DEFINE_CLASS_INFO(TComponent, TObject);

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
  if (FOwner != nullptr) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (FOwner != nullptr) std::erase(FOwner->FComponents, this);
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* Last = FComponents.back();
    FComponents.pop_back();
    // Already off the list, so its destructor must not search for itself there.
    Last->FOwner = nullptr;
    delete Last;
  }
}

TComponent* TComponent::FindComponent(std::string_view Name) const {
  // Searches direct components only; the earliest created wins among equal names.
  const auto Found = std::find_if(FComponents.begin(), FComponents.end(),
                                  [Name](const TComponent* C) { return C->Name() == Name; });
  return Found == FComponents.end() ? nullptr : *Found;
}
