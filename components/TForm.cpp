#include "TForm.h"

#include "Exception.h"
#include "FormResources.h"
#include "TApplication.h"
#include "TClassInfo.h"
#include "TFormReader.h"

bool RequireDerivedFormResource = false;

namespace {
constexpr TPropertyInfo Properties[] = {
    Property<&TForm::SetCaption>("Caption"),
    Property<&TForm::SetClientWidth>("ClientWidth", 0, TForm::MaxCoordinate),
    Property<&TForm::SetClientHeight>("ClientHeight", 0, TForm::MaxCoordinate),
    Property<&TForm::SetOnCreate>("OnCreate"),
    Property<&TForm::SetLCLVersion>("LCLVersion"),
};
constexpr TPublishedTable NothingPublished{};
}  // namespace

DEFINE_CLASS_INFO(TForm, TWinControl, Properties);

const TPublishedTable& TForm::Published() const { return NothingPublished; }

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {}

TForm::~TForm() {
  if (Application != nullptr) Application->FormDestroyed(this);
}

void TForm::Build() {
  const std::string Class(ClassName());
  if (const auto Definition = FindFormResource(Class)) {
    TFormReader::Read(*this, *Definition);
  } else if (RequireDerivedFormResource) {
    throw EResNotFound("form resource " + Class + " not found");
  }
  if (FOnCreate) FOnCreate(this);
}

void TForm::Show() {
  HandleNeeded();
  FVisible = true;
  WidgetSet().ShowForm(*this);
}

void TForm::Close() noexcept {
  if (FVisible && HandleAllocated()) WidgetSet().HideForm(*this);
  FVisible = false;
  if (Application != nullptr && Application->MainForm() == this) Application->Terminate();
}
