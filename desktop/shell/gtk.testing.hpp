#pragma once
// Helpers for the shell's tests: GTK on the test's thread, a loop pumped until something holds, and
// scripts run in a real web view.

#include <chrono>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GtkWidget GtkWidget;

namespace quorvel::shell::testing {

// Initialises GTK once, on the calling thread; false without a display.
bool gtk_ready();

// Runs the GLib loop until pred holds or the limit passes; answers pred's last value.
bool pump_until(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(30));

// Runs the loop for a while, for things that must not happen.
void pump_for(std::chrono::milliseconds time);

// Runs an async function body in the page (it may await; what it returns must be JSON) and answers
// its value, or {"thrown": message} when it threw.
nlohmann::json run_in_page(WebKitWebView* view, const std::string& body,
                           std::chrono::milliseconds limit = std::chrono::seconds(30));

// A primary-button click at a point of the widget, delivered as a real pointer event.
void click(GtkWidget* widget, int x, int y, unsigned modifiers = 0);

}  // namespace quorvel::shell::testing
