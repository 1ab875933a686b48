#pragma once

#include <windows.h>

#include <memory>
#include <unordered_map>

#include "TWidgetHandle.h"
#include "Win32FontCache.h"
#include "TWidgetSet.h"

// The widget set on plain Win32: forms are windows of a class of its own,
// controls the system's BUTTON, EDIT and STATIC windows, all in the system's
// message font. Everything runs on the thread that called AppInit.
class TWin32WidgetSet final : public TWidgetSet {
 public:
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

  // Win32WidgetSetDisplay.cpp
  TDisplayMetrics DisplayMetrics(TWidgetHandle* Form) override;
  TMargins FrameMargins(TWidgetHandle* Form) override;
  TRect FrameBounds(TWidgetHandle* Form) override;
  void SetClientSize(TWidgetHandle* Form, int32_t Width, int32_t Height) override;
  void SetMinClientSize(TWidgetHandle* Form, int32_t Width, int32_t Height) override;
  void SetFontScale(TWidgetHandle* Form, double Factor) override;
  void SetChildBounds(TWidgetHandle* Form, std::span<const TPlacedWidget> Children) override;

  static constexpr DWORD FormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  static constexpr DWORD FormExStyle = 0;

  // The handle of a window this widget set made, or null for any other.
  TWidgetHandle* FindHandle(HWND Window) const;
  // The application's own window: never shown, its caption is the title.
  HWND ApplicationWindow() const { return FState.ApplicationWindow; }

 private:
  static LRESULT CALLBACK FormProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
  static LRESULT CALLBACK ApplicationProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
  // Every control's window procedure, ahead of its class's.
  static LRESULT CALLBACK ControlProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
  // WM_COMMAND passed back to the peer of the control that sent it; true
  // when that handled it.
  bool Reflect(WPARAM WParam, LPARAM LParam);
  // A message for a form; true when handled (the result is 0), false leaves
  // it to DefWindowProcW.
  bool FormMessage(TWidgetHandle& Form, UINT Message, WPARAM WParam, LPARAM LParam);
  // A message about the display or the message font: the DPI changed, a
  // sizing asks for the minimum size, the metrics changed. True when handled
  // (the result is 0).
  bool DisplayMessage(TWidgetHandle& Form, UINT Message, WPARAM WParam, LPARAM LParam);
  // Gives the form and its controls what its DPI needs: the font, the icons.
  void ApplyDpi(TWidgetHandle& Form, UINT Dpi);
  // WM_DPICHANGED: a DPI no display has changes nothing, and a suggested
  // frame on no screen is left to the layer's placement.
  void DpiChanged(TWidgetHandle& Form, WPARAM WParam, LPARAM LParam);
  // The system's colours or visual style changed (high contrast turned on or
  // off among them): the controls learn of it and the whole form repaints.
  void ColoursChanged(TWidgetHandle& Form, UINT Message, WPARAM WParam, LPARAM LParam);
  // The controls' font for the form's DPI and font factor.
  HFONT ControlFont(const TWidgetHandle& Form);
  HFONT FontFor(HWND Window);
  static TMargins FrameMarginsOf(const TWidgetHandle& Form);
  RECT FrameFor(const TWidgetHandle& Form, int32_t Left, int32_t Top, int32_t Width,
                int32_t Height) const;
  // Makes Handle's window, of the system's class ClassName, and enters it.
  TWidgetHandle* CreateChild(std::unique_ptr<TWidgetHandle> Handle, const TWidgetParams& Params,
                             TWidgetEvents& Events, const wchar_t* ClassName, DWORD Style,
                             DWORD ExStyle);
  // The regional settings changed when WM_SETTINGCHANGE says "intl".
  void SettingChanged(LPARAM LParam);
  void Dispatch(MSG& Message);
  // The form's child that has the focus, kept in the form's handle.
  void SaveFocus(TWidgetHandle& Form);
  // Focuses the kept child, or the first in the tab order.
  void RestoreFocus(TWidgetHandle& Form);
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
    TWin32FontCache Fonts;
    bool Terminated = false;
    // The first form shown takes the show state the program was started
    // with (SW_SHOWDEFAULT); later ones show normally.
    bool ShownFirst = false;
    WORD NextControlId = 0;
    std::unordered_map<HWND, TWidgetHandle*> Handles;
  };
  TState FState;
};
