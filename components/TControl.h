#pragma once

#include <cstdint>
#include <string>

#include "TComponent.h"
#include "TScale.h"
#include "TWidgetSet.h"

class TWinControl;

// A component with a place on the screen and a native widget, which is made
// when it is first needed (the form is shown) and kept in step with the
// properties from then on. Left, Top, Width and Height are the definition's
// pixels; the widget set gets them scaled by the form's Scale(). The native
// widget reports to the control through TWidgetEvents.
class TControl : public TComponent, public TWidgetEvents {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  DECLARE_CLASS_INFO()

  TWinControl* Parent() const { return FParent; }
  void SetParent(TWinControl* Value);

  int32_t Left() const { return FLeft; }
  int32_t Top() const { return FTop; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  void SetLeft(int32_t Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int32_t Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int32_t Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int32_t Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
  // The largest position or size a stored definition may give: X11 keeps
  // them in 16 bits, and so do Win32's WM_MOVE and WM_SIZE.
  static constexpr int32_t MaxCoordinate = 32767;
  // The scale of the form the control is on (none: the design's own).
  virtual TScale Scale() const;
  // Gives the widget the bounds at the current scale and fits it to its
  // text again, as after a change of scale or font.
  virtual void ScaleChanged();
  // The bounds in the widget set's pixels, at the scale of the control's form.
  TRect DeviceBounds() const;

  // Caption and Text are one value under two names, as the control kinds
  // call it; for an edit it is what the user has typed.
  std::string Caption() const { return Text(); }
  void SetCaption(const std::string& Value) { SetText(Value); }
  std::string Text() const;
  void SetText(const std::string& Value);

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);

  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }
  // Runs OnClick. An exception from the handler goes to the application's
  // handling, never further: the caller is the toolkit's event dispatch.
  void Click() noexcept;

  void Clicked() noexcept override { Click(); }
  void CloseRequested() noexcept override {}
  void DisplayChanged() noexcept override {}
  void FrameChanged() noexcept override {}
  void PlacementRefused() noexcept override {}
  // To the application's handling, with the control as the sender.
  void EventFailed() noexcept override;

  TWidgetHandle* Handle() const { return FHandle; }
  bool HandleAllocated() const { return FHandle != nullptr; }
  void HandleNeeded();
  virtual void DestroyHandle();

 protected:
  virtual void CreateHandle();
  // The native widget of the control's kind, from the widget set's factory
  // for it.
  virtual TWidgetHandle* CreateWidget(const TWidgetParams& Params) = 0;
  // Gives the native widget the bounds, scaled.
  virtual void UpdateBounds();
  // True while the form lays out its controls anew: their widgets then move
  // all together when it is done, not one by one.
  virtual bool LayoutDeferred() const;
  // Fits the control to its text where AutoSize asks for it.
  void AdjustSize();

 private:
  TWinControl* FParent = nullptr;
  int32_t FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  std::string FText;
  bool FAutoSize = false;
  TNotifyEvent FOnClick;
  TWidgetHandle* FHandle = nullptr;
};
