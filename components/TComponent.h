#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "TObject.h"

// A named object in an ownership tree: an owner frees the components it owns,
// the last created first, when it is freed itself.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  static const TClassInfo ClassInfo;
  const TClassInfo& GetClassInfo() const override;

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }

  size_t ComponentCount() const { return FComponents.size(); }
  TComponent* Components(size_t Index) const { return FComponents.at(Index); }
  TComponent* FindComponent(std::string_view Name) const;

 protected:
  // Frees the owned components now. A class whose owned components use its
  // own state while they go calls this first thing in its destructor.
  void DestroyComponents();

 private:
  TComponent* FOwner;
  std::string FName;
  std::vector<TComponent*> FComponents;
};
