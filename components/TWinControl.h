#pragma once

#include <vector>

#include "TControl.h"

// A control that can hold other controls and take the keyboard focus.
class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  DECLARE_CLASS_INFO()

  size_t ControlCount() const { return FControls.size(); }
  TControl* Controls(size_t Index) const { return FControls.at(Index); }

  // Position in the parent's focus order; lower goes first, -1 for none set
  // (after those that have one, in the order of creation).
  int32_t TabOrder() const { return FTabOrder; }
  void SetTabOrder(int32_t Value);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);

  // The children that take the focus, in the order Tab moves through them.
  std::vector<TWinControl*> TabList() const;

  void DestroyHandle() override;
  void ScaleChanged() override;

 protected:
  void CreateHandle() override;
  // A child's native bounds have changed.
  virtual void ControlBoundsChanged() {}

 private:
  friend class TControl;
  void InsertControl(TControl* Control);
  void RemoveControl(TControl* Control);
  void TabOrderChanged();
  // Gives the widget set the children's focus order as handles.
  void UpdateTabOrder();

  std::vector<TControl*> FControls;
  int32_t FTabOrder = -1;
  bool FTabStop = false;
};
