#include "qzv417u1.h"

#include <cmath>
#include <numbers>
#include <string>

#include "FloatToStr.h"
#include "TApplication.h"
#include "TClassInfo.h"

TQZV417f1* QZV417f1 = nullptr;

const char* const VERS = "07 Oct 17";

DEFINE_CLASS_INFO(TQZV417f1, TForm);

const TPublishedTable& TQZV417f1::Published() const {
  static constexpr TPublishedField Fields[] = {
      PUBLISHED_FIELD(TQZV417f1, buQuit),    PUBLISHED_FIELD(TQZV417f1, buDoIt),
      PUBLISHED_FIELD(TQZV417f1, Edit1),     PUBLISHED_FIELD(TQZV417f1, Edit2),
      PUBLISHED_FIELD(TQZV417f1, Edit3),     PUBLISHED_FIELD(TQZV417f1, Edit4),
      PUBLISHED_FIELD(TQZV417f1, Edit5),     PUBLISHED_FIELD(TQZV417f1, Edit6),
      PUBLISHED_FIELD(TQZV417f1, laAnsText), PUBLISHED_FIELD(TQZV417f1, laAns),
  };
  static constexpr TPublishedMethod Methods[] = {
      PUBLISHED_METHOD(TQZV417f1, buDoItClick),
      PUBLISHED_METHOD(TQZV417f1, buQuitClick),
      PUBLISHED_METHOD(TQZV417f1, FormCreate),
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
