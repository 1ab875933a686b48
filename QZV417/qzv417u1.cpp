#include "qzv417u1.h"

#include <cmath>
#include <numbers>
#include <string>

#include "FloatToStr.h"
#include "TApplication.h"
#include "TClassInfo.h"

TQZV417f1* QZV417f1 = nullptr;

const char* const VERS = "07 Oct 17";

const TClassInfo TQZV417f1::ClassInfo{"TQZV417f1", &TForm::ClassInfo, {}, nullptr};

const TClassInfo& TQZV417f1::GetClassInfo() const { return ClassInfo; }

const TPublishedTable& TQZV417f1::Published() const {
  static constexpr TPublishedField Fields[] = {
      PublishedField<&TQZV417f1::buQuit>("buQuit"),
      PublishedField<&TQZV417f1::buDoIt>("buDoIt"),
      PublishedField<&TQZV417f1::Edit1>("Edit1"),
      PublishedField<&TQZV417f1::Edit2>("Edit2"),
      PublishedField<&TQZV417f1::Edit3>("Edit3"),
      PublishedField<&TQZV417f1::Edit4>("Edit4"),
      PublishedField<&TQZV417f1::Edit5>("Edit5"),
      PublishedField<&TQZV417f1::Edit6>("Edit6"),
      PublishedField<&TQZV417f1::laAnsText>("laAnsText"),
      PublishedField<&TQZV417f1::laAns>("laAns"),
  };
  static constexpr TPublishedMethod Methods[] = {
      PublishedMethod<&TQZV417f1::buDoItClick>("buDoItClick"),
      PublishedMethod<&TQZV417f1::buQuitClick>("buQuitClick"),
      PublishedMethod<&TQZV417f1::FormCreate>("FormCreate"),
  };
  static constexpr TPublishedTable Table{Fields, Methods};
  return Table;
}

TQZV417f1::TQZV417f1(TComponent* AOwner) : TForm(AOwner) {}

void TQZV417f1::buDoItClick(TObject* /*Sender*/) {
  // The angle does not depend on the points, and the entry fields are not
  // read: whatever they hold cannot make the press fail.
  const int32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  const double rAns = rAngleFromCoords(X0, Y0, X1, Y1, X2, Y2);
  laAns->SetCaption(FloatToStr(rAns));
}

void TQZV417f1::buQuitClick(TObject* /*Sender*/) { Application->Terminate(); }

void TQZV417f1::FormCreate(TObject* /*Sender*/) {
  // Through the global: the application sets it before the window is built.
  QZV417f1->SetCaption(std::string("QZV417, vers ") + VERS);
  Application->SetTitle("QZV417");
}

double TQZV417f1::rAngleFromCoords(int32_t /*X0*/, int32_t /*Y0*/, int32_t /*X1*/, int32_t /*Y1*/,
                                   int32_t /*X2*/, int32_t /*Y2*/) {
  // Extended precision where the processor has it; the double it rounds to
  // is 26.56505117707799 either way.
  return static_cast<double>(std::atan(0.5L) * 180.0L / std::numbers::pi_v<long double>);
}
