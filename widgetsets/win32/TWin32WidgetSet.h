#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "TWidgetHandle.h"
#include "TWidgetSet.h"
#include "TWin32Form.h"

// The widget set on plain Win32: forms are windows of a class of its own
// (TWin32Form), controls the system's BUTTON, EDIT and STATIC windows, all in
// the system's message font. Everything runs on the thread that called
// AppInit. Here: the application and its message loop; the forms and the
// controls in the two files named below.
class TWin32WidgetSet final : public TWidgetSet {
 public:
  void AppInit(TApplicationEvents& Events) override;
  void AppFinalize() override;
  void AppRun() override;
  void AppProcessMessages() override;
  void AppTerminate() override;
  void AppSetTitle(std::string_view Title) override;
  void ShowErrorMessage(std::string_view Title, std::string_view Text) override;

  // TWin32WidgetSetControls.cpp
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

  // TWin32WidgetSetForms.cpp
  TWidgetHandle* CreateForm(const TWidgetParams& Params, TWidgetEvents& Events) override;
  void ShowForm(TWidgetHandle* Form, TWidgetHandle* First) override;
  void HideForm(TWidgetHandle* Form) override;
  TDisplayMetrics DisplayMetrics(TWidgetHandle* Form) override;
  TMargins FrameMargins(TWidgetHandle* Form) override;
  TRect FrameBounds(TWidgetHandle* Form) override;
  void SetClientSize(TWidgetHandle* Form, int32_t Width, int32_t Height) override;
  void SetMinClientSize(TWidgetHandle* Form, int32_t Width, int32_t Height) override;
  void SetFontScale(TWidgetHandle* Form, double Factor) override;
  void SetChildBounds(TWidgetHandle* Form, std::span<const TPlacedWidget> Children) override;

  // The handle of a window this widget set made, or null for any other.
  TWidgetHandle* FindHandle(HWND Window) const;
  // The application's own window: never shown, its caption is the title.
  // Null until the first form has been shown.
  HWND ApplicationWindow() const { return FState.ApplicationWindow; }
  HINSTANCE Instance() const { return FState.Instance; }
  // The system's message font at Dpi; throws Exception when it has none.
  LOGFONTW MessageFont(UINT Dpi) const;
  // The user has chosen another message font: from now on it is read as the
  // control panel has stored it.
  void MessageFontChanged() { FState.MessageFontStored = true; }
  // The regional settings changed when WM_SETTINGCHANGE says "intl".
  void SettingChanged(LPARAM LParam);

 private:
  // The one instance, for the window procedures.
  static TWin32WidgetSet& Self();
  static LRESULT CALLBACK FormProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
  static LRESULT CALLBACK ApplicationProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
  // Every control's procedure, ahead of its class's (SetWindowSubclass), with
  // its peer as Peer.
  static LRESULT CALLBACK ControlProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                                      UINT_PTR Id, DWORD_PTR Peer);
  // Puts ControlProc ahead of the class's procedure of Handle's window;
  // again on a window that has it changes nothing. Throws Exception when it
  // fails.
  void Subclass(TWidgetHandle& Handle) const;
  // Subclasses the controls inside Form: with BeforeShown, only those whose
  // procedure wants it before the form shows.
  void SubclassControls(HWND Form, bool BeforeShown) const;
  // WM_COMMAND passed back to the peer of the control that sent it; true
  // when that handled it.
  bool Reflect(WPARAM WParam, LPARAM LParam);
  // The form Window is in.
  TWin32Form* FormOf(HWND Window) const;
  // The font Window has, else its form's.
  HFONT FontFor(HWND Window) const;
  // The font of Window's form; null, the system's, for a window in no form.
  HFONT FormFont(HWND Window) const;
  // Makes Handle's window, of the system's class ClassName, and enters it.
  TWidgetHandle* CreateChild(std::unique_ptr<TWidgetHandle> Handle, const TWidgetParams& Params,
                             TWidgetEvents& Events, const wchar_t* ClassName, DWORD Style,
                             DWORD ExStyle);
  // Makes the application's window unless it is there; throws Exception
  // when it cannot.
  void CreateApplicationWindow();
  HICON BigIcon() const;
  void GiveIcons(HWND Form) const;
  // The controls' procedures, the icons and the application's window, once
  // Form is shown.
  void FinishShowing(HWND Form);
  // Loads comctl32 and its subclassing unless it has; throws Exception
  // when it cannot.
  void LoadCommonControls();
  void Dispatch(MSG& Message);
  HWND ActiveForm() const;
  void ReleaseResources();

  struct TState {
    // The layer's application, from AppInit to AppFinalize.
    TApplicationEvents* Events = nullptr;
    HINSTANCE Instance = nullptr;
    ATOM FormClass = 0;
    ATOM ApplicationClass = 0;
    // The forms' class's icons, at the system DPI's sizes.
    HICON ClassIcon = nullptr;
    HICON ClassSmallIcon = nullptr;
    HWND ApplicationWindow = nullptr;
    // The application's title, its window's caption once there is one.
    std::u16string Title;
    // The message font has changed since the start (MessageFontChanged).
    bool MessageFontStored = false;
    bool Terminated = false;
    // comctl32 is loaded (LoadCommonControls).
    bool CommonControls = false;
    // The first form shown takes the show state the program was started
    // with (SW_SHOWDEFAULT); later ones show normally.
    bool ShownFirst = false;
    WORD NextControlId = 0;
    std::unordered_map<HWND, TWidgetHandle*> Handles;
  };
  TState FState;
};
