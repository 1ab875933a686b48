#include "TForm.h"

#include <algorithm>
#include <limits>
#include <vector>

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
  FScale = ScaleFor(WidgetSet().DisplayMetrics(nullptr));
  {
    // One minimum size for all the controls, once they are all there.
    const TLayingOut Guard(FLayingOut);
    TWinControl::CreateHandle();
  }
  // The window may have opened on another display than the one asked about,
  // and only now is its frame known; a font lowered to fit the work area
  // goes to the controls once they all exist.
  if (TakeScale(WidgetSet().DisplayMetrics(Handle())) || FFontScale != 1) {
    ScaleChanged();
    Place(FScale.Apply(Left()), FScale.Apply(Top()));
  } else {
    UpdateMinClientSize();
  }
}

TScale TForm::ScaleFor(const TDisplayMetrics& Metrics) {
  const TScale Full = TScale::For(Metrics);
  const TMargins Frame = HandleAllocated() ? WidgetSet().FrameMargins(Handle()) : TMargins{};
  const TSize Extent = DesignExtent();
  const TRect& Work = Metrics.WorkArea;
  const TScale Fitted = Full.FittedTo(
      {std::max(ClientWidth(), Extent.Width), std::max(ClientHeight(), Extent.Height)},
      {Work.Width - Frame.Left - Frame.Right, Work.Height - Frame.Top - Frame.Bottom});
  FFontScale =
      Fitted == Full ? 1.0 : static_cast<double>(Fitted.PixelsPerInch()) / Full.PixelsPerInch();
  return Fitted;
}

bool TForm::TakeScale(const TDisplayMetrics& Metrics) {
  const double FontScale = FFontScale;
  const TScale New = ScaleFor(Metrics);
  const bool Changed = New != FScale || FontScale != FFontScale;
  FScale = New;
  return Changed;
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

void TForm::KeepOnScreen(const TRect& Before) {
  const TRect& Work = WidgetSet().DisplayMetrics(Handle()).WorkArea;
  // One the user has put partly off the work area, or that is on its way to
  // another monitor, stays where it is.
  if (!(KeptOnScreen(Before, Work) == Before)) return;
  const TRect Frame = WidgetSet().FrameBounds(Handle());
  const TRect Kept = KeptOnScreen(Frame, Work);
  if (Kept.Left != Frame.Left || Kept.Top != Frame.Top) Place(Kept.Left, Kept.Top);
}

void TForm::ScaleChanged() {
  if (!HandleAllocated()) return;
  WidgetSet().SetFontScale(Handle(), FFontScale);
  {
    // The labels measure their texts in the new font; no widget moves yet.
    const TLayingOut Guard(FLayingOut);
    const TLayingOut Deferred(FRelayout);
    for (size_t I = 0; I < ControlCount(); ++I) Controls(I)->ScaleChanged();
  }
  // The minimum first: the toolkit keeps a window from shrinking below it.
  UpdateMinClientSize();
  WidgetSet().SetClientSize(Handle(), FScale.ApplySpan(0, ClientWidth()),
                            FScale.ApplySpan(0, ClientHeight()));
  std::vector<TPlacedWidget> Placed;
  for (size_t I = 0; I < ControlCount(); ++I) {
    const TControl* C = Controls(I);
    if (C->HandleAllocated()) Placed.push_back({C->Handle(), C->DeviceBounds()});
  }
  WidgetSet().SetChildBounds(Handle(), Placed);
}

void TForm::DisplayChanged() noexcept {
  try {
    if (!HandleAllocated()) return;
    const TRect Before = WidgetSet().FrameBounds(Handle());
    // The font may have changed at the same scale: the labels measure again.
    TakeScale(WidgetSet().DisplayMetrics(Handle()));
    ScaleChanged();
    KeepOnScreen(Before);
  } catch (...) {
    if (Application != nullptr) Application->HandleException(this);
  }
}

void TForm::FrameChanged() noexcept {
  try {
    if (!HandleAllocated() || FFramed) return;
    // The frame takes room of the work area: the scale may have to give way.
    if (TakeScale(WidgetSet().DisplayMetrics(Handle()))) ScaleChanged();
    Place(FPlacedLeft, FPlacedTop);
  } catch (...) {
    if (Application != nullptr) Application->HandleException(this);
  }
}

void TForm::PlacementRefused() noexcept {
  try {
    if (HandleAllocated()) UpdateBounds();
  } catch (...) {
    if (Application != nullptr) Application->HandleException(this);
  }
}

void TForm::ControlBoundsChanged() {
  if (!FLayingOut) UpdateMinClientSize();
}

TSize TForm::DesignExtent() const {
  if (ControlCount() == 0) return {0, 0};
  int32_t Right = 0, Bottom = 0;
  int32_t MarginX = std::numeric_limits<int32_t>::max(), MarginY = MarginX;
  for (size_t I = 0; I < ControlCount(); ++I) {
    const TControl* C = Controls(I);
    Right = std::max(Right, C->Left() + C->Width());
    Bottom = std::max(Bottom, C->Top() + C->Height());
    MarginX = std::min(MarginX, std::max(C->Left(), 0));
    MarginY = std::min(MarginY, std::max(C->Top(), 0));
  }
  return {Right + MarginX, Bottom + MarginY};
}

TSize TForm::MinClientSize() const {
  const TSize Extent = DesignExtent();
  return {FScale.ApplySpan(0, Extent.Width), FScale.ApplySpan(0, Extent.Height)};
}

void TForm::UpdateMinClientSize() {
  if (!HandleAllocated()) return;
  const TSize Min = MinClientSize();
  WidgetSet().SetMinClientSize(Handle(), Min.Width, Min.Height);
}

TWidgetHandle* TForm::CreateWidget(const TWidgetParams& Params) {
  return WidgetSet().CreateForm(Params, *this);
}
