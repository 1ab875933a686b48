// The QZV417 window written straight against FLTK 1.3.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include "../answer.h"

// FLTK boxes do not size to their text; this does what an auto-sized label does.
static void fit(Fl_Box* box) {
  int w = 0, h = 0;
  box->measure_label(w, h);
  box->size(w, h);
}

static Fl_Box* label(int x, int y, const char* text) {
  auto* box = new Fl_Box(x, y, 0, 0, text);
  box->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
  fit(box);
  return box;
}

int main(int argc, char** argv) {
  // FLTK's 14-pixel default is larger than the 9-point text the others draw.
  FL_NORMAL_SIZE = 12;
  auto* form = new Fl_Window(567, 285, 265, 140, "QZV417, vers 07 Oct 17");
  // Children take the focus in the order they are added: Quit, edits, DoIt.
  auto* quit = new Fl_Button(160, 64, 75, 25, "&Quit");
  quit->callback([](Fl_Widget*, void* w) { static_cast<Fl_Window*>(w)->hide(); }, form);
  const char* texts[] = {"70", "30", "10", "20", "40", "50"};
  for (int i = 0; i < 6; i++)
    (new Fl_Input(8 + 64 * (i % 2), 8 + 37 * (i / 2), 48, 23))->value(texts[i]);
  auto* doIt = new Fl_Button(160, 24, 75, 25, "DoIt");
  label(8, 112, "Answer is: ");
  Fl_Box* ans = label(80, 112, "----");
  doIt->callback(
      [](Fl_Widget*, void* a) {
        auto* box = static_cast<Fl_Box*>(a);
        box->copy_label(peer_answer());
        fit(box);
        // The box draws no background, so the window repaints the area under it.
        box->window()->damage(FL_DAMAGE_ALL, box->x(), box->y(), box->w(), box->h());
      },
      ans);
  form->resizable(form);
  form->end();
  form->show(argc, argv);
  return Fl::run();
}
