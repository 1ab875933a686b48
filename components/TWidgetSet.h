#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TControl;
class TForm;
class TWinControl;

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

enum class TWidgetKind { Form, Button, Edit, Label };

// What the component layer needs of a native toolkit. The layer owns every
// decision (what exists, where it stands, what it says); the widget set makes
// it so natively and reports user actions back through the controls'
// Click() and the forms' Close(), which never throw.
class TWidgetSet {
 public:
  virtual ~TWidgetSet() = default;

  // Connects to the window system; throws Exception when that is impossible
  // (no display, say).
  virtual void AppInit() = 0;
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

  // Creates the native widget of Control, inside its parent's, which exists
  // already. Reads the control's kind, bounds and text.
  virtual TWidgetHandle* CreateHandle(TControl& Control) = 0;
  virtual void DestroyHandle(TWidgetHandle* Handle) = 0;
  // Forms: Left and Top place the frame on the screen, Width and Height are
  // the client area. Controls: the rectangle in the parent's client area.
  virtual void SetBounds(TWidgetHandle* Handle, int32_t Left, int32_t Top, int32_t Width,
                         int32_t Height) = 0;
  virtual void SetText(TWidgetHandle* Handle, std::string_view Text) = 0;
  virtual std::string GetText(TWidgetHandle* Handle) = 0;
  // The size the text needs in the control's font, for self-sizing labels.
  virtual TSize TextExtent(TWidgetHandle* Handle, std::string_view Text) = 0;
  // Orders keyboard focus among Parent's children as Parent.TabList() says.
  virtual void SetTabOrder(TWinControl& Parent) = 0;
  // Shows the form, activates it and focuses the first control in its tab
  // order.
  virtual void ShowForm(TForm& Form) = 0;
  virtual void HideForm(TForm& Form) = 0;

  // The display a form is on; for no form, the one where a new one opens.
  // A form learns of a change through TForm::DisplayChanged().
  virtual TDisplayMetrics DisplayMetrics(TWidgetHandle* Form) = 0;
  // The frame around a form's client area; zero while the window system has
  // not framed it yet, and then TForm::FrameChanged() follows.
  virtual TMargins FrameMargins(TWidgetHandle* Form) = 0;
  // Resizes a form's client area where its frame stands.
  virtual void SetClientSize(TWidgetHandle* Form, int32_t Width, int32_t Height) = 0;
  // The smallest client area the user can size a form to.
  virtual void SetMinClientSize(TWidgetHandle* Form, int32_t Width, int32_t Height) = 0;
};

// The widget set the program is linked with.
TWidgetSet& WidgetSet();
