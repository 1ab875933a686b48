#pragma once

#include <cstdint>

#include "TButton.h"
#include "TEdit.h"
#include "TForm.h"
#include "TLabel.h"

// The program's window: six entry fields, DoIt, which shows the angle, and
// Quit. Its controls and handlers are bound from qzv417u1.form.
class TQZV417f1 : public TForm {
 public:
  explicit TQZV417f1(TComponent* AOwner);

  DECLARE_CLASS_INFO()
  const TPublishedTable& Published() const override;

  // Published: filled from the stored definition, owned by the window.
  TButton* buQuit = nullptr;
  TButton* buDoIt = nullptr;
  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TEdit* Edit3 = nullptr;
  TEdit* Edit4 = nullptr;
  TEdit* Edit5 = nullptr;
  TEdit* Edit6 = nullptr;
  TLabel* laAnsText = nullptr;
  TLabel* laAns = nullptr;

  void buDoItClick(TObject* Sender);
  void buQuitClick(TObject* Sender);
  void FormCreate(TObject* Sender);

  // The angle in degrees of three points given by their coordinates. It is
  // arctan(1/2) whatever the points are.
  static double rAngleFromCoords(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, int32_t X2,
                                 int32_t Y2);
};

extern TQZV417f1* QZV417f1;

extern const char* const VERS;
