// qzvprobe: times a GUI program from outside, as the X server sees it.
//
//   qzvprobe --title CAPTION [--click X,Y --watch X,Y,W,H] [--settle MS]
//            [--timeout MS] [--shot FILE.ppm] [--end close|term] -- PROGRAM ARGS...
//
// It forks and execs PROGRAM, waits for its top-level window (the first one
// mapped whose name is CAPTION), follows the window's drawing through the
// DAMAGE extension, clicks at client point X,Y with XTEST once the drawing has
// settled, times the first damage inside the watched rectangle, then closes
// the window with WM_DELETE_WINDOW (or, with --end term, sends SIGTERM, as a
// session's logout does) and reaps the program with wait4. The peak RSS so
// far (VmHWM) is read from /proc at the first frame, the rest of the memory
// once the first drawing has settled, and the peak at exit from wait4.
// Prints one line of key=value pairs; times are ms since the fork,
// CLOCK_MONOTONIC, and fork_unix_us is the fork on the wall clock (µs since
// 1970, CLOCK_REALTIME), the clock of the programs' own start-up traces.
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "procmem.h"

typedef struct {
  int x, y, w, h;
} Rect;

typedef struct {
  Display* dpy;
  int damage_event;
  const char* title;
  pid_t pid;
  double t0;
  Window win;     // the program's top-level window once mapped
  Damage damage;  // on the root window
  Rect geom;      // its client area on the screen
  double first_damage, first_paint, last_damage, settled;
  Rect watch;
  int watching;  // counting damage inside watch after the click
  double click_at, response;
  int exited, status;
  struct rusage usage;
  long first_frame_hwm_kib;  // VmHWM when the first frame was seen
} Probe;

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// A window may vanish between its CreateNotify and our requests on it.
static int ignore_x_error(Display* dpy, XErrorEvent* e) {
  (void)dpy;
  (void)e;
  return 0;
}

static int parse_ints(const char* s, int* v, int n) {
  for (int i = 0; i < n; i++) {
    char* end;
    v[i] = (int)strtol(s, &end, 10);
    if (end == s || (i + 1 < n && *end != ',') || (i + 1 == n && *end)) return 0;
    s = end + 1;
  }
  return 1;
}

static int name_is(Display* dpy, Window w, const char* title) {
  Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  Atom names[2] = {XInternAtom(dpy, "_NET_WM_NAME", False), XA_WM_NAME};
  for (int i = 0; i < 2; i++) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = NULL;
    if (XGetWindowProperty(dpy, w, names[i], 0, 256, False, i ? XA_STRING : utf8, &type, &format,
                           &n, &after, &data) == Success &&
        data) {
      int same = format == 8 && strlen(title) == n && memcmp(data, title, n) == 0;
      XFree(data);
      if (same) return 1;
    }
  }
  return 0;
}

// A first frame shows the controls, not just a background: anything but one
// flat colour over the whole client area.
static int shows_content(Probe* p) {
  XImage* img = XGetImage(p->dpy, p->win, 0, 0, p->geom.w, p->geom.h, AllPlanes, ZPixmap);
  if (!img) return 0;
  unsigned long first = XGetPixel(img, 0, 0);
  int varied = 0;
  for (int y = 0; y < p->geom.h && !varied; y++)
    for (int x = 0; x < p->geom.w; x++)
      if (XGetPixel(img, x, y) != first) {
        varied = 1;
        break;
      }
  XDestroyImage(img);
  return varied;
}

// Writes the client area as a binary PPM, for seeing that the peers show
// the same window.
static void save_shot(Probe* p, const char* path) {
  XImage* img = XGetImage(p->dpy, p->win, 0, 0, p->geom.w, p->geom.h, AllPlanes, ZPixmap);
  FILE* f = img ? fopen(path, "wb") : NULL;
  if (f) {
    fprintf(f, "P6\n%d %d\n255\n", p->geom.w, p->geom.h);
    for (int y = 0; y < p->geom.h; y++)
      for (int x = 0; x < p->geom.w; x++) {
        unsigned long px = XGetPixel(img, x, y);
        unsigned char rgb[3] = {(unsigned char)((px & img->red_mask) >> 16),
                                (unsigned char)((px & img->green_mask) >> 8),
                                (unsigned char)(px & img->blue_mask)};
        fwrite(rgb, 1, 3, f);
      }
    fclose(f);
  }
  if (img) XDestroyImage(img);
}

static int overlaps(Rect a, XRectangle b) {
  return a.x < b.x + b.width && b.x < a.x + a.w && a.y < b.y + b.height && b.y < a.y + a.h;
}

static void take_window(Probe* p, Window w) {
  XWindowAttributes wa;
  Window child;
  if (!XGetWindowAttributes(p->dpy, w, &wa)) return;
  p->win = w;
  p->geom.w = wa.width;
  p->geom.h = wa.height;
  XTranslateCoordinates(p->dpy, w, wa.root, 0, 0, &p->geom.x, &p->geom.y, &child);
}

static void on_event(Probe* p, XEvent* ev, double t) {
  if (ev->type == p->damage_event + XDamageNotify) {
    XDamageNotifyEvent* d = (XDamageNotifyEvent*)ev;
    // The damage is on the root, made before the fork, so nothing the program
    // draws can come before it; keep what falls on the program's window.
    XRectangle a = d->area;
    if (d->damage != p->damage || !p->win || !overlaps(p->geom, a)) return;
    a.x -= p->geom.x;
    a.y -= p->geom.y;
    if (p->first_damage < 0) p->first_damage = t;
    if (p->first_paint < 0 && shows_content(p)) {
      p->first_paint = t;
      p->first_frame_hwm_kib = proc_hwm_kib(p->pid);
    }
    p->last_damage = t;
    if (p->watching && p->response < 0 && overlaps(p->watch, a)) p->response = t - p->click_at;
  } else if (ev->type == MapNotify && !p->win && !ev->xmap.override_redirect &&
             name_is(p->dpy, ev->xmap.window, p->title)) {
    take_window(p, ev->xmap.window);
  } else if (ev->type == MapNotify && !p->win && !ev->xmap.override_redirect) {
    // Some toolkits map first and name the window just after.
    XSelectInput(p->dpy, ev->xmap.window, PropertyChangeMask);
  } else if (ev->type == PropertyNotify && !p->win &&
             name_is(p->dpy, ev->xproperty.window, p->title)) {
    take_window(p, ev->xproperty.window);
  }
}

static void reap(Probe* p, int options) {
  if (p->exited) return;
  pid_t r = wait4(p->pid, &p->status, options, &p->usage);
  if (r == p->pid) p->exited = 1;
}

// Runs the event loop until done(p) holds or the deadline (ms since fork) passes.
static int pump(Probe* p, int (*done)(Probe*), double deadline) {
  int fd = ConnectionNumber(p->dpy);
  for (;;) {
    while (XPending(p->dpy)) {
      XEvent ev;
      XNextEvent(p->dpy, &ev);
      on_event(p, &ev, now_ms() - p->t0);
    }
    if (done(p)) return 1;
    reap(p, WNOHANG);
    double left = deadline - (now_ms() - p->t0);
    if (p->exited || left <= 0) return 0;
    struct pollfd pfd = {fd, POLLIN, 0};
    poll(&pfd, 1, left < 5 ? (int)left + 1 : 5);
  }
}

static double settle_ms = 200;
static int painted_and_settled(Probe* p) {
  return p->first_paint >= 0 && now_ms() - p->t0 - p->last_damage >= settle_ms;
}
static int answered_and_settled(Probe* p) {
  return p->response >= 0 && now_ms() - p->t0 - p->last_damage >= settle_ms;
}

static void move_pointer(Display* dpy, int x, int y) {
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XSync(dpy, False);
}

static void click(Probe* p, int cx, int cy) {
  // Hovering repaints some buttons; let that pass before the click is timed.
  move_pointer(p->dpy, p->geom.x + cx, p->geom.y + cy);
  p->last_damage = now_ms() - p->t0;
  pump(p, painted_and_settled, p->last_damage + 2000);
  p->watching = 1;
  p->click_at = now_ms() - p->t0;
  XTestFakeButtonEvent(p->dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(p->dpy, 1, False, CurrentTime);
  XFlush(p->dpy);
}

static int close_window(Probe* p) {
  // A window manager marks a window it has mapped NormalState (ICCCM 4.1.3.1);
  // there is none here, and Wine, which waits for that mark before it
  // withdraws a window, would wait 2 s for it on every close. The
  // measurements are all taken by now.
  Atom wm_state = XInternAtom(p->dpy, "WM_STATE", False);
  long normal[2] = {NormalState, None};
  XChangeProperty(p->dpy, p->win, wm_state, wm_state, 32, PropModeReplace, (unsigned char*)normal,
                  2);
  Atom protocols = XInternAtom(p->dpy, "WM_PROTOCOLS", False);
  Atom del = XInternAtom(p->dpy, "WM_DELETE_WINDOW", False);
  XEvent ev = {0};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = p->win;
  ev.xclient.message_type = protocols;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = (long)del;
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(p->dpy, p->win, False, NoEventMask, &ev);
  XSync(p->dpy, False);
  double deadline = now_ms() + 10000;
  while (!p->exited && now_ms() < deadline) {
    reap(p, WNOHANG);
    if (!p->exited) usleep(2000);
  }
  return p->exited;
}

// SIGTERM, for a program that ends as it should on it: exit status 0, or
// death by that signal (its default action).
static int terminate(Probe* p) {
  if (p->pid <= 0 || kill(p->pid, SIGTERM) != 0) return 0;
  double deadline = now_ms() + 10000;
  while (!p->exited && now_ms() < deadline) {
    reap(p, WNOHANG);
    if (!p->exited) usleep(2000);
  }
  return p->exited;
}

static void usage(void) {
  fprintf(stderr,
          "usage: qzvprobe --title CAPTION [--click X,Y --watch X,Y,W,H] [--settle MS] "
          "[--timeout MS] [--shot FILE.ppm] [--end close|term] -- PROGRAM ARGS...\n");
  exit(2);
}

int main(int argc, char** argv) {
  Probe p = {0};
  p.first_damage = p.first_paint = p.last_damage = p.settled = p.response = -1;
  p.first_frame_hwm_kib = -1;
  int click_at[2], has_click = 0;
  const char* shot = NULL;
  double timeout = 30000;
  int by_signal = 0;
  int i = 1;
  for (; i < argc && strcmp(argv[i], "--"); i += 2) {
    if (i + 1 >= argc) usage();
    if (!strcmp(argv[i], "--title"))
      p.title = argv[i + 1];
    else if (!strcmp(argv[i], "--click") && parse_ints(argv[i + 1], click_at, 2))
      has_click = 1;
    else if (!strcmp(argv[i], "--watch") && parse_ints(argv[i + 1], &p.watch.x, 4))
      ;
    else if (!strcmp(argv[i], "--shot"))
      shot = argv[i + 1];
    else if (!strcmp(argv[i], "--settle"))
      settle_ms = atof(argv[i + 1]);
    else if (!strcmp(argv[i], "--timeout"))
      timeout = atof(argv[i + 1]);
    else if (!strcmp(argv[i], "--end") &&
             (!strcmp(argv[i + 1], "close") || !strcmp(argv[i + 1], "term")))
      by_signal = !strcmp(argv[i + 1], "term");
    else
      usage();
  }
  if (!p.title || i + 1 >= argc || (has_click && !p.watch.w)) usage();
  char** cmd = argv + i + 1;

  p.dpy = XOpenDisplay(NULL);
  if (!p.dpy) {
    fprintf(stderr, "qzvprobe: cannot open display\n");
    return 2;
  }
  int ev_base, err_base, major, minor;
  if (!XDamageQueryExtension(p.dpy, &p.damage_event, &err_base) ||
      !XTestQueryExtension(p.dpy, &ev_base, &err_base, &major, &minor)) {
    fprintf(stderr, "qzvprobe: the X server lacks DAMAGE or XTEST\n");
    return 2;
  }
  XSetErrorHandler(ignore_x_error);
  Window root = DefaultRootWindow(p.dpy);
  XSelectInput(p.dpy, root, SubstructureNotifyMask);
  p.damage = XDamageCreate(p.dpy, root, XDamageReportRawRectangles);
  move_pointer(p.dpy, 0, 0);  // so no window starts under the pointer, with focus

  struct timespec wall;
  clock_gettime(CLOCK_REALTIME, &wall);
  p.t0 = now_ms();
  p.pid = fork();
  if (p.pid < 0) return 2;
  if (p.pid == 0) {
    close(ConnectionNumber(p.dpy));
    execvp(cmd[0], cmd);
    _exit(127);
  }

  const char* failure = NULL;
  if (!pump(&p, painted_and_settled, timeout)) failure = p.exited ? "exited-early" : "no-paint";
  ProcMem mem = {0};
  if (!failure) {
    p.settled = p.last_damage;
    mem = proc_mem(p.pid);
    if (has_click) {
      click(&p, click_at[0], click_at[1]);
      if (!pump(&p, answered_and_settled, p.click_at + 5000)) failure = "no-response";
    }
  }
  if (shot && !failure) save_shot(&p, shot);
  move_pointer(p.dpy, 0, 0);
  if (p.win && !(by_signal ? terminate(&p) : close_window(&p)) && !failure)
    failure = "did-not-close";
  if (!p.exited && p.pid > 0) {
    kill(p.pid, SIGKILL);
    reap(&p, 0);
  }
  int ended_well =
      WIFEXITED(p.status) ? WEXITSTATUS(p.status) == 0 : by_signal && WTERMSIG(p.status) == SIGTERM;
  if (!failure && !ended_well) failure = "bad-exit";

  printf("first_damage_ms=%.2f first_paint_ms=%.2f settled_ms=%.2f response_ms=%.2f",
         p.first_damage, p.first_paint, p.settled, p.response);
  printf(" private_kib=%ld private_dirty_kib=%ld rss_kib=%ld file_pmd_kib=%ld", mem.private_kib,
         mem.private_dirty_kib, mem.rss_kib, mem.file_pmd_kib);
  printf(" first_frame_hwm_kib=%ld peak_rss_kib=%ld", p.first_frame_hwm_kib, p.usage.ru_maxrss);
  double cpu = (p.usage.ru_utime.tv_sec + p.usage.ru_stime.tv_sec) * 1e3 +
               (p.usage.ru_utime.tv_usec + p.usage.ru_stime.tv_usec) / 1e3;
  printf(" cpu_ms=%.1f", cpu);
  printf(" fork_unix_us=%lld", (long long)wall.tv_sec * 1000000 + wall.tv_nsec / 1000);
  printf(" geometry=%dx%d+%d+%d", p.geom.w, p.geom.h, p.geom.x, p.geom.y);
  if (WIFEXITED(p.status))
    printf(" exit=%d", WEXITSTATUS(p.status));
  else
    printf(" exit=signal%d", WTERMSIG(p.status));
  printf(" status=%s\n", failure ? failure : "ok");
  return failure ? 1 : 0;
}
