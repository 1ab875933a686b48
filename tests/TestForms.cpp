#include "TestForms.h"

#include "TClassInfo.h"

TBuiltForm* BuiltForm = nullptr;

const TClassInfo TTestForm::ClassInfo{"TTestForm", &TForm::ClassInfo, {}, nullptr};
const TClassInfo TBuiltForm::ClassInfo{"TBuiltForm", &TForm::ClassInfo, {}, nullptr};
const TClassInfo TBrokenForm::ClassInfo{"TBrokenForm", &TForm::ClassInfo, {}, nullptr};
const TClassInfo TUndefinedForm::ClassInfo{"TUndefinedForm", &TForm::ClassInfo, {}, nullptr};

const TPublishedTable& TTestForm::Published() const {
  static constexpr TPublishedField Fields[] = {
      PublishedField<&TTestForm::Button1>("Button1"),
      PublishedField<&TTestForm::Label1>("Label1"),
  };
  static constexpr TPublishedMethod Methods[] = {
      PublishedMethod<&TTestForm::Button1Click>("Button1Click"),
      PublishedMethod<&TTestForm::FormCreate>("FormCreate"),
  };
  static constexpr TPublishedTable Table{Fields, Methods};
  return Table;
}

void TTestForm::Button1Click(TObject* Sender) { Clicks.push_back(Sender); }
void TTestForm::FormCreate(TObject*) { ++Creates; }

const TPublishedTable& TBuiltForm::Published() const {
  static constexpr TPublishedField Fields[] = {
      PublishedField<&TBuiltForm::Button1>("Button1"),
  };
  static constexpr TPublishedMethod Methods[] = {
      PublishedMethod<&TBuiltForm::Button1Click>("Button1Click"),
      PublishedMethod<&TBuiltForm::FormCreate>("FormCreate"),
  };
  static constexpr TPublishedTable Table{Fields, Methods};
  return Table;
}

void TBuiltForm::Button1Click(TObject*) {}
void TBuiltForm::FormCreate(TObject*) {
  ReferenceDuringCreate = BuiltForm;
  CaptionDuringCreate = Caption();
}

const TPublishedTable& TBrokenForm::Published() const {
  static constexpr TPublishedField Fields[] = {
      PublishedField<&TBrokenForm::Button1>("Button1"),
  };
  static constexpr TPublishedMethod Methods[] = {
      PublishedMethod<&TBrokenForm::FormCreate>("FormCreate"),
  };
  static constexpr TPublishedTable Table{Fields, Methods};
  return Table;
}

void TBrokenForm::FormCreate(TObject*) { ++Creates; }
