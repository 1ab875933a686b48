#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "TWidgetSet.h"

class TControl;
class TForm;

// What a user does to and sees of the real native widgets, for the window
// tests. Each widget set's test support implements it with the toolkit's
// own input and query functions, so the tests run unchanged on both.
namespace NativeInput {

using TRect = ::TRect;

// Lets the toolkit handle everything that is waiting (paints, layout, posted
// input).
void ProcessEvents();

// A left-button click in the middle of the control's native widget.
void Click(TControl& Control);
// A key press and release sent to the widget that has the focus in Form;
// Key is a printable ASCII character or one of the names "Tab", "Return",
// "KP_Enter" (Enter on the keypad), "Escape", "Space"; Alt holds Alt down
// meanwhile (Alt+Q).
void PressKey(TForm& Form, std::string_view Key, bool Alt = false);
// Replaces the native widget's text as pasting it would (UTF-8).
void ReplaceText(TControl& Control, std::string_view Text);
// Puts Text on the system's clipboard, focuses the edit, selects all it
// holds and pastes there, as Ctrl+V does.
void Paste(TControl& Control, std::string_view Text);

// Opens a window of another kind, activates it as the user's click would,
// then activates Form again and closes the other window. Throws when the
// other window does not become active.
void ActivateAnotherWindowAndBack(TForm& Form);

// The text the native widget shows, as UTF-8.
std::string DisplayedText(TControl& Control);
// The control's rectangle in its parent's client area; for a form, its frame
// position on the screen and its client size.
TRect NativeBounds(TControl& Control);
// The width of the text the control shows, in its native widget's font.
int32_t TextWidth(TControl& Control);
// The smallest client area the user can size Form to.
TSize MinClientSize(TForm& Form);
// The control of Form whose native widget has the keyboard focus, or null.
TControl* FocusedControl(TForm& Form);
// The window caption of a form, as the window system has it.
std::string NativeCaption(TForm& Form);

// Runs Action, which is expected to open the application's modal error
// message; closes that message as the user's OK would and returns its text.
// Returns an empty string when no message opened while Action ran.
std::string DismissErrorMessageDuring(const std::function<void()>& Action);

}  // namespace NativeInput
