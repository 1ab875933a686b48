#include "TQtWidgetSet.h"

#include <unistd.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <future>

#include "BusCheck.h"
#include "BusEnvironment.h"
#include "DescriptorCheck.h"
#include "Exception.h"
#include "FontConfiguration.h"
#include "Liveness.h"
#include "QtText.h"
#include "StartupGuard.h"
#include "StartupTrace.h"
#include "TQtButton.h"
#include "TQtEdit.h"
#include "TQtForm.h"
#include "TQtLabel.h"
#include "TWidgetHandle.h"
#include "keys/TQtAccessKeys.h"
#include "settings/QtDesktopFont.h"
#include "settings/TQtDesktopSettings.h"
#include "startup/QtProgramIdentity.h"
#include "startup/QtTranslations.h"
#include "startup/TQtDisplay.h"
#include "startup/TQtSignalWatcher.h"

namespace {

QWidget* ParentOf(const TWidgetParams& Params) {
  if (Params.Parent == nullptr) {
    throw EInvalidOperation("control \"" + std::string(Params.Name) + "\" has no parent window");
  }
  return &Params.Parent->Widget();
}

// A new widget, which is its own handle, with the name, text and bounds it
// is made with.
TWidgetHandle* Created(TWidgetHandle* Handle, const TWidgetParams& Params) {
  Handle->Widget().setObjectName(ToQString(Params.Name));
  Handle->SetText(ToQString(Params.Text));
  const TRect& B = Params.Bounds;
  Handle->SetBounds(QRect(B.Left, B.Top, B.Width, B.Height));
  return Handle;
}

// A child shows with its window; one added to a visible window needs this.
TWidgetHandle* Shown(TWidgetHandle* Handle) {
  Handle->Widget().show();
  return Handle;
}

}  // namespace

// A program that leaves main with the application still initialised (an
// error during start-up) would otherwise delete the QApplication too late,
// from the destructor of the layer's Application. This runs first, since it
// is registered after Qt has made its statics.
//
// Qt itself calls exit(1) from inside its event loop when its display
// connection breaks (having said why on stderr): its objects are then still
// in use further down the stack, and deleting them here, or letting the
// static destructors after this do it, crashes. The process ends at once
// instead, with the status exit() was given.
void TQtWidgetSet::FinalizeAtExit(int Status, void* /*Unused*/) {
  auto& Self = static_cast<TQtWidgetSet&>(WidgetSet());
  if (Self.FState.App && QThread::currentThread()->loopLevel() > 0) {
    std::fflush(nullptr);
    _exit(Status);
  }
  if (Self.FState.Events != nullptr) Self.FState.Events->Exiting();
}

TWidgetSet& WidgetSet() {
  static TQtWidgetSet Instance;
  return Instance;
}

TQtWidgetSet::TQtWidgetSet() = default;

TQtWidgetSet::~TQtWidgetSet() = default;

void TQtWidgetSet::AppInit(TApplicationEvents& Events) {
  if (FState.App) return;
  // Before any thread or pipe of start-up's own: without the descriptors
  // nothing after can work.
  CheckDescriptorHeadroom();
  StartLivenessWatch();
  // A signal ends the program at once until the first frame, then goes
  // where the window's close button goes.
  auto Signals = std::make_unique<TQtSignalWatcher>([&Events] { Events.EndRequested(); });
  SetStartupStep("the display check");
  // Kept until Qt has connected to the display itself.
  const TQtDisplay Display;
  StartupTrace("display-check");
  // Read while the buses are asked and Qt starts; joined when AppInit
  // returns, before any widget asks for a font. Not started for a program
  // that cannot open a window.
  std::jthread Fonts = StartLoadingFontConfiguration();
#ifdef QZV_NO_BUS_CHECK
  // A build that measures what the checks cost.
  std::future<bool> Buses = std::async(std::launch::deferred, [] { return true; });
#else
  StartupTrace("bus-start");
  std::future<bool> Buses = StartBusCheck(BusSettingFromEnvironment(Display.AccessibilityBus()));
  StartupTrace("bus-started");
#endif
  // Qt takes its default application name and some options from argv.
  FState.ProgramName = program_invocation_name;
  FState.Platform = Display.Platform();
  FState.Argc = 3;
  FState.Argv[0] = FState.ProgramName.data();
  FState.Argv[1] = FState.PlatformOption.data();
  FState.Argv[2] = FState.Platform.data();
  const auto SettleBuses = [this, &Buses, &Fonts] {
    if (!Buses.valid()) return;
    SetStartupStep("the bus check");
    StartupTrace("bus-wait");
    const bool Passed = Buses.get();
    StartupTrace("bus-settled");
    if (!Passed) {
      // The environment changes: no other thread may read it meanwhile.
      if (Fonts.joinable()) Fonts.join();
      LeaveOutSessionBus();
      // Qt 6.8's platform theme would add that it found no session bus,
      // after the line that said why.
      QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.theme.dbus.warning=false"));
      FState.SessionBusLeftOut = true;
    }
  };
  // GTK's accessibility bridge connects while QApplication is made, and Qt
  // 6.8 (Debian 13) itself connects to the session bus there
  // (QGenericUnixServices; 6.4 does so at the first widget): the versions
  // between are taken to be as 6.8. Under a low descriptor limit the check's
  // socket and the font thread's files are to be closed first.
  const bool Scarce = DescriptorsAreScarce();
  if (Scarce && Fonts.joinable()) Fonts.join();
  if (QtStartsGtk() || Scarce || QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)) SettleBuses();
  SetStartupStep("Qt's start");
  FState.App = std::make_unique<QApplication>(FState.Argc, FState.Argv);
  StartupTrace("qapplication");
  // Otherwise Qt first asks the session bus when the first widget is made,
  // for its accessibility bridge (QAccessible::isActive), not while it loads.
  SettleBuses();
  ApplyDesktopEntry();
  TakeGtkTextScaling();
  // Only after the first frame: its pipe would take descriptors that Qt's
  // start may need, and until then start-up's own handler ends the program.
  OnStartupEnd([Watcher = Signals.get()] { Watcher->WatchFromEventLoop(); });
  FState.Signals = std::move(Signals);
  // The layer decides when the program ends, not the last window.
  FState.App->setQuitOnLastWindowClosed(false);
  InstallQtTranslations(*FState.App);
  FState.Events = &Events;
  // on_exit, not atexit: the handler needs exit()'s status.
  static const bool Registered = on_exit(FinalizeAtExit, nullptr) == 0;
  (void)Registered;
  SetStartupStep("the window's creation");
}

void TQtWidgetSet::AppFinalize() {
  ForgetStartupEnd();
  FState.Events = nullptr;
  FState.AccessKeys.reset();
  FState.DesktopSettings.reset();
  FState.Signals.reset();
  FState.App.reset();
}

void TQtWidgetSet::AppRun() { QApplication::exec(); }

void TQtWidgetSet::AppProcessMessages() { QApplication::processEvents(); }

// Not quit(): in Qt 6 it first closes the windows and is ignored when one
// refuses (https://doc.qt.io/qt-6/qcoreapplication.html#quit), and a form's
// window refuses and reports the request to its form instead. exit() ends
// the running event loops after the current event; with none running it
// would make every later one, a message box's say, return at once.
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

TWidgetHandle* TQtWidgetSet::CreateForm(const TWidgetParams& Params, TWidgetEvents& Events) {
  return Created(new TQtForm(Events), Params);
}

TWidgetHandle* TQtWidgetSet::CreateButton(const TWidgetParams& Params, TWidgetEvents& Events) {
  return Shown(Created(new TQtButton(Events, ParentOf(Params)), Params));
}

TWidgetHandle* TQtWidgetSet::CreateEdit(const TWidgetParams& Params, TWidgetEvents& /*Events*/) {
  return Shown(Created(new TQtEdit(ToQString(Params.Name), ParentOf(Params)), Params));
}

TWidgetHandle* TQtWidgetSet::CreateLabel(const TWidgetParams& Params, TWidgetEvents& /*Events*/) {
  return Shown(Created(new TQtLabel(ParentOf(Params)), Params));
}

void TQtWidgetSet::DestroyHandle(TWidgetHandle* Handle) { delete &Handle->Widget(); }

void TQtWidgetSet::SetBounds(TWidgetHandle* Handle, int32_t Left, int32_t Top, int32_t Width,
                             int32_t Height) {
  Handle->SetBounds(QRect(Left, Top, Width, Height));
}

void TQtWidgetSet::SetText(TWidgetHandle* Handle, std::string_view Text) {
  Handle->SetText(ToQString(Text));
}

std::string TQtWidgetSet::GetText(TWidgetHandle* Handle) { return ToUtf8(Handle->Text()); }

TSize TQtWidgetSet::TextExtent(TWidgetHandle* Handle, std::string_view Text) {
  const QFontMetrics Metrics(Handle->Widget().font());
  // Line by line, trailing blanks included: "Answer is: " keeps its space.
  const QStringList Lines = ToQString(Text).split(QLatin1Char('\n'));
  int Width = 0;
  for (const QString& Line : Lines) Width = std::max(Width, Metrics.horizontalAdvance(Line));
  const int Height = Metrics.height() + static_cast<int>(Lines.size() - 1) * Metrics.lineSpacing();
  return {Width, Height};
}

void TQtWidgetSet::SetTabOrder(std::span<TWidgetHandle* const> Stops,
                               std::span<TWidgetHandle* const> Others) {
  QWidget* Previous = nullptr;
  for (TWidgetHandle* Stop : Stops) {
    Stop->Widget().setFocusPolicy(Qt::StrongFocus);
    if (Previous != nullptr) QWidget::setTabOrder(Previous, &Stop->Widget());
    Previous = &Stop->Widget();
  }
  // Controls out of the tab list can still be clicked into.
  for (TWidgetHandle* Other : Others) Other->Widget().setFocusPolicy(Qt::ClickFocus);
}

void TQtWidgetSet::ShowForm(TWidgetHandle* Form, TWidgetHandle* First) {
  // The form's controls are made by now.
  StartupTrace("widgets");
  SetStartupStep("the window's showing");
  QWidget& Window = Form->Widget();
  Window.show();
  StartupTrace("show");
  Window.raise();
  if (First != nullptr) First->Widget().setFocus();
  // Activated once the first frame is on the screen. On X11 Qt puts off the
  // activation of a window not yet mapped until its MapNotify, and then sets
  // the input focus and waits for a round trip to the server before it
  // handles the expose that draws the window (QXcbWindow::requestActivateWindow).
  OnStartupEnd([Shown = QPointer<QWidget>(&Window)] {
    if (Shown != nullptr && Shown->isVisible()) Shown->activateWindow();
  });
  if (!FState.DesktopSettings) {
    // With no address Qt would start a bus of its own.
    const char* Address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const bool SessionBus = !FState.SessionBusLeftOut && Address != nullptr && *Address != '\0';
    FState.DesktopSettings = std::make_unique<TQtDesktopSettings>(SessionBus);
    FState.AccessKeys = std::make_unique<TQtAccessKeys>();
    OnStartupEnd(ApplyWindowIcon);
    OnStartupEnd([Settings = FState.DesktopSettings.get()] { Settings->Start(); });
  }
  // All that is left before the first frame is outside: the window mapped
  // and exposed, then drawn.
  if (!StartupEnded()) {
    SetStartupStep("the first frame",
                   QGuiApplication::platformName() == QLatin1String("xcb")
                       ? "the window manager to map the window, and Qt to draw it"
                       : "the compositor to show the window, and Qt to draw it");
  }
}

void TQtWidgetSet::HideForm(TWidgetHandle* Form) {
  if (Form != nullptr) Form->Widget().hide();
}
