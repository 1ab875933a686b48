#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "TClassInfo.h"
#include "TObject.h"

// A named object in an ownership tree: an owner frees the components it owns,
// the last created first, when it is freed itself.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  DECLARE_CLASS_INFO()
  // Whether a stored definition may place controls inside one; a class
  // inherits its base's answer unless it gives its own (TForm does).
  static constexpr bool AcceptsControls = false;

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
