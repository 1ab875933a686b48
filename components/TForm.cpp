#include "TForm.h"

#include <algorithm>
#include <limits>

#include "Exception.h"
#include "FormResources.h"
#include "TApplication.h"
#include "TClassInfo.h"
#include "TFormReader.h"
#include "TPlacement.h"

bool RequireDerivedFormResource = false;

namespace {
constexpr TPropertyInfo Properties[] = {
    Property<&TForm::SetCaption>("Caption"),
    Property<&TForm::SetClientWidth>("ClientWidth", 0, TForm::MaxCoordinate),
    Property<&TForm::SetClientHeight>("ClientHeight", 0, TForm::MaxCoordinate),
    Property<&TForm::SetOnCreate>("OnCreate"),
    Property<&TForm::SetLCLVersion>("LCLVersion"),
};
constexpr TPublishedTable NothingPublished{};

// Holds a flag up while the controls are laid out one by one.
class TLayingOut {
 public:
  explicit TLayingOut(bool& AFlag) : FFlag(AFlag) { FFlag = true; }
  ~TLayingOut() { FFlag = false; }
  TLayingOut(const TLayingOut&) = delete;
  TLayingOut& operator=(const TLayingOut&) = delete;

 private:
  bool& FFlag;
};
}  // namespace

DEFINE_CLASS_INFO(TForm, TWinControl, Properties);

const TPublishedTable& TForm::Published() const { return NothingPublished; }

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {}

TForm::~TForm() {
  if (Application != nullptr) Application->FormDestroyed(this);
}

void TForm::Build() {
  const std::string Class(ClassName());
  if (const auto Definition = FindFormResource(Class)) {
    TFormReader::Read(*this, *Definition);
  } else if (RequireDerivedFormResource) {
    throw EResNotFound("form resource " + Class + " not found");
  }
  if (FOnCreate) FOnCreate(this);
}

void TForm::Show() {
  HandleNeeded();
  FVisible = true;
  const std::vector<TWinControl*> Tabs = TabList();
  TWidgetHandle* First = !Tabs.empty() ? Tabs.front()->Handle() : nullptr;
  WidgetSet().ShowForm(Handle(), First);
}

void TForm::Close() noexcept {
  if (FVisible && HandleAllocated()) WidgetSet().HideForm(Handle());
  FVisible = false;
  if (Application != nullptr && Application->MainForm() == this) Application->Terminate();
}

void TForm::CreateHandle() {
  FScale = TScale::For(WidgetSet().DisplayMetrics(nullptr));
  {
    // One minimum size for all the controls, once they are all there.
    const TLayingOut Guard(FLayingOut);
    TWinControl::CreateHandle();
  }
  // The window may have opened on another display than the one asked about.
  const TScale Opened = TScale::For(WidgetSet().DisplayMetrics(Handle()));
  if (Opened != FScale) {
    FScale = Opened;
    ScaleChanged();
    Place(FScale.Apply(Left()), FScale.Apply(Top()));
  } else {
    UpdateMinClientSize();
  }
}

void TForm::UpdateBounds() { Place(FScale.Apply(Left()), FScale.Apply(Top())); }

void TForm::Place(int32_t ALeft, int32_t ATop) {
  const int32_t Width = FScale.ApplySpan(0, ClientWidth());
  const int32_t Height = FScale.ApplySpan(0, ClientHeight());
  const TMargins Frame = WidgetSet().FrameMargins(Handle());
  const TRect Kept = KeptOnScreen(
      {ALeft, ATop, Frame.Left + Width + Frame.Right, Frame.Top + Height + Frame.Bottom},
      WidgetSet().DisplayMetrics(Handle()).WorkArea);
  WidgetSet().SetBounds(Handle(), Kept.Left, Kept.Top, Width, Height);
  FPlacedLeft = Kept.Left;
  FPlacedTop = Kept.Top;
  FFramed = Frame.Left != 0 || Frame.Top != 0 || Frame.Right != 0 || Frame.Bottom != 0;
}

void TForm::ScaleChanged() {
  if (!HandleAllocated()) return;
  // The minimum first: the toolkit keeps a window from shrinking below it.
  UpdateMinClientSize();
  WidgetSet().SetClientSize(Handle(), FScale.ApplySpan(0, ClientWidth()),
                            FScale.ApplySpan(0, ClientHeight()));
  {
    const TLayingOut Guard(FLayingOut);
    for (size_t I = 0; I < ControlCount(); ++I) Controls(I)->ScaleChanged();
  }
  UpdateMinClientSize();
}

void TForm::DisplayChanged() noexcept {
  try {
    if (!HandleAllocated()) return;
    FScale = TScale::For(WidgetSet().DisplayMetrics(Handle()));
    // The font may have changed at the same scale: the labels measure again.
    ScaleChanged();
  } catch (...) {
    if (Application != nullptr) Application->HandleException(this);
  }
}

void TForm::FrameChanged() noexcept {
  try {
    if (!HandleAllocated() || FFramed) return;
    Place(FPlacedLeft, FPlacedTop);
  } catch (...) {
    if (Application != nullptr) Application->HandleException(this);
  }
}

void TForm::ControlBoundsChanged() {
  if (!FLayingOut) UpdateMinClientSize();
}

TSize TForm::MinClientSize() const {
  int32_t Right = 0, Bottom = 0;
  int32_t MarginX = std::numeric_limits<int32_t>::max(), MarginY = MarginX;
  for (size_t I = 0; I < ControlCount(); ++I) {
    const TControl* C = Controls(I);
    Right = std::max(Right, C->Left() + C->Width());
    Bottom = std::max(Bottom, C->Top() + C->Height());
    MarginX = std::min(MarginX, std::max(C->Left(), 0));
    MarginY = std::min(MarginY, std::max(C->Top(), 0));
  }
  if (ControlCount() == 0) return {0, 0};
  return {FScale.ApplySpan(0, Right + MarginX), FScale.ApplySpan(0, Bottom + MarginY)};
}

void TForm::UpdateMinClientSize() {
  if (!HandleAllocated()) return;
  const TSize Min = MinClientSize();
  WidgetSet().SetMinClientSize(Handle(), Min.Width, Min.Height);
}

TWidgetHandle* TForm::CreateWidget(const TWidgetParams& Params) {
  return WidgetSet().CreateForm(Params, *this);
}
