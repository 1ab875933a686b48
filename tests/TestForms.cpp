/*
 * Supplies the forms that the component tests build. Three of them publish a static table that
 * ties names to their fields and handlers; the fourth has class information only. The handlers do
 * no work of their own: they record senders, counts or the state they found, for a test to look at
 * afterwards.
 */
#include "TestForms.h"

#include "TClassInfo.h"

TBuiltForm* BuiltForm = nullptr;

DEFINE_CLASS_INFO(TTestForm, TForm);
DEFINE_CLASS_INFO(TBuiltForm, TForm);
DEFINE_CLASS_INFO(TBrokenForm, TForm);
DEFINE_CLASS_INFO(TUndefinedForm, TForm);

// The tables are static because a reference to Table is handed out and must outlive the call.
const TPublishedTable& TTestForm::Published() const {
  static constexpr TPublishedField Fields[] = {
      PUBLISHED_FIELD(TTestForm, Button1),
      PUBLISHED_FIELD(TTestForm, Label1),
  };
  static constexpr TPublishedMethod Methods[] = {
      PUBLISHED_METHOD(TTestForm, Button1Click),
      PUBLISHED_METHOD(TTestForm, FormCreate),
  };
  static constexpr TPublishedTable Table{Fields, Methods};
  return Table;
}

void TTestForm::Button1Click(TObject* Sender) { Clicks.push_back(Sender); }
void TTestForm::FormCreate(TObject*) { ++Creates; }

const TPublishedTable& TBuiltForm::Published() const {
  static constexpr TPublishedField Fields[] = {
      PUBLISHED_FIELD(TBuiltForm, Button1),
  };
  static constexpr TPublishedMethod Methods[] = {
      PUBLISHED_METHOD(TBuiltForm, Button1Click),
      PUBLISHED_METHOD(TBuiltForm, FormCreate),
  };
  static constexpr TPublishedTable Table{Fields, Methods};
  return Table;
}

// Does nothing, but has to exist because the table above names it.
void TBuiltForm::Button1Click(TObject*) {}
void TBuiltForm::FormCreate(TObject*) {
  ReferenceDuringCreate = BuiltForm;
  CaptionDuringCreate = Caption();
}

const TPublishedTable& TBrokenForm::Published() const {
  static constexpr TPublishedField Fields[] = {
      PUBLISHED_FIELD(TBrokenForm, Button1),
  };
  static constexpr TPublishedMethod Methods[] = {
      PUBLISHED_METHOD(TBrokenForm, FormCreate),
  };
  static constexpr TPublishedTable Table{Fields, Methods};
  return Table;
}

// The count is a static member, so it can be read without an instance of the form.
void TBrokenForm::FormCreate(TObject*) { ++Creates; }
