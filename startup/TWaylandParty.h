#pragma once

#include <string>

#include "Liveness.h"

struct wl_display;
struct wl_registry;
struct wl_callback;

// The Wayland compositor as a party of the liveness watch, on a connection
// of its own (libwayland-client, read without blocking:
// wl_display_prepare_read, wl_display_read_events). The first Ask is the
// round trip Qt's Wayland plugin makes first: the registry, then a sync;
// each later one a sync.
class TWaylandParty : public TParty {
 public:
  // Takes the connected socket Fd, which it closes (when it fails too).
  explicit TWaylandParty(int Fd);
  ~TWaylandParty() override;
  TWaylandParty(const TWaylandParty&) = delete;
  TWaylandParty& operator=(const TWaylandParty&) = delete;

  [[nodiscard]] const char* Name() const noexcept override { return "the Wayland compositor"; }
  bool Ask() noexcept override;
  TAnswer Poll() noexcept override;

  // The connection's socket, to wait on; -1 without one.
  [[nodiscard]] int Fd() const noexcept;
  // After Failed: how ("closed the connection", "spoke no Wayland",
  // "refused: \"...\"").
  [[nodiscard]] const std::string& Problem() const noexcept { return FProblem; }

  // libwayland-client says a compositor's refusal only to its log, which by
  // default goes to stderr as it is: while Keep, the log is kept for
  // Problem; after, each of its lines is written escaped, on a line of its
  // own.
  static void KeepLog(bool Keep);

 private:
  TAnswer Failed();

  wl_display* FDisplay = nullptr;
  wl_registry* FRegistry = nullptr;
  wl_callback* FSync = nullptr;
  bool FDone = false;
  bool FJudged = false;
  std::string FProblem;
};
