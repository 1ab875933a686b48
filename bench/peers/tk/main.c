/* The QZV417 window in Tk 8.6: a C program that embeds Tcl and Tk and builds
   the window from a script, so it starts like a native binary, not wish. */
#include <tcl.h>
#include <tk.h>

#include "../answer.h"

static const char* form_script =
    "wm title . {QZV417, vers 07 Oct 17}\n"
    "wm geometry . 265x140+567+285\n"
    /* Tab follows stacking order, which is creation order: Quit, edits, DoIt. */
    "button .buQuit -text Quit -underline 0 -command exit\n"
    "place .buQuit -x 160 -y 64 -width 75 -height 25\n"
    "foreach {name text x y} {edit1 70 8 8 edit2 30 72 8 edit3 10 8 45\n"
    "                         edit4 20 72 45 edit5 40 8 82 edit6 50 72 82} {\n"
    "  entry .$name\n"
    "  .$name insert 0 $text\n"
    "  place .$name -x $x -y $y -width 48 -height 23\n"
    "}\n"
    "button .buDoIt -text DoIt -command {.laAns configure -text [answer]}\n"
    "place .buDoIt -x 160 -y 24 -width 75 -height 25\n"
    "label .laAnsText -text {Answer is: } -bd 0 -padx 0 -pady 0\n"
    "place .laAnsText -x 8 -y 112\n"
    "label .laAns -text ---- -bd 0 -padx 0 -pady 0\n"
    "place .laAns -x 80 -y 112\n"
    "bind . <Alt-Key-q> exit\n";

static int answer_cmd(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  (void)cd;
  (void)objc;
  (void)objv;
  Tcl_SetObjResult(interp, Tcl_NewStringObj(peer_answer(), -1));
  return TCL_OK;
}

int main(int argc, char** argv) {
  (void)argc;
  Tcl_FindExecutable(argv[0]);
  Tcl_Interp* interp = Tcl_CreateInterp();
  if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
    fprintf(stderr, "%s\n", Tcl_GetStringResult(interp));
    return 1;
  }
  Tcl_CreateObjCommand(interp, "answer", answer_cmd, NULL, NULL);
  if (Tcl_Eval(interp, form_script) != TCL_OK) {
    fprintf(stderr, "%s\n", Tcl_GetStringResult(interp));
    return 1;
  }
  Tk_MainLoop();
  Tcl_DeleteInterp(interp);
  return 0;
}
