/* The QZV417 window drawn by hand with Xlib and Xft: the floor that shows what
   an X client must pay at the least for this window with anti-aliased text. */
#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <string.h>

#include "../answer.h"

enum Kind { BUTTON, EDIT, LABEL };

/* A label's w and h stay 0 until paint measures its text. In an edit, text is changed in place by
   key. */
typedef struct {
  enum Kind kind;
  int x, y, w, h;
  char text[32];
} Control;

/* In tab order: Quit, the six edits, DoIt; then the labels. */
static Control controls[] = {
    {BUTTON, 160, 64, 75, 25, "Quit"},    {EDIT, 8, 8, 48, 23, "70"},
    {EDIT, 72, 8, 48, 23, "30"},          {EDIT, 8, 45, 48, 23, "10"},
    {EDIT, 72, 45, 48, 23, "20"},         {EDIT, 8, 82, 48, 23, "40"},
    {EDIT, 72, 82, 48, 23, "50"},         {BUTTON, 160, 24, 75, 25, "DoIt"},
    {LABEL, 8, 112, 0, 0, "Answer is: "}, {LABEL, 80, 112, 0, 0, "----"},
};
/* Indexes into controls, to be kept in step with its order. Tab and hit cover only the first
   FOCUSABLE entries, which leaves out the labels at 8 and 9. */
enum { QUIT = 0, DOIT = 7, ANSWER = 9, FOCUSABLE = 8, COUNT = 10 };

static Display* dpy;
static Window win;
static GC gc;
static XftDraw* draw;
static XftFont* font;
static XftColor ink;
static unsigned long face, light, shadow, white;
/* Both index controls. The focus starts on the first edit; pressed is the control the mouse button
   went down on, or -1. */
static int focus = 1, pressed = -1;

static unsigned long pixel(const char* name) {
  XColor c, exact;
  XAllocNamedColor(dpy, DefaultColormap(dpy, DefaultScreen(dpy)), name, &c, &exact);
  return c.pixel;
}

/* Returns the advance, not the width of the ink, so the trailing space of "Answer is: " counts. */
static int text_width(const char* s) {
  XGlyphInfo g;
  XftTextExtentsUtf8(dpy, font, (const FcChar8*)s, (int)strlen(s), &g);
  return g.xOff;
}

static void bevel(const Control* c, unsigned long top_left, unsigned long bottom_right) {
  XSetForeground(dpy, gc, top_left);
  XDrawLine(dpy, win, gc, c->x, c->y, c->x + c->w - 1, c->y);
  XDrawLine(dpy, win, gc, c->x, c->y, c->x, c->y + c->h - 1);
  XSetForeground(dpy, gc, bottom_right);
  XDrawLine(dpy, win, gc, c->x, c->y + c->h - 1, c->x + c->w - 1, c->y + c->h - 1);
  XDrawLine(dpy, win, gc, c->x + c->w - 1, c->y, c->x + c->w - 1, c->y + c->h - 1);
}

static void paint(int i) {
  Control* c = &controls[i];
  /* Centres the line of text in the control: with h 23, ascent 11 and descent 3 the baseline is y
     + 15, leaving 4 pixels above the text and 5 below. */
  int baseline = c->y + (c->h + font->ascent - font->descent) / 2;
  if (c->kind == LABEL) {
    c->w = text_width(c->text);
    c->h = font->ascent + font->descent;
    baseline = c->y + font->ascent;
    XClearArea(dpy, win, c->x, c->y, c->w, c->h, False);
  } else {
    XSetForeground(dpy, gc, c->kind == EDIT ? white : face);
    XFillRectangle(dpy, win, gc, c->x, c->y, c->w, c->h);
    /* Swapping the two bevel colours turns raised into sunken: an edit is always sunken, a button
       only while pressed. */
    int sunken = c->kind == EDIT || pressed == i;
    bevel(c, sunken ? shadow : light, sunken ? light : shadow);
  }
  int tw = text_width(c->text);
  int x = c->kind == BUTTON ? c->x + (c->w - tw) / 2 : c->x + (c->kind == EDIT ? 4 : 0);
  XftDrawStringUtf8(draw, &ink, font, x, baseline, (const FcChar8*)c->text, (int)strlen(c->text));
  if (c->kind == BUTTON && i == QUIT) { /* the mnemonic's underline */
    XSetForeground(dpy, gc, BlackPixel(dpy, DefaultScreen(dpy)));
    XDrawLine(dpy, win, gc, x, baseline + 2, x + text_width("Q") - 1, baseline + 2);
  }
  if (i == focus) {
    XSetForeground(dpy, gc, BlackPixel(dpy, DefaultScreen(dpy)));
    int cx = x + tw + 1;
    if (c->kind == EDIT) XDrawLine(dpy, win, gc, cx, c->y + 4, cx, c->y + c->h - 5);
  }
}

/* Right and bottom edges are exclusive, so Quit covers x from 160 to 234. Gives -1 where no
   focusable control lies. */
static int hit(int x, int y) {
  for (int i = 0; i < FOCUSABLE; i++)
    if (x >= controls[i].x && x < controls[i].x + controls[i].w && y >= controls[i].y &&
        y < controls[i].y + controls[i].h)
      return i;
  return -1;
}

/* focus changes before the old control is painted, so that its caret disappears. Passing the
   current focus still repaints it, which is how a mouse press shows the button sunken. */
static void set_focus(int i) {
  int old = focus;
  focus = i;
  paint(old);
  paint(focus);
}

/* Returns 0 to end the main loop and 1 to go on; key passes the same result to main. The copy fits
   because both buffers hold 32 bytes. */
static int activate(int i) {
  if (i == QUIT) return 0;
  if (i == DOIT) {
    strcpy(controls[ANSWER].text, peer_answer());
    paint(ANSWER);
  }
  return 1;
}

static int key(XKeyEvent* e) {
  char buf[8];
  KeySym sym;
  int n = XLookupString(e, buf, sizeof buf, &sym, NULL);
  /* Tested before the edit branch, which would otherwise type the q into the focused field. */
  if ((e->state & Mod1Mask) && (sym == XK_q || sym == XK_Q)) return 0;
  if (sym == XK_Tab || sym == XK_ISO_Left_Tab) {
    int back = sym == XK_ISO_Left_Tab || (e->state & ShiftMask);
    /* Going back adds 7 rather than subtracting 1, since % of a negative number is negative in C:
       from Quit, (0 + 7) % 8 gives DoIt, and forward from DoIt 8 % 8 gives Quit. */
    set_focus((focus + (back ? FOCUSABLE - 1 : 1)) % FOCUSABLE);
  } else if (controls[focus].kind == BUTTON && (sym == XK_space || sym == XK_Return)) {
    return activate(focus);
  } else if (controls[focus].kind == EDIT) {
    /* Bytes past the end of the text are always 0, from the initializer or from BackSpace, so an
       appended character needs no terminator written. The length stops at 31 to keep the last one. */
    size_t len = strlen(controls[focus].text);
    if (sym == XK_BackSpace && len)
      controls[focus].text[len - 1] = 0;
    else if (n == 1 && buf[0] >= ' ' && len + 1 < sizeof controls[focus].text)
      controls[focus].text[len] = buf[0];
    paint(focus);
  }
  return 1;
}

int main(void) {
  dpy = XOpenDisplay(NULL);
  if (!dpy) return 1;
  int screen = DefaultScreen(dpy);
  face = pixel("#efefef");
  light = pixel("#ffffff");
  shadow = pixel("#a0a0a0");
  white = light;
  XSetWindowAttributes wa = {.background_pixel = face,
                             .event_mask = ExposureMask | KeyPressMask | ButtonPressMask |
                                           ButtonReleaseMask | StructureNotifyMask};
  win = XCreateWindow(dpy, RootWindow(dpy, screen), 567, 285, 265, 140, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &wa);
  const char* title = "QZV417, vers 07 Oct 17";
  Xutf8SetWMProperties(dpy, win, title, title, NULL, 0, NULL, NULL, NULL);
  XSizeHints hints = {.flags = PPosition | USPosition, .x = 567, .y = 285};
  XSetWMNormalHints(dpy, win, &hints);
  /* Having asked for this protocol, the program gets a ClientMessage when the window manager
     closes the window, instead of losing its connection. */
  Atom del = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(dpy, win, &del, 1);
  gc = XCreateGC(dpy, win, 0, NULL);
  font = XftFontOpenName(dpy, screen, "sans-9");
  draw = XftDrawCreate(dpy, win, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen));
  XftColorAllocName(dpy, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen), "black", &ink);
  XMapWindow(dpy, win);

  for (int running = 1; running;) {
    XEvent ev;
    XNextEvent(dpy, &ev);
    /* A count of 0 marks the last of a run of Expose events, so one full repaint answers them all. */
    if (ev.type == Expose && ev.xexpose.count == 0) {
      for (int i = 0; i < COUNT; i++) paint(i);
    } else if (ev.type == ButtonPress && ev.xbutton.button == Button1) {
      pressed = hit(ev.xbutton.x, ev.xbutton.y);
      if (pressed >= 0) set_focus(pressed);
    } else if (ev.type == ButtonRelease && pressed >= 0) {
      int i = pressed;
      /* Cleared before paint so that the button is drawn raised again. It acts only if the release
         is still over it; dragging off cancels the press. */
      pressed = -1;
      paint(i);
      if (controls[i].kind == BUTTON && hit(ev.xbutton.x, ev.xbutton.y) == i) running = activate(i);
    } else if (ev.type == KeyPress) {
      running = key(&ev.xkey);
    } else if (ev.type == ClientMessage && (Atom)ev.xclient.data.l[0] == del) {
      running = 0;
    }
  }
  XCloseDisplay(dpy);
  return 0;
}
