/*
 * Drives the program from start to shutdown and reports errors that reach it. Initialize starts
 * the widget set and sets FInitialized, which decides whether later calls go to the widget set or
 * only change stored state. Run shows the main form, enters the event loop and ends in Finalize,
 * which can be reached by several routes and so tolerates repeated calls.
 */
#include "TApplication.h"

#include <cstdio>

#include "Exception.h"
#include "TClassInfo.h"
#include "TFormatSettings.h"
#include "TWidgetSet.h"

namespace {
TApplication TheApplication(nullptr);

void WriteToStderr(std::string_view Title, std::string_view Text) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(Title.size()), Title.data(),
               static_cast<int>(Text.size()), Text.data());
}
}  // namespace

TApplication* Application = &TheApplication;

DEFINE_CLASS_INFO(TApplication, TComponent);

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() {
  // Done here, not left to the base destructor, so that FMainForm still exists when a dying form
  // is reported to FormDestroyed.
  Finalize();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  if (FInitialized) return;
  WidgetSet().AppInit(*this);
  FInitialized = true;
  // A title set earlier was only stored, so it is passed on now.
  if (!FTitle.empty()) WidgetSet().AppSetTitle(FTitle);
}

void TApplication::AddForm(TForm* Form) {
  if (FMainForm == nullptr) FMainForm = Form;
}

void TApplication::FormDestroyed(TForm* Form) {
  if (FMainForm == Form) FMainForm = nullptr;
}

void TApplication::Run() {
  if (FMainForm != nullptr && !FTerminated) {
    FMainForm->Show();
    // Checked again because showing the form can run code that calls Terminate; the loop is then
    // never entered.
    if (!FTerminated) WidgetSet().AppRun();
  }
  Finalize();
}

void TApplication::EndRequested() noexcept {
  try {
    if (FMainForm != nullptr) {
      FMainForm->Close();
    } else {
      Terminate();
    }
  } catch (...) {
    HandleException(nullptr);
  }
}

void TApplication::SettingsChanged() noexcept {
  try {
    RefreshDefaultFormatSettings();
  } catch (...) {
    HandleException(nullptr);
  }
}

void TApplication::ProcessMessages() {
  if (FInitialized) WidgetSet().AppProcessMessages();
}

void TApplication::Terminate() {
  FTerminated = true;
  if (FInitialized) WidgetSet().AppTerminate();
}

void TApplication::Finalize() {
  // Forms go first, since controls destroy their handles through the widget set.
  DestroyComponents();
  if (FInitialized) {
    // Cleared before the call, so that a nested or later Finalize does not close the widget set
    // twice.
    FInitialized = false;
    WidgetSet().AppFinalize();
  }
}

void TApplication::SetTitle(const std::string& Value) {
  FTitle = Value;
  if (FInitialized) WidgetSet().AppSetTitle(FTitle);
}

void TApplication::HandleException(TObject* Sender) noexcept {
  const std::exception_ptr Current = std::current_exception();
  // Outside a catch block there is nothing to report.
  if (!Current) return;
  try {
    // The inner try sorts the exception by type; the outer one catches whatever OnException or
    // ShowException throws in turn.
    try {
      std::rethrow_exception(Current);
    } catch (const std::exception& E) {
      if (OnException) {
        OnException(Sender, E);
      } else {
        ShowException(E);
      }
    } catch (...) {
      // Handlers take a std::exception, so anything else, such as a thrown int, is replaced by
      // this one.
      const Exception Unknown("unknown error");
      if (OnException) {
        OnException(Sender, Unknown);
      } else {
        ShowException(Unknown);
      }
    }
  } catch (const std::exception& E) {
    // The handling failed too; stderr is the last place left to say so.
    WriteToStderr(FTitle.empty() ? "error" : FTitle, E.what());
  } catch (...) {
    WriteToStderr(FTitle.empty() ? "error" : FTitle, "unknown error while handling an error");
  }
}

void TApplication::ShowException(const std::exception& E) {
  const std::string_view Title = FTitle.empty() ? std::string_view("Error") : FTitle;
  if (FInitialized) {
    WidgetSet().ShowErrorMessage(Title, E.what());
  } else {
    WriteToStderr(Title, E.what());
  }
}
