/*
 * Reads windows from the X server through Xlib and sends keys through XTEST. DisplayLooks keeps
 * one connection for many looks, while the free functions of the same names make a temporary
 * DisplayLooks for each call; both end in windows_on and more_than_one_colour_on. press_key opens
 * a connection of its own. The error handler they install holds for the whole process and stays in
 * place, because Xlib's default one exits the program on an error such as a vanished window.
 */
#include "support/x11_probe.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <memory>

namespace quorvel::testing {

namespace {

struct DisplayClose {
  void operator()(Display* d) const {
    if (d) XCloseDisplay(d);
  }
};
using DisplayPtr = std::unique_ptr<Display, DisplayClose>;

DisplayPtr open_display() { return DisplayPtr(XOpenDisplay(nullptr)); }

std::optional<long> cardinal_property(Display* d, Window w, const char* name) {
  // True means look up only: a name the server has never seen gives None, and then no window can
  // have the property.
  Atom atom = XInternAtom(d, name, True);
  if (atom == None) return std::nullopt;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::optional<long> value;
  if (XGetWindowProperty(d, w, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data && count == 1 && format == 32) {
    // Xlib hands over 32-bit items as an array of long, even where long has 64 bits.
    value = *reinterpret_cast<long*>(data);
  }
  // Xlib may allocate data even when the checks above fail, so it is freed outside them.
  if (data) XFree(data);
  return value;
}

std::string title_of(Display* d, Window w) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  // The length counts units of four bytes, so a title is read up to 4096 bytes. A window without
  // one gives an empty string.
  if (XGetWindowProperty(d, w, net_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data) XFree(data);
  return title;
}

// X errors of windows that vanish while we look are expected; they must not end the test.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

// Looks only at direct children of the root window, and skips those that vanish between the
// listing and the look.
std::vector<XWindowInfo> windows_on(Display* d, int pid) {
  std::vector<XWindowInfo> found;
  Window root = DefaultRootWindow(d), parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return found;
  for (unsigned int i = 0; i < count; ++i) {
    auto owner = cardinal_property(d, children[i], "_NET_WM_PID");
    if (!owner || *owner != pid) continue;
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, children[i], &attrs)) continue;
    // Input-only windows show nothing, and override-redirect ones are typically menus and
    // tooltips.
    if (attrs.c_class != InputOutput || attrs.override_redirect) continue;
    found.push_back({children[i], title_of(d, children[i]), attrs.map_state == IsViewable, attrs.width, attrs.height});
  }
  if (children) XFree(children);
  return found;
}

// Compares every third pixel each way with the top left one and stops at the first difference. A
// 1200 by 800 window takes at most 400 times 267 looks.
bool more_than_one_colour_on(Display* d, unsigned long window) {
  XWindowAttributes attrs;
  // XGetImage fails on a window that is not viewable, so that is ruled out first.
  if (!XGetWindowAttributes(d, window, &attrs) || attrs.map_state != IsViewable) return false;
  XImage* image = XGetImage(d, window, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
  if (!image) return false;
  bool varied = false;
  // The mask keeps the 24 colour bits, so a differing top byte does not count as a colour.
  unsigned long first = XGetPixel(image, 0, 0) & 0xffffff;
  for (int y = 0; y < attrs.height && !varied; y += 3) {
    for (int x = 0; x < attrs.width && !varied; x += 3) {
      varied = (XGetPixel(image, x, y) & 0xffffff) != first;
    }
  }
  XDestroyImage(image);
  return varied;
}

}  // namespace

struct DisplayLooks::Connection {
  DisplayPtr display = open_display();
};

DisplayLooks::DisplayLooks() : connection_(std::make_unique<Connection>()) {
  if (connection_->display) XSetErrorHandler(&ignore_errors);
}

// Defined here because unique_ptr needs the complete Connection to delete it.
DisplayLooks::~DisplayLooks() = default;

bool DisplayLooks::opened() const { return connection_->display != nullptr; }

std::vector<XWindowInfo> DisplayLooks::windows_of(int pid) {
  if (!opened()) return {};
  return windows_on(connection_->display.get(), pid);
}

bool DisplayLooks::shows_more_than_one_colour(unsigned long window) {
  return opened() && more_than_one_colour_on(connection_->display.get(), window);
}

std::vector<XWindowInfo> windows_of(int pid) { return DisplayLooks().windows_of(pid); }

std::optional<XWindowInfo> shown_window(int pid) {
  for (const auto& w : windows_of(pid))
    if (w.viewable && (w.title == "Quorvel" || w.title.ends_with(" — Quorvel"))) return w;
  return std::nullopt;
}

bool shows_more_than_one_colour(unsigned long window) { return DisplayLooks().shows_more_than_one_colour(window); }

bool press_key(unsigned long window, unsigned long keysym, Held held) {
  auto d = open_display();
  int event, error, major, minor;
  if (!d || !XTestQueryExtension(d.get(), &event, &error, &major, &minor)) return false;
  // Set before the focus request, which is an X error when the window is not viewable.
  XSetErrorHandler(&ignore_errors);
  XSetInputFocus(d.get(), window, RevertToParent, CurrentTime);
  std::vector<KeyCode> down;
  if (held.control) down.push_back(XKeysymToKeycode(d.get(), XK_Control_L));
  if (held.shift) down.push_back(XKeysymToKeycode(d.get(), XK_Shift_L));
  for (KeyCode modifier : down) XTestFakeKeyEvent(d.get(), modifier, True, CurrentTime);
  const KeyCode key = XKeysymToKeycode(d.get(), keysym);
  XTestFakeKeyEvent(d.get(), key, True, CurrentTime);
  XTestFakeKeyEvent(d.get(), key, False, CurrentTime);
  // Modifiers come up in reverse order: Control, Shift and key down, then key, Shift and Control
  // up.
  for (auto it = down.rbegin(); it != down.rend(); ++it) XTestFakeKeyEvent(d.get(), *it, False, CurrentTime);
  // Sends the buffered events and waits until the server has handled them, before the connection
  // closes.
  XSync(d.get(), False);
  // A keycode of 0 means the keyboard map has no key for this keysym.
  return key != 0;
}

}  // namespace quorvel::testing
