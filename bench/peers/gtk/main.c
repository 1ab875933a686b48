/* The QZV417 window written straight against GTK 3. */
#include <gtk/gtk.h>

#include "../answer.h"

/* A width of 0 leaves the widget its natural size, so the two labels follow their text; height is
   then ignored as well. Returns w so that a widget can be created, placed and kept in one
   expression. */
static GtkWidget* place(GtkWidget* fixed, GtkWidget* w, int x, int y, int width, int height) {
  gtk_fixed_put(GTK_FIXED(fixed), w, x, y);
  if (width) gtk_widget_set_size_request(w, width, height);
  return w;
}

static void do_it(GtkButton* b, gpointer ans) {
  (void)b;
  gtk_label_set_text(GTK_LABEL(ans), peer_answer());
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  /* Adwaita's entries and buttons are taller than 23 and 25 pixels; without
     this the geometry would not be the window's. */
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(
      css, "entry, button { min-height: 0; min-width: 0; padding-top: 0; padding-bottom: 0; }", -1,
      NULL);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  GtkWidget* form = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(form), "QZV417, vers 07 Oct 17");
  gtk_window_move(GTK_WINDOW(form), 567, 285);
  gtk_window_set_default_size(GTK_WINDOW(form), 265, 140);
  GtkWidget* fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(form), fixed);

  GList* tab_order = NULL;
  GtkWidget* quit = place(fixed, gtk_button_new_with_mnemonic("_Quit"), 160, 64, 75, 25);
  tab_order = g_list_append(tab_order, quit);
  const char* texts[] = {"70", "30", "10", "20", "40", "50"};
  for (int i = 0; i < 6; i++) {
    GtkWidget* e = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(e), texts[i]);
    /* A size request can only raise a widget's minimum, and an entry's default minimum is wider
       than 48 pixels; one character brings it below that. */
    gtk_entry_set_width_chars(GTK_ENTRY(e), 1);
    tab_order =
        g_list_append(tab_order, place(fixed, e, 8 + 64 * (i % 2), 8 + 37 * (i / 2), 48, 23));
  }
  GtkWidget* doIt = place(fixed, gtk_button_new_with_label("DoIt"), 160, 24, 75, 25);
  tab_order = g_list_append(tab_order, doIt);
  place(fixed, gtk_label_new("Answer is: "), 8, 112, 0, 0);
  GtkWidget* ans = place(fixed, gtk_label_new("----"), 80, 112, 0, 0);
  /* Without an explicit chain Tab would follow the positions on screen. The list can be freed
     after the call; the widgets in it belong to the container. */
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(fixed), tab_order);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(tab_order);

  g_signal_connect(doIt, "clicked", G_CALLBACK(do_it), ans);
  /* Swapped hands form to gtk_widget_destroy as its first argument. The window's destroy signal
     then ends gtk_main, so Quit and the title bar's close leave by the same path. */
  g_signal_connect_swapped(quit, "clicked", G_CALLBACK(gtk_widget_destroy), form);
  g_signal_connect(form, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(form);
  gtk_main();
  return 0;
}
