#include "QtGtkSettings.h"

#include <dlfcn.h>

void SetGtkPrefersDark(bool Dark) {
  // RTLD_NOLOAD: the theme's GTK, never one loaded here.
  void* Gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (Gtk == nullptr) return;
  // GTK's and GLib's C API: gtk_settings_get_default() and g_object_set().
  using TGetDefault = void* (*)();
  using TSet = void (*)(void*, const char*, ...);
  auto* GetDefault = reinterpret_cast<TGetDefault>(dlsym(Gtk, "gtk_settings_get_default"));
  auto* Set = reinterpret_cast<TSet>(dlsym(Gtk, "g_object_set"));
  if (GetDefault != nullptr && Set != nullptr) {
    if (void* Settings = GetDefault()) {
      // A gboolean, passed as an int through the variable arguments.
      Set(Settings, "gtk-application-prefer-dark-theme", static_cast<int>(Dark), nullptr);
    }
  }
  dlclose(Gtk);
}
