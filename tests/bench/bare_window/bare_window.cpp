// The floor of the window's start: a GTK window of the application's first size holding one WebKitGTK
// view that shows a page of two colours, and nothing more, in the engine's modes the application
// would choose here. window_start.bench.cpp times it as it times the application. With --text-area
// [FILE] the page is a plain text area at 100, 100 holding the file's text (1,000 characters of
// prose without one), focused with the caret at its start: the floor of a key in
// window_screen.bench.cpp. An empty file gives an empty text area, and a small mark in the window's
// far corner to show the page is drawn.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  // The engine's modes the application picks on a machine without a GPU render node, so that the
  // floor is drawn as the application's page is.
  bool render_node = false;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec))
    render_node = render_node || it->path().filename().string().starts_with("renderD");
  if (!render_node) {
    g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
    if (!g_getenv("WEBKIT_FORCE_COMPOSITING_MODE")) g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
  }
  gtk_init(&argc, &argv);
  // Steady scrollbars where the page is drawn without compositing, as the application has them.
  const char* off = g_getenv("WEBKIT_DISABLE_COMPOSITING_MODE");
  if (off && std::strcmp(off, "0") != 0)
    g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
  const bool text_area = argc > 1 && std::strcmp(argv[1], "--text-area") == 0;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  if (text_area) {
    std::string text;
    if (argc > 2) {
      std::ifstream in(argv[2], std::ios::binary);
      std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (char c : held) text += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
    } else {
      while (text.size() < 1000) text += "The footer shows the total of the values, with its label beside it. ";
      text.resize(1000);
    }
    // An empty text area draws nothing the display can tell from the background: a mark in the far
    // corner shows the page is up.
    const std::string mark = text.empty() ? "<div style='position:absolute;right:0;bottom:0;width:16px;height:16px;background:#235'></div>" : "";
    std::string page =
        "<body style='margin:0;background:#fff'>" + mark + "<textarea id=t style='position:absolute;left:100px;top:100px;"
        "width:600px;height:300px;margin:0;padding:0;border:0;outline:0;font:16px sans-serif'>" + text +
        "</textarea><script>const t = document.getElementById('t'); t.focus(); t.setSelectionRange(0, 0);</script></body>";
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page.c_str(), nullptr);
  } else {
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
                              "<body style='margin:0;background:#fff'>"
                              "<div style='width:50%;height:50%;background:#235'></div></body>",
                              nullptr);
  }
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(view);
  gtk_main();
  return 0;
}
