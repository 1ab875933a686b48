#pragma once

#include <memory>
#include <string>

#include "TWidgetSet.h"

class QApplication;
class TQtAccessKeys;
class TQtDesktopSettings;
class TQtSignalWatcher;

// The component layer's widgets as Qt 6 Widgets.
class TQtWidgetSet final : public TWidgetSet {
 public:
  TQtWidgetSet();
  ~TQtWidgetSet() override;

  void AppInit(TApplicationEvents& Events) override;
  void AppFinalize() override;
  void AppRun() override;
  void AppProcessMessages() override;
  void AppTerminate() override;
  void AppSetTitle(std::string_view Title) override;
  void ShowErrorMessage(std::string_view Title, std::string_view Text) override;

  TWidgetHandle* CreateForm(const TWidgetParams& Params, TWidgetEvents& Events) override;
  TWidgetHandle* CreateButton(const TWidgetParams& Params, TWidgetEvents& Events) override;
  TWidgetHandle* CreateEdit(const TWidgetParams& Params, TWidgetEvents& Events) override;
  TWidgetHandle* CreateLabel(const TWidgetParams& Params, TWidgetEvents& Events) override;
  void DestroyHandle(TWidgetHandle* Handle) override;
  void SetBounds(TWidgetHandle* Handle, int32_t Left, int32_t Top, int32_t Width,
                 int32_t Height) override;
  void SetText(TWidgetHandle* Handle, std::string_view Text) override;
  std::string GetText(TWidgetHandle* Handle) override;
  TSize TextExtent(TWidgetHandle* Handle, std::string_view Text) override;
  void SetTabOrder(std::span<TWidgetHandle* const> Stops,
                   std::span<TWidgetHandle* const> Others) override;
  void ShowForm(TWidgetHandle* Form, TWidgetHandle* First) override;
  void HideForm(TWidgetHandle* Form) override;

  // TQtWidgetSetDisplay.cpp
  TDisplayMetrics DisplayMetrics(TWidgetHandle* Form) override;
  TMargins FrameMargins(TWidgetHandle* Form) override;
  TRect FrameBounds(TWidgetHandle* Form) override;
  void SetClientSize(TWidgetHandle* Form, int32_t Width, int32_t Height) override;
  void SetMinClientSize(TWidgetHandle* Form, int32_t Width, int32_t Height) override;
  void SetFontScale(TWidgetHandle* Form, double Factor) override;
  void SetChildBounds(TWidgetHandle* Form, std::span<const TPlacedWidget> Children) override;

 private:
  // Everything the widget set keeps between calls.
  struct TState {
    // QApplication keeps references to argc and argv for its whole life:
    // the program's name and the platform to start on.
    int Argc = 3;
    std::string ProgramName;
    std::string PlatformOption = "-platform";
    std::string Platform;
    char* Argv[4] = {nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<QApplication> App;
    std::unique_ptr<TQtSignalWatcher> Signals;
    // Whether start-up left the session bus out, as one that did not answer.
    bool SessionBusLeftOut = false;
    // Made when the first form is shown.
    std::unique_ptr<TQtDesktopSettings> DesktopSettings;
    std::unique_ptr<TQtAccessKeys> AccessKeys;
    // The layer's application, from AppInit to AppFinalize.
    TApplicationEvents* Events = nullptr;
  };
  TState FState;
  // Qt must be gone before its own statics are destroyed at exit; an
  // on_exit handler.
  static void FinalizeAtExit(int Status, void* Unused);
};
