#pragma once

#include <string>

#include "TPublished.h"
#include "TWinControl.h"

// When true, every form must be built from a stored definition of its own
// class: creating one without fails with EResNotFound.
extern bool RequireDerivedFormResource;

// A top-level window. A class derived from it lists its controls and
// handlers in Published(); Build() then fills them from the stored definition
// of the class and runs OnCreate.
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  DECLARE_CLASS_INFO()
  static constexpr bool AcceptsControls = true;
  TWidgetKind WidgetKind() const override { return TWidgetKind::Form; }
  virtual const TPublishedTable& Published() const;

  // Applies the stored definition of this form's class, then runs OnCreate.
  // Exceptions pass on; the form is then incomplete and should be freed.
  void Build();

  // The client area; Width and Height of a form are the same values.
  int32_t ClientWidth() const { return Width(); }
  int32_t ClientHeight() const { return Height(); }
  void SetClientWidth(int32_t Value) { SetWidth(Value); }
  void SetClientHeight(int32_t Value) { SetHeight(Value); }

  // The version of the component layer a definition was written for.
  const std::string& LCLVersion() const { return FLCLVersion; }
  void SetLCLVersion(const std::string& Value) { FLCLVersion = Value; }

  const TNotifyEvent& OnCreate() const { return FOnCreate; }
  void SetOnCreate(TNotifyEvent Value) { FOnCreate = std::move(Value); }

  void Show();
  bool Visible() const { return FVisible; }
  // Closes the form: hides it, and ends the program if it is the main form.
  // The widget set calls it for the close button, the system menu and
  // Alt+F4.
  void Close() noexcept;

 private:
  std::string FLCLVersion;
  TNotifyEvent FOnCreate;
  bool FVisible = false;
};
