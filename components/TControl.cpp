#include "TControl.h"

#include "TApplication.h"
#include "TClassInfo.h"
#include "TWinControl.h"

namespace {
constexpr TPropertyInfo Properties[] = {
    Property<&TControl::SetLeft>("Left", -TControl::MaxCoordinate - 1, TControl::MaxCoordinate),
    Property<&TControl::SetTop>("Top", -TControl::MaxCoordinate - 1, TControl::MaxCoordinate),
    Property<&TControl::SetWidth>("Width", 0, TControl::MaxCoordinate),
    Property<&TControl::SetHeight>("Height", 0, TControl::MaxCoordinate),
};
}  // namespace

DEFINE_CLASS_INFO(TControl, TComponent, Properties);

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
  TControl::DestroyHandle();
  // Not SetParent(nullptr), whose DestroyHandle() would be a virtual call
  // made while the object is no longer of its derived class.
  if (FParent != nullptr) FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* Value) {
  if (Value == FParent) return;
  DestroyHandle();
  if (FParent != nullptr) FParent->RemoveControl(this);
  FParent = Value;
  if (FParent != nullptr) {
    FParent->InsertControl(this);
    if (FParent->HandleAllocated()) {
      HandleNeeded();
      FParent->TabOrderChanged();
    }
  }
}

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  if (FHandle != nullptr && !LayoutDeferred()) UpdateBounds();
}

TScale TControl::Scale() const { return FParent != nullptr ? FParent->Scale() : TScale(); }

bool TControl::LayoutDeferred() const { return FParent != nullptr && FParent->LayoutDeferred(); }

TRect TControl::DeviceBounds() const {
  const TScale S = Scale();
  return {S.Apply(FLeft), S.Apply(FTop), S.ApplySpan(FLeft, FWidth), S.ApplySpan(FTop, FHeight)};
}

void TControl::UpdateBounds() {
  const TRect B = DeviceBounds();
  WidgetSet().SetBounds(FHandle, B.Left, B.Top, B.Width, B.Height);
  if (FParent != nullptr) FParent->ControlBoundsChanged();
}

void TControl::ScaleChanged() {
  if (FHandle == nullptr) return;
  if (!LayoutDeferred()) UpdateBounds();
  AdjustSize();
}

std::string TControl::Text() const {
  return FHandle != nullptr ? WidgetSet().GetText(FHandle) : FText;
}

void TControl::SetText(const std::string& Value) {
  FText = Value;
  if (FHandle != nullptr) WidgetSet().SetText(FHandle, FText);
  AdjustSize();
}

void TControl::SetAutoSize(bool Value) {
  FAutoSize = Value;
  AdjustSize();
}

void TControl::Click() noexcept {
  try {
    if (FOnClick) FOnClick(this);
  } catch (...) {
    Application->HandleException(this);
  }
}

void TControl::HandleNeeded() {
  if (FHandle != nullptr) return;
  // A control's widget lives inside its parent's; making the parent's makes
  // the children's too.
  if (FParent != nullptr && !FParent->HandleAllocated()) {
    FParent->HandleNeeded();
  } else {
    CreateHandle();
  }
}

void TControl::EventFailed() noexcept {
  if (Application != nullptr) Application->HandleException(this);
}

void TControl::CreateHandle() {
  const TWidgetParams Params{FParent != nullptr ? FParent->Handle() : nullptr, Name(), FText,
                             DeviceBounds()};
  FHandle = CreateWidget(Params);
  // A control is made where it belongs. A top-level window is placed once it
  // exists: only then are its frame and its screen known.
  if (FParent == nullptr) {
    UpdateBounds();
  } else {
    FParent->ControlBoundsChanged();
  }
  AdjustSize();
}

void TControl::DestroyHandle() {
  if (FHandle == nullptr) return;
  // Keep what the user typed: the text outlives the widget.
  FText = WidgetSet().GetText(FHandle);
  WidgetSet().DestroyHandle(FHandle);
  FHandle = nullptr;
}

void TControl::AdjustSize() {
  if (!FAutoSize || FHandle == nullptr) return;
  // The extent is in device pixels; the width kept is the least whose
  // scaled span holds it, so that the text is never cut.
  const TSize Size = WidgetSet().TextExtent(FHandle, FText);
  const TScale S = Scale();
  SetBounds(FLeft, FTop, S.DesignSpan(FLeft, Size.Width), S.DesignSpan(FTop, Size.Height));
}
