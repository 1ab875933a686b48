#pragma once

#include <exception>
#include <functional>
#include <string>

#include "TComponent.h"
#include "TForm.h"

// The running program: it owns the forms created through it, the first of
// which is the main form, and runs the event loop until it is terminated.
// The widget set reports to it through TApplicationEvents.
class TApplication : public TComponent, public TApplicationEvents {
 public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  DECLARE_CLASS_INFO()

  // Starts the widget set. Throws Exception when there is no window system.
  void Initialize();

  // Allocates a form of class T owned by the application and sets Reference
  // to it before building it, so that its OnCreate handler can already reach
  // it through Reference. The first form becomes the main form. When building
  // fails, Reference is emptied, the main form cleared, the form freed, and
  // the exception passes on.
  template <class T>
  void CreateForm(T*& Reference);

  // Shows the main form and handles events until Terminate, then frees the
  // forms and closes the widget set (Finalize).
  void Run();
  // Handles the events that are waiting, then returns.
  void ProcessMessages();
  // Ends Run once the current event has been handled.
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Frees the forms and closes the widget set; for a program or test that
  // does not end through Run. Nothing native is left afterwards.
  void Finalize();

  TForm* MainForm() const { return FMainForm; }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value);

  // Handles the exception being handled now, from the catch block that a
  // call of a handler is wrapped in: OnException if set, ShowException
  // otherwise. Never throws.
  void HandleException(TObject* Sender) noexcept;
  // The default handling: the error's text in a message box.
  void ShowException(const std::exception& E);
  std::function<void(TObject* Sender, const std::exception& E)> OnException;

  // As closing the main form; with none, Terminate.
  void EndRequested() noexcept override;
  // The default format settings are read again.
  void SettingsChanged() noexcept override;
  void EventFailed() noexcept override { HandleException(nullptr); }
  void Exiting() noexcept override { Finalize(); }

 private:
  friend class TForm;
  void FormDestroyed(TForm* Form);
  void AddForm(TForm* Form);

  TForm* FMainForm = nullptr;
  std::string FTitle;
  bool FInitialized = false;
  bool FTerminated = false;
};

// The program's application object; it exists before main starts.
extern TApplication* Application;

template <class T>
void TApplication::CreateForm(T*& Reference) {
  T* Form = new T(this);
  Reference = Form;
  AddForm(Form);
  try {
    Form->Build();
  } catch (...) {
    Reference = nullptr;
    delete Form;  // clears the main form too
    throw;
  }
}
