#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// A native window or control. Each widget set defines it for itself; the
// component layer only passes it back.
struct TWidgetHandle;

struct TSize {
  int32_t Width = 0;
  int32_t Height = 0;
};

// A rectangle on the screen or in a client area, in device pixels.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const TRect&) const = default;
};

// The widths of a window's frame on each side of its client area.
struct TMargins {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

// What the scale of a form depends on, in the pixels the widget set takes.
struct TDisplayMetrics {
  // Pixels per inch: 96 where the toolkit scales its pixels itself.
  int32_t Dpi = 96;
  // The em of the user's default font, in those pixels.
  double FontPixels = 12;
  // The part of the screen that windows may cover (not the taskbar's).
  TRect WorkArea;
};

// The most an edit holds, in UTF-16 code units as both platforms count them;
// more is cut off, whether typed, pasted or set. Both toolkits' default,
// ample for a number and small enough that no paste can keep the window
// busy.
constexpr size_t MaxEditLength = 32767;

// What a native widget reports to the layer, which implements it. Never
// throws: the caller is the toolkit's event dispatch.
class TWidgetEvents {
 public:
  // The user pressed the control (a button).
  virtual void Clicked() noexcept = 0;
  // The window system asks to close a form: its close button, the system
  // menu, Alt+F4.
  virtual void CloseRequested() noexcept = 0;
  // A form's display or the user's default font has changed (a move to
  // another monitor, new text size).
  virtual void DisplayChanged() noexcept = 0;
  // The window system has framed a form since it was placed.
  virtual void FrameChanged() noexcept = 0;
  // The window system offered a form a place that no screen has (after a
  // change of display): the form goes to its own place instead.
  virtual void PlacementRefused() noexcept = 0;
  // The widget set caught an exception while handling an event of this
  // widget; called from inside the catch.
  virtual void EventFailed() noexcept = 0;

 protected:
  ~TWidgetEvents() = default;
};

// What the widget set reports about the whole program; the layer's
// application implements it. Never throws.
class TApplicationEvents {
 public:
  // A request to end from outside the windows: a signal, the task manager.
  virtual void EndRequested() noexcept = 0;
  // The user's regional settings (the decimal separator) have changed.
  // Raised only by a widget set whose platform tells running programs of
  // such a change: Win32, on WM_SETTINGCHANGE with "intl". The Qt widget
  // set raises it never: on Linux a process takes its regional settings from
  // its environment at start and hears of no change, and Qt's
  // QEvent::LocaleChange comes only from inside the process
  // (QWidget::setLocale), so it is no such notice.
  virtual void SettingsChanged() noexcept = 0;
  // The widget set caught an exception while handling an event of no
  // widget; called from inside the catch.
  virtual void EventFailed() noexcept = 0;
  // The process exits with the widget set still initialised (an error
  // during start-up): the layer finalizes, before the toolkit's statics go.
  virtual void Exiting() noexcept = 0;

 protected:
  ~TApplicationEvents() = default;
};

// A control's new rectangle in its form's client area, for moving them all
// at once.
struct TPlacedWidget {
  TWidgetHandle* Handle = nullptr;
  TRect Bounds;
};

// What a native widget is made with; Parent is null for a form.
struct TWidgetParams {
  TWidgetHandle* Parent = nullptr;
  std::string_view Name;
  std::string_view Text;
  TRect Bounds;
};

// What the component layer needs of a native toolkit. The layer owns every
// decision (what exists, where it stands, what it says); the widget set makes
// it so natively and reports user actions back through each widget's
// TWidgetEvents and the application's TApplicationEvents.
class TWidgetSet {
 public:
  virtual ~TWidgetSet() = default;

  // Connects to the window system; throws Exception when that is impossible
  // (no display, say). Events lasts until AppFinalize.
  virtual void AppInit(TApplicationEvents& Events) = 0;
  // Undoes AppInit. Every handle has been destroyed before.
  virtual void AppFinalize() = 0;
  // Dispatches events until AppTerminate.
  virtual void AppRun() = 0;
  // Dispatches the events that are waiting, then returns.
  virtual void AppProcessMessages() = 0;
  // Makes AppRun return once the current event has been handled.
  virtual void AppTerminate() = 0;
  // The name under which the desktop presents the running program.
  virtual void AppSetTitle(std::string_view Title) = 0;
  // A modal error message; returns when the user has dismissed it.
  virtual void ShowErrorMessage(std::string_view Title, std::string_view Text) = 0;

  // One factory per kind of control, called by the layer's class of that
  // kind (TControl::CreateWidget). Each makes the native widget, a
  // control's inside its parent's, which exists already; Events lasts until
  // DestroyHandle.
  virtual TWidgetHandle* CreateForm(const TWidgetParams& Params, TWidgetEvents& Events) = 0;
  virtual TWidgetHandle* CreateButton(const TWidgetParams& Params, TWidgetEvents& Events) = 0;
  virtual TWidgetHandle* CreateEdit(const TWidgetParams& Params, TWidgetEvents& Events) = 0;
  virtual TWidgetHandle* CreateLabel(const TWidgetParams& Params, TWidgetEvents& Events) = 0;
  virtual void DestroyHandle(TWidgetHandle* Handle) = 0;
  // Forms: Left and Top place the frame on the screen, Width and Height are
  // the client area. Controls: the rectangle in the parent's client area.
  virtual void SetBounds(TWidgetHandle* Handle, int32_t Left, int32_t Top, int32_t Width,
                         int32_t Height) = 0;
  virtual void SetText(TWidgetHandle* Handle, std::string_view Text) = 0;
  virtual std::string GetText(TWidgetHandle* Handle) = 0;
  // The size the text needs in the control's font, for self-sizing labels.
  virtual TSize TextExtent(TWidgetHandle* Handle, std::string_view Text) = 0;
  // Orders keyboard focus among a parent's children: Tab moves through Stops
  // in their order; Others, the children that can take the focus but are no
  // tab stops, are skipped by Tab and take the focus only from a click.
  virtual void SetTabOrder(std::span<TWidgetHandle* const> Stops,
                           std::span<TWidgetHandle* const> Others) = 0;
  // Shows the form, activates it and focuses First, the first control in its
  // tab order (null: none).
  virtual void ShowForm(TWidgetHandle* Form, TWidgetHandle* First) = 0;
  virtual void HideForm(TWidgetHandle* Form) = 0;

  // The display a form is on; for no form, the one where a new one opens.
  // A form learns of a change through TWidgetEvents::DisplayChanged().
  virtual TDisplayMetrics DisplayMetrics(TWidgetHandle* Form) = 0;
  // The frame around a form's client area; zero while the window system has
  // not framed it yet, and then TWidgetEvents::FrameChanged() follows.
  virtual TMargins FrameMargins(TWidgetHandle* Form) = 0;
  // Where a form's frame stands on the screen, and its size.
  virtual TRect FrameBounds(TWidgetHandle* Form) = 0;
  // Resizes a form's client area where its frame stands.
  virtual void SetClientSize(TWidgetHandle* Form, int32_t Width, int32_t Height) = 0;
  // The smallest client area the user can size a form to.
  virtual void SetMinClientSize(TWidgetHandle* Form, int32_t Width, int32_t Height) = 0;
  // Gives a form's controls the user's default font at Factor times its
  // size (1: the font itself), where the form has been made smaller than
  // its scale so as to fit its work area.
  virtual void SetFontScale(TWidgetHandle* Form, double Factor) = 0;
  // Moves a form's controls to their new rectangles together, then
  // repaints the whole form, controls included, as one: what a change of
  // scale leaves must look as a fresh start at that scale would.
  virtual void SetChildBounds(TWidgetHandle* Form, std::span<const TPlacedWidget> Children) = 0;
};

// The widget set the program is linked with.
TWidgetSet& WidgetSet();
