#pragma once

#include <string>

#include "TPublished.h"
#include "TWinControl.h"

// When true, every form must be built from a stored definition of its own
// class: creating one without fails with EResNotFound.
extern bool RequireDerivedFormResource;

// A top-level window. A class derived from it lists its controls and
// handlers in Published(); Build() then fills them from the stored definition
// of the class and runs OnCreate.
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  DECLARE_CLASS_INFO()
  static constexpr bool AcceptsControls = true;
  virtual const TPublishedTable& Published() const;

  // Applies the stored definition of this form's class, then runs OnCreate.
  // Exceptions pass on; the form is then incomplete and should be freed.
  void Build();

  // The client area; Width and Height of a form are the same values.
  int32_t ClientWidth() const { return Width(); }
  int32_t ClientHeight() const { return Height(); }
  void SetClientWidth(int32_t Value) { SetWidth(Value); }
  void SetClientHeight(int32_t Value) { SetHeight(Value); }

  // The version of the component layer a definition was written for.
  const std::string& LCLVersion() const { return FLCLVersion; }
  void SetLCLVersion(const std::string& Value) { FLCLVersion = Value; }

  const TNotifyEvent& OnCreate() const { return FOnCreate; }
  void SetOnCreate(TNotifyEvent Value) { FOnCreate = std::move(Value); }

  void Show();
  bool Visible() const { return FVisible; }
  // Closes the form: hides it, and ends the program if it is the main form.
  void Close() noexcept;
  // The close button, the system menu and Alt+F4 close the form.
  void CloseRequested() noexcept override { Close(); }

  // The scale of the form's geometry on the display it is on, from the
  // widget set's metrics when its window is made and when they change.
  TScale Scale() const override { return FScale; }
  // The widget set reports that the form's display or the user's default
  // font has changed (a move to another monitor, new text size): the form
  // takes the new scale, lays out its controls again and keeps its frame
  // where it stands, unless it has grown out of the work area it was on.
  void DisplayChanged() noexcept override;
  // The widget set reports that the window system has framed the window
  // since it was placed (a window manager's decoration): once, the form
  // moves it back wholly onto the screen if the frame made it stick out.
  void FrameChanged() noexcept override;
  // The window system offered a place on no screen: the form goes where a
  // fresh start at this scale puts it.
  void PlacementRefused() noexcept override;
  // Lays the form out anew at Scale(), from the definition's values and the
  // controls' texts alone: minimum, client size, then every control moved
  // at once and the whole form repainted.
  void ScaleChanged() override;

 protected:
  TWidgetHandle* CreateWidget(const TWidgetParams& Params) override;
  void CreateHandle() override;
  void UpdateBounds() override;
  void ControlBoundsChanged() override;
  bool LayoutDeferred() const override { return FRelayout; }

 private:
  // The scale for Metrics: the display's and the font's, lowered where the
  // window would not fit its work area at it. Sets the font's factor to go
  // with it.
  TScale ScaleFor(const TDisplayMetrics& Metrics);
  // Takes the scale for the display the form is on; true when it changed.
  bool TakeScale(const TDisplayMetrics& Metrics);
  // The controls' extent with the margin of the nearest to the top left
  // corner, in design pixels.
  TSize DesignExtent() const;
  // The client size that shows every control whole, the extent scaled.
  TSize MinClientSize() const;
  void UpdateMinClientSize();
  // Puts the frame at Left, Top (device pixels), or as near as keeps it
  // wholly on the work area.
  void Place(int32_t Left, int32_t Top);
  // A frame that was wholly on the work area at Before and has grown past
  // its edge where it stands moves just enough to be wholly on it again, as
  // a fresh start would have it.
  void KeepOnScreen(const TRect& Before);

  std::string FLCLVersion;
  TNotifyEvent FOnCreate;
  bool FVisible = false;
  TScale FScale;
  // The controls' font relative to the user's: below 1 where the scale was
  // lowered to fit the work area.
  double FFontScale = 1;
  bool FLayingOut = false;
  bool FRelayout = false;
  // Where Place last put the frame, and whether the frame was known then.
  int32_t FPlacedLeft = 0, FPlacedTop = 0;
  bool FFramed = false;
};
