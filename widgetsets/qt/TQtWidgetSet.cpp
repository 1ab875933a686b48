#include "TQtWidgetSet.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "Exception.h"
#include "QtBusCheck.h"
#include "QtDisplay.h"
#include "QtFontConfiguration.h"
#include "QtProgramIdentity.h"
#include "QtSignalWatcher.h"
#include "QtText.h"
#include "QtTranslations.h"
#include "TApplication.h"
#include "TForm.h"
#include "TQtButton.h"
#include "TQtEdit.h"
#include "TQtFormWindow.h"
#include "TQtLabel.h"
#include "TWidgetHandle.h"

namespace {

QWidget* WidgetOf(const TControl& Control) {
  return Control.HandleAllocated() ? Control.Handle()->Widget : nullptr;
}

// Qt must be gone before its own statics are destroyed at exit. A program
// that leaves main with the application still initialised (an error during
// start-up) would otherwise delete the QApplication too late, from the
// destructor of the layer's Application. This runs first, since it is
// registered after Qt has made its statics.
void FinalizeAtExit() {
  if (Application != nullptr) Application->Finalize();
}

QWidget* CreateWidget(TControl& Control) {
  if (Control.WidgetKind() == TWidgetKind::Form) {
    return new TQtFormWindow(static_cast<TForm&>(Control));
  }
  QWidget* Parent = Control.Parent() != nullptr ? WidgetOf(*Control.Parent()) : nullptr;
  if (Parent == nullptr) {
    throw EInvalidOperation("control \"" + Control.Name() + "\" has no parent window");
  }
  switch (Control.WidgetKind()) {
    case TWidgetKind::Button:
      return new TQtButton(Control, Parent);
    case TWidgetKind::Edit:
      return new TQtEdit(Control, Parent);
    case TWidgetKind::Label:
      return new TQtLabel(Parent);
    case TWidgetKind::Form:
      break;
  }
  throw EInvalidOperation("unknown kind of control \"" + Control.Name() + "\"");
}

// A request to end from outside the window system (a signal) goes where the
// window's close button goes.
void EndRequested() {
  if (Application == nullptr) return;
  if (Application->MainForm() != nullptr) {
    Application->MainForm()->Close();
  } else {
    Application->Terminate();
  }
}

}  // namespace

TWidgetSet& WidgetSet() {
  static TQtWidgetSet Instance;
  return Instance;
}

TQtWidgetSet::TQtWidgetSet() = default;

TQtWidgetSet::~TQtWidgetSet() = default;

void TQtWidgetSet::AppInit() {
  if (FState.App) return;
  // A signal during start-up ends the program once the event loop runs.
  auto Signals = std::make_unique<TQtSignalWatcher>(EndRequested);
  // Kept until Qt has connected to the display itself.
  const TQtDisplay Display;
  // May change the environment: before another thread reads it.
  CheckBuses(Display.AccessibilityBus());
  // Joined when AppInit returns, before any widget asks for a font; not
  // started for a program that cannot open a window.
  const std::jthread Fonts = StartLoadingFontConfiguration();
  // Qt takes its default application name and some options from argv.
  FState.ProgramName = program_invocation_name;
  FState.Platform = Display.Platform();
  FState.Argc = 3;
  FState.Argv[0] = FState.ProgramName.data();
  FState.Argv[1] = FState.PlatformOption.data();
  FState.Argv[2] = FState.Platform.data();
  FState.App = std::make_unique<QApplication>(FState.Argc, FState.Argv);
  ApplyProgramIdentity();
  Signals->WatchFromEventLoop();
  FState.Signals = std::move(Signals);
  // The layer decides when the program ends, not the last window.
  FState.App->setQuitOnLastWindowClosed(false);
  InstallQtTranslations(*FState.App);
  static const bool Registered = std::atexit(FinalizeAtExit) == 0;
  (void)Registered;
}

void TQtWidgetSet::AppFinalize() {
  FState.Signals.reset();
  FState.App.reset();
}

void TQtWidgetSet::AppRun() { QApplication::exec(); }

void TQtWidgetSet::AppProcessMessages() { QApplication::processEvents(); }

// Not quit(): in Qt 6 it first closes the windows and is ignored when one
// refuses (https://doc.qt.io/qt-6/qcoreapplication.html#quit), and a form's
// window refuses and calls TForm::Close() instead. exit() ends the running
// event loops after the current event; with none running it would make every
// later one, a message box's say, return at once.
void TQtWidgetSet::AppTerminate() {
  if (QThread::currentThread()->loopLevel() > 0) QApplication::exit(0);
}

// The application name is WM_CLASS and the application's name on the
// accessibility bus. Not the display name: Qt would append it to every
// window caption.
void TQtWidgetSet::AppSetTitle(std::string_view Title) {
  QApplication::setApplicationName(ToQString(Title));
}

void TQtWidgetSet::ShowErrorMessage(std::string_view Title, std::string_view Text) {
  QMessageBox Box(QMessageBox::Critical, ToQString(Title), ToQString(Text), QMessageBox::Ok,
                  QApplication::activeWindow());
  // The text of an exception is never markup.
  Box.setTextFormat(Qt::PlainText);
  Box.exec();
}

TWidgetHandle* TQtWidgetSet::CreateHandle(TControl& Control) {
  QWidget* Widget = CreateWidget(Control);
  auto* Handle = new TWidgetHandle{Control, Control.WidgetKind(), Widget};
  Widget->setObjectName(ToQString(Control.Name()));
  SetText(Handle, Control.Text());
  SetBounds(Handle, Control.Left(), Control.Top(), Control.Width(), Control.Height());
  // A child shows with its window; one added to a visible window needs this.
  if (Control.WidgetKind() != TWidgetKind::Form) Widget->show();
  return Handle;
}

void TQtWidgetSet::DestroyHandle(TWidgetHandle* Handle) {
  delete Handle->Widget;
  delete Handle;
}

void TQtWidgetSet::SetBounds(TWidgetHandle* Handle, int32_t Left, int32_t Top, int32_t Width,
                             int32_t Height) {
  if (Handle->Kind == TWidgetKind::Form) {
    // move() places the frame, resize() sizes the client area.
    Handle->Widget->move(Left, Top);
    Handle->Widget->resize(Width, Height);
  } else {
    Handle->Widget->setGeometry(Left, Top, Width, Height);
  }
}

void TQtWidgetSet::SetText(TWidgetHandle* Handle, std::string_view Text) {
  const QString Value = ToQString(Text);
  QWidget* Widget = Handle->Widget;
  switch (Handle->Kind) {
    case TWidgetKind::Form:
      Widget->setWindowTitle(Value);
      break;
    case TWidgetKind::Button:
      static_cast<QPushButton*>(Widget)->setText(Value);
      break;
    case TWidgetKind::Edit:
      static_cast<TQtEdit*>(Widget)->SetText(Value);
      break;
    case TWidgetKind::Label:
      static_cast<TQtLabel*>(Widget)->SetCaption(Value);
      break;
  }
}

std::string TQtWidgetSet::GetText(TWidgetHandle* Handle) {
  const QWidget* Widget = Handle->Widget;
  switch (Handle->Kind) {
    case TWidgetKind::Form:
      return ToUtf8(Widget->windowTitle());
    case TWidgetKind::Button:
      return ToUtf8(static_cast<const QPushButton*>(Widget)->text());
    case TWidgetKind::Edit:
      return ToUtf8(static_cast<const QLineEdit*>(Widget)->text());
    case TWidgetKind::Label:
      return ToUtf8(static_cast<const QLabel*>(Widget)->text());
  }
  return {};
}

TSize TQtWidgetSet::TextExtent(TWidgetHandle* Handle, std::string_view Text) {
  const QFontMetrics Metrics(Handle->Widget->font());
  // Line by line, trailing blanks included: "Answer is: " keeps its space.
  const QStringList Lines = ToQString(Text).split(QLatin1Char('\n'));
  int Width = 0;
  for (const QString& Line : Lines) Width = std::max(Width, Metrics.horizontalAdvance(Line));
  const int Height = Metrics.height() + static_cast<int>(Lines.size() - 1) * Metrics.lineSpacing();
  return {Width, Height};
}

void TQtWidgetSet::SetTabOrder(TWinControl& Parent) {
  QWidget* Previous = nullptr;
  for (TWinControl* Control : Parent.TabList()) {
    QWidget* Widget = WidgetOf(*Control);
    if (Widget == nullptr) continue;
    if (Previous != nullptr) QWidget::setTabOrder(Previous, Widget);
    Previous = Widget;
  }
  // Controls out of the tab list can still be clicked into.
  for (size_t I = 0; I < Parent.ControlCount(); ++I) {
    auto* Control = dynamic_cast<TWinControl*>(Parent.Controls(I));
    if (Control != nullptr && WidgetOf(*Control) != nullptr) {
      WidgetOf(*Control)->setFocusPolicy(Control->TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
    }
  }
}

void TQtWidgetSet::ShowForm(TForm& Form) {
  QWidget* Window = WidgetOf(Form);
  Window->show();
  Window->raise();
  Window->activateWindow();
  const std::vector<TWinControl*> Tabs = Form.TabList();
  if (!Tabs.empty() && WidgetOf(*Tabs.front()) != nullptr) WidgetOf(*Tabs.front())->setFocus();
}

void TQtWidgetSet::HideForm(TForm& Form) {
  if (QWidget* Window = WidgetOf(Form)) Window->hide();
}
