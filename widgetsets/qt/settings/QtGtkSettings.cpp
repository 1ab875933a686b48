#include "QtGtkSettings.h"

#include <dlfcn.h>

namespace {

// GTK's and GLib's C API: gtk_settings_get_default(), g_object_set(),
// g_object_get() and g_free(), from the GTK already loaded (RTLD_NOLOAD),
// never one loaded here.
class TGtk {
 public:
  TGtk() : FHandle(dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD)) {
    if (FHandle == nullptr) return;
    GetDefault = reinterpret_cast<TGetDefault>(dlsym(FHandle, "gtk_settings_get_default"));
    Set = reinterpret_cast<TProperties>(dlsym(FHandle, "g_object_set"));
    Get = reinterpret_cast<TProperties>(dlsym(FHandle, "g_object_get"));
    Free = reinterpret_cast<TFree>(dlsym(FHandle, "g_free"));
  }
  ~TGtk() {
    if (FHandle != nullptr) dlclose(FHandle);
  }
  TGtk(const TGtk&) = delete;
  TGtk& operator=(const TGtk&) = delete;

  void* Settings() const {
    return GetDefault != nullptr && Set != nullptr && Get != nullptr && Free != nullptr
               ? GetDefault()
               : nullptr;
  }

  using TGetDefault = void* (*)();
  using TProperties = void (*)(void*, const char*, ...);
  using TFree = void (*)(void*);
  TGetDefault GetDefault = nullptr;
  TProperties Set = nullptr;
  TProperties Get = nullptr;
  TFree Free = nullptr;

 private:
  void* FHandle;
};

// GNOME's range for its text scaling.
constexpr double MinScaling = 0.5, MaxScaling = 3.0;
constexpr double DesignDpi = 96.0 * 1024.0;

}  // namespace

void SetGtkPrefersDark(bool Dark) {
  const TGtk Gtk;
  // A gboolean, passed as an int through the variable arguments.
  if (void* Settings = Gtk.Settings()) {
    Gtk.Set(Settings, "gtk-application-prefer-dark-theme", static_cast<int>(Dark), nullptr);
  }
}

std::optional<TGtkDesktop> GtkDesktop() {
  const TGtk Gtk;
  void* Settings = Gtk.Settings();
  if (Settings == nullptr) return std::nullopt;
  char* Name = nullptr;
  int Dpi = 0;
  Gtk.Get(Settings, "gtk-font-name", &Name, "gtk-xft-dpi", &Dpi, nullptr);
  if (Name == nullptr) return std::nullopt;
  TGtkDesktop Desktop{Name, Dpi / DesignDpi};
  Gtk.Free(Name);
  // -1 is GTK's "not set"; anything out of GNOME's range no value of its.
  if (!(Desktop.TextScaling >= MinScaling && Desktop.TextScaling <= MaxScaling)) {
    Desktop.TextScaling = 1.0;
  }
  return Desktop;
}
