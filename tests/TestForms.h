#pragma once

#include <string>
#include <vector>

#include "TButton.h"
#include "TForm.h"
#include "TLabel.h"

// Small forms for the component tests, each with its own published table.

// Read from texts given by the tests.
class TTestForm : public TForm {
 public:
  using TForm::TForm;
  DECLARE_CLASS_INFO()
  const TPublishedTable& Published() const override;

  TButton* Button1 = nullptr;
  TLabel* Label1 = nullptr;
  void Button1Click(TObject* Sender);
  void FormCreate(TObject* Sender);

  std::vector<TObject*> Clicks;
  int Creates = 0;
};

// Built by CreateForm from tests/forms/TBuiltForm.form; FormCreate records
// what the global reference held while it ran.
class TBuiltForm : public TForm {
 public:
  using TForm::TForm;
  DECLARE_CLASS_INFO()
  const TPublishedTable& Published() const override;

  TButton* Button1 = nullptr;
  void Button1Click(TObject* Sender);
  void FormCreate(TObject* Sender);

  TBuiltForm* ReferenceDuringCreate = nullptr;
  std::string CaptionDuringCreate;
};
extern TBuiltForm* BuiltForm;

// Its definition (tests/forms/TBrokenForm.form) names a missing handler.
class TBrokenForm : public TForm {
 public:
  using TForm::TForm;
  DECLARE_CLASS_INFO()
  const TPublishedTable& Published() const override;

  TButton* Button1 = nullptr;
  void FormCreate(TObject* Sender);
  static inline int Creates = 0;
};

// Has no stored definition at all.
class TUndefinedForm : public TForm {
 public:
  using TForm::TForm;
  DECLARE_CLASS_INFO()
};
