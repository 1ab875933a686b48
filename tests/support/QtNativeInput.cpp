/*
 * Acts as the user of a Qt program on X11 and reads back what its widgets show. WidgetOf turns a
 * control into its QWidget, and the input functions then send QTest events to it or edit it
 * directly. Texts and child positions are read from Qt, while a form's frame and caption are asked
 * of the X server, because the window manager has a part in them. Those requests share XConnection
 * and hold their answers in TReply. Qt calls belong on the thread that runs the application, and a
 * control needs its native widget before it is passed in.
 */
#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <stdexcept>

#include "NativeInput.h"
#include "QtText.h"
#include "TForm.h"
#include "TWidgetHandle.h"

namespace NativeInput {

namespace {

// Throws instead of returning null, so callers use the result unchecked.
QWidget* WidgetOf(const TControl& Control) {
  if (!Control.HandleAllocated()) {
    throw std::logic_error("\"" + Control.Name() + "\" has no native widget");
  }
  return &Control.Handle()->Widget();
}

// What a widget shows of a text in the given format: rich text is rendered.
QString Shown(const QString& Text, Qt::TextFormat Format) {
  // AutoText leaves the choice to Qt's own guess, so "a < b" stays as it is while "<b>a</b>"
  // becomes "a".
  if (Format == Qt::PlainText || (Format == Qt::AutoText && !Qt::mightBeRichText(Text))) {
    return Text;
  }
  QTextDocument Document;
  Document.setHtml(Text);
  return Document.toPlainText();
}

// A button shows its caption without the ampersand that marks the mnemonic.
QString WithoutMnemonic(const QString& Caption) {
  QString Shown;
  for (qsizetype I = 0; I < Caption.size(); ++I) {
    // Skips the ampersand and takes the next character unseen, so "Save && &Quit" gives "Save &
    // Quit". An ampersand at the very end is kept.
    if (Caption[I] == QLatin1Char('&') && I + 1 < Caption.size()) ++I;
    Shown += Caption[I];
  }
  return Shown;
}

// Searches depth first, testing the parent itself before its children. The match is on the exact
// widget, so one that no control owns gives null.
TControl* FindControl(TWinControl& Parent, const QWidget* Widget) {
  if (Parent.HandleAllocated() && &Parent.Handle()->Widget() == Widget) return &Parent;
  for (size_t I = 0; I < Parent.ControlCount(); ++I) {
    TControl* Control = Parent.Controls(I);
    if (Control->HandleAllocated() && &Control->Handle()->Widget() == Widget) return Control;
    if (auto* Container = dynamic_cast<TWinControl*>(Control)) {
      if (TControl* Found = FindControl(*Container, Widget)) return Found;
    }
  }
  return nullptr;
}

xcb_connection_t* XConnection() {
  auto* X11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (X11 == nullptr) throw std::logic_error("the window system is not X11");
  return X11->connection();
}

// Owns a reply, which XCB allocates with malloc and leaves to the caller to free. A failed request
// also comes back as null, since the callers pass no place for the error.
template <class T>
struct TReply {
  T* Data;
  explicit TReply(T* AData) : Data(AData) {
    if (Data == nullptr) throw std::runtime_error("the X server did not answer");
  }
  ~TReply() { std::free(Data); }
  T* operator->() const { return Data; }
};

// The window's frame: its outermost ancestor below the root window, which
// is the window itself where no window manager reparents it.
NativeInput::TRect FrameOnScreen(QWidget* Window) {
  xcb_connection_t* X = XConnection();
  auto Frame = static_cast<xcb_window_t>(Window->winId());
  // Climbs one parent per round trip to the server. The root's own parent is XCB_NONE, which ends
  // the loop too.
  for (;;) {
    const TReply Tree(xcb_query_tree_reply(X, xcb_query_tree(X, Frame), nullptr));
    if (Tree->parent == Tree->root || Tree->parent == XCB_NONE) break;
    Frame = Tree->parent;
  }
  const TReply Geometry(xcb_get_geometry_reply(X, xcb_get_geometry(X, Frame), nullptr));
  // A window's geometry is relative to its parent, so the frame's origin is translated to root
  // coordinates instead. A 300 by 200 client in a frame at 50,40 gives {50, 40, 300, 200}.
  const TReply Position(xcb_translate_coordinates_reply(
      X, xcb_translate_coordinates(X, Frame, Geometry->root, 0, 0), nullptr));
  const TReply Client(xcb_get_geometry_reply(
      X, xcb_get_geometry(X, static_cast<xcb_window_t>(Window->winId())), nullptr));
  return {Position->dst_x, Position->dst_y, Client->width, Client->height};
}

xcb_atom_t Atom(xcb_connection_t* X, std::string_view Name) {
  // The 0 asks the server to create a missing name, so the reply holds a usable atom either way.
  const TReply Reply(xcb_intern_atom_reply(
      X, xcb_intern_atom(X, 0, static_cast<uint16_t>(Name.size()), Name.data()), nullptr));
  return Reply->atom;
}

std::string TextProperty(QWidget* Window, std::string_view Property, std::string_view Type) {
  xcb_connection_t* X = XConnection();
  // The length limit counts units of 4 bytes, so 1 << 20 allows 4 MiB. A property that is missing
  // or of another type has a value of length 0 and gives an empty string.
  const TReply Reply(
      xcb_get_property_reply(X,
                             xcb_get_property(X, 0, static_cast<xcb_window_t>(Window->winId()),
                                              Atom(X, Property), Atom(X, Type), 0, 1 << 20),
                             nullptr));
  // Bytes points into Reply, so the text is copied out before Reply frees it.
  const auto* Bytes = static_cast<const char*>(xcb_get_property_value(Reply.Data));
  return {Bytes, static_cast<size_t>(xcb_get_property_value_length(Reply.Data))};
}

Qt::Key KeyOf(std::string_view Name) {
  if (Name == "Tab") return Qt::Key_Tab;
  if (Name == "Return") return Qt::Key_Return;
  if (Name == "KP_Enter") return Qt::Key_Enter;
  if (Name == "Escape") return Qt::Key_Escape;
  if (Name == "Space") return Qt::Key_Space;
  // The space is left out here and goes by its name. Both "q" and "Q" give Key_Q, without Shift.
  if (Name.size() == 1 && Name[0] > ' ' && Name[0] < 0x7F) {
    // Qt's key codes for printable ASCII are the upper-case characters.
    return static_cast<Qt::Key>(QChar::fromLatin1(Name[0]).toUpper().unicode());
  }
  throw std::invalid_argument("no such key: " + std::string(Name));
}

}  // namespace

void ProcessEvents() {
  // Qt's own posted events, such as layout requests, go first; then whatever is pending is
  // handled, without waiting for more.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

void Click(TControl& Control) {
  QWidget* Widget = WidgetOf(Control);
  QTest::mouseClick(Widget, Qt::LeftButton, Qt::NoModifier, Widget->rect().center());
}

void PressKey(TForm& Form, std::string_view Key, bool Alt) {
  QWidget* Window = WidgetOf(Form);
  QWidget* Target = QApplication::focusWidget();
  // With no focus, or with the focus in another window, the key goes to the form's own widget.
  if (Target == nullptr || Target->window() != Window) Target = Window;
  Qt::KeyboardModifiers Modifiers = Alt ? Qt::AltModifier : Qt::NoModifier;
  // Qt marks the keys of the keypad so.
  if (Key == "KP_Enter") Modifiers |= Qt::KeypadModifier;
  // QTest goes through Qt's shortcut handling first, as a real key does.
  QTest::keyClick(Target, KeyOf(Key), Modifiers);
}

void ReplaceText(TControl& Control, std::string_view Text) {
  auto* Edit = qobject_cast<QLineEdit*>(WidgetOf(Control));
  if (Edit == nullptr) throw std::logic_error("\"" + Control.Name() + "\" takes no typed text");
  Edit->setFocus();
  Edit->selectAll();
  // insert replaces the selection and obeys the edit's validator and length limit, which setText
  // would not do for the validator.
  Edit->insert(ToQString(Text));
}

void Paste(TControl& Control, std::string_view Text) {
  auto* Edit = qobject_cast<QLineEdit*>(WidgetOf(Control));
  if (Edit == nullptr) throw std::logic_error("\"" + Control.Name() + "\" takes no pasted text");
  // The clipboard must hold the text before Ctrl+V is sent; Ctrl+A first makes the paste replace
  // the old text.
  QGuiApplication::clipboard()->setText(ToQString(Text));
  Edit->setFocus();
  QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
}

void ActivateAnotherWindowAndBack(TForm& Form) {
  QWidget* Window = WidgetOf(Form);
  QWidget Other;
  Other.setWindowTitle(QStringLiteral("other"));
  Other.resize(100, 100);
  Other.show();
  Other.activateWindow();
  // Activation arrives as an event from the window system, so this waits in steps of 10 ms, about
  // 5 s at most, and stops once it has come.
  for (int I = 0; I < 500 && QApplication::activeWindow() != &Other; ++I) QTest::qWait(10);
  if (QApplication::activeWindow() != &Other) {
    throw std::runtime_error("the other window did not become active");
  }
  // Other is still open here; it closes when it goes out of scope, on the throw above as well.
  Window->activateWindow();
  for (int I = 0; I < 500 && QApplication::activeWindow() != Window; ++I) QTest::qWait(10);
}

std::string DisplayedText(TControl& Control) {
  QWidget* Widget = WidgetOf(Control);
  if (auto* Label = qobject_cast<QLabel*>(Widget)) {
    return ToUtf8(Shown(Label->text(), Label->textFormat()));
  }
  // displayText gives what is seen, so an edit in password mode yields its mask characters.
  if (auto* Edit = qobject_cast<QLineEdit*>(Widget)) return ToUtf8(Edit->displayText());
  if (auto* Button = qobject_cast<QAbstractButton*>(Widget)) {
    return ToUtf8(WithoutMnemonic(Button->text()));
  }
  return ToUtf8(Widget->windowTitle());
}

TRect NativeBounds(TControl& Control) {
  QWidget* Widget = WidgetOf(Control);
  if (Widget->isWindow()) return FrameOnScreen(Widget);
  // For a child widget, geometry() is already relative to its parent.
  const QRect Rect = Widget->geometry();
  return {Rect.x(), Rect.y(), Rect.width(), Rect.height()};
}

int32_t TextWidth(TControl& Control) {
  QWidget* Widget = WidgetOf(Control);
  // Measures the text as shown, without markup or mnemonic ampersands.
  return QFontMetrics(Widget->font()).horizontalAdvance(ToQString(DisplayedText(Control)));
}

TSize MinClientSize(TForm& Form) {
  // Qt's minimum size leaves out the window frame, so nothing is subtracted.
  const QSize Min = WidgetOf(Form)->minimumSize();
  return {Min.width(), Min.height()};
}

TControl* FocusedControl(TForm& Form) {
  const QWidget* Focused = QApplication::focusWidget();
  // Focus in another window, such as an open message, counts as none for this form.
  if (Focused == nullptr || Focused->window() != WidgetOf(Form)) return nullptr;
  return FindControl(Form, Focused);
}

std::string NativeCaption(TForm& Form) {
  // What Qt sets for the window manager; Qt's own windowTitle() would not
  // show a name appended on the way there.
  return TextProperty(WidgetOf(Form), "_NET_WM_NAME", "UTF8_STRING");
}

// Action may open one message: the timer closes the first and ignores later ones, so a second
// would keep Action from returning.
std::string DismissErrorMessageDuring(const std::function<void()>& Action) {
  std::string Text;
  bool Dismissed = false;
  QTimer Watch;
  Watch.setInterval(10);
  // The message runs its own event loop, inside Action: look for it from
  // there.
  QObject::connect(&Watch, &QTimer::timeout, [&] {
    auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (Dismissed || Box == nullptr || !Box->isVisible()) return;
    // Set before the click, so that a timer event during the click's handling does nothing.
    Dismissed = true;
    // Read before the click, as the box may be gone once it is closed.
    Text = ToUtf8(Shown(Box->text(), Box->textFormat()));
    QAbstractButton* Ok = Box->button(QMessageBox::Ok);
    // A box without a standard OK button is closed by its first button; value(0) gives null when
    // there is none.
    if (Ok == nullptr) Ok = Box->buttons().value(0);
    if (Ok != nullptr) QTest::mouseClick(Ok, Qt::LeftButton);
  });
  Watch.start();
  // Returns after the message's own loop has ended, so Text is complete by then.
  Action();
  Watch.stop();
  return Text;
}

}  // namespace NativeInput
