/*
 * Drives the default GLib context by hand, so a test can wait on GTK and WebKit without entering
 * gtk_main. Waiting comes down to pump_until, which iterates the loop on the calling thread; the
 * script and click helpers rely on it, so other pending sources of that context may also run
 * during a call. gtk_ready must have answered true before widgets or views are used.
 */
#include "shell/gtk.testing.hpp"

#include <memory>

#include <optional>
#include <thread>

#include "shell/gtk.hpp"

namespace quorvel::shell::testing {

bool gtk_ready() {
  // The static keeps the first answer, so later calls repeat it without trying again.
  static bool ready = gtk_init_check(nullptr, nullptr);
  return ready;
}

bool pump_until(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    // The limit is checked after pred, so a condition that already holds succeeds even with a zero
    // limit.
    if (std::chrono::steady_clock::now() > until) return false;
    // The iteration doesn't block, so the limit is still noticed when no event arrives; the sleep
    // avoids spinning while idle.
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void pump_for(std::chrono::milliseconds time) {
  auto until = std::chrono::steady_clock::now() + time;
  // The extra second lets the predicate end the wait first: for 30 ms the limit is 1030 ms.
  pump_until([&] { return std::chrono::steady_clock::now() > until; }, time + std::chrono::seconds(1));
}

nlohmann::json run_in_page(WebKitWebView* view, const std::string& body, std::chrono::milliseconds limit) {
  struct Outcome {
    std::optional<nlohmann::json> value;
  };
  // The answer may come after a time-out; it then lands in an outcome nobody reads any more.
  auto outcome = std::make_shared<Outcome>();
  // JSON.stringify gives no string for undefined, so a body without a return value answers null.
  std::string wrapped = "try { const value = await (async () => {" + body +
                        "})(); return JSON.stringify(value === undefined ? null : value); }"
                        " catch (e) { return JSON.stringify({thrown: String(e && e.message || e)}); }";
  webkit_web_view_call_async_javascript_function(
      view, wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // The callback owns this heap-allocated share and frees it on either return path.
        std::unique_ptr<std::shared_ptr<Outcome>> holder(static_cast<std::shared_ptr<Outcome>*>(data));
        Outcome* out = holder->get();
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (!value) {
          out->value = nlohmann::json{{"thrown", error ? error->message : "no value"}};
          if (error) g_error_free(error);
          return;
        }
        char* text = jsc_value_to_string(value);
        // With exceptions off, malformed text gives a discarded value, which still ends the wait.
        out->value = nlohmann::json::parse(text ? text : "null", nullptr, false);
        g_free(text);
        g_object_unref(value);
      },
      new std::shared_ptr<Outcome>(outcome));
  if (!pump_until([&] { return outcome->value.has_value(); }, limit)) return nlohmann::json{{"thrown", "timed out"}};
  return *outcome->value;
}

void click(GtkWidget* widget, int x, int y, unsigned modifiers) {
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    event->button.x_root = x;
    event->button.y_root = y;
    event->button.button = 1;
    // The state describes the moment before the event: button 1 is not yet held at the press, but
    // is at the release.
    event->button.state = modifiers | (type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0);
    gdk_event_set_device(event, gdk_seat_get_pointer(seat));
    gtk_main_do_event(event);
    gdk_event_free(event);
    pump_for(std::chrono::milliseconds(30));
  }
}

}  // namespace quorvel::shell::testing
