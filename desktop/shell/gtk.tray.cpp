/*
 * Shows a status icon with an open and a quit entry through AppIndicator. build writes the glyph
 * to a fresh temporary folder, creates the menu and hands both to the indicator; the destructor
 * releases indicator and menu, then removes the folder. Menu clicks and on_menu_event meet in
 * Impl::dispatch, which maps an item's id to a handler. The menu signals carry a raw Impl pointer,
 * so Impl must stay at one heap address while the menu can fire.
 */
#include "shell/gtk.tray.hpp"

#include <libayatana-appindicator/app-indicator.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "base/paths.hpp"
#include "core/product.hpp"
#include "shell/assets.hpp"
#include "shell/gtk.hpp"
#include "storage/leftovers.hpp"

namespace quorvel::shell {

namespace {

// The indicator looks the image up by name in its folder, so this must stay icon_file without its
// extension.
constexpr const char* icon_name = "quorvel-tray";
constexpr const char* icon_file = "quorvel-tray.png";

}  // namespace

// An empty string stands for both a missing asset and a failed decompression.
std::string tray_glyph_png() {
  const auto* glyph = assets::find(assets::tray(), std::string("/") + icon_file);
  if (!glyph) return {};
  auto png = assets::decompress(*glyph);
  return png ? std::move(*png) : std::string();
}

struct Tray::Impl {
  Handlers handlers;
  AppIndicator* indicator = nullptr;
  GtkWidget* menu = nullptr;
  // Kept in menu order; the widget pointers are borrowed, as the menu owns its items.
  std::vector<std::pair<std::string, GtkWidget*>> items;
  std::filesystem::path icon_folder;

  static void on_activate(GtkMenuItem* item, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    for (const auto& [id, widget] : self->items) {
      if (widget == GTK_WIDGET(item)) self->dispatch(id);
    }
  }

  // An unknown id, the separator's empty one or an unset handler does nothing.
  void dispatch(const std::string& id) {
    if (id == "open" && handlers.open) handlers.open();
    else if (id == "quit" && handlers.quit) handlers.quit();
  }

  void add_item(const std::string& id, const std::string& label) {
    // An empty label makes a separator, which gets no activate signal.
    GtkWidget* item = label.empty() ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label(label.c_str());
    if (!label.empty()) g_signal_connect(item, "activate", G_CALLBACK(&Impl::on_activate), this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    gtk_widget_show(item);
    items.emplace_back(id, item);
  }
};

Tray::Tray(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Tray::~Tray() {
  if (impl_->indicator) g_object_unref(impl_->indicator);
  if (impl_->menu) g_object_unref(impl_->menu);
  std::error_code ec;
  // The error_code overload reports a failed removal through ec instead of throwing from the
  // destructor.
  if (!impl_->icon_folder.empty()) std::filesystem::remove_all(impl_->icon_folder, ec);
}

quorvel::core::Result<std::unique_ptr<Tray>> Tray::build(Handlers handlers) {
  auto impl = std::make_unique<Impl>();
  impl->handlers = std::move(handlers);

  // AppIndicator takes its image from a file: the glyph is written to a private folder of this run,
  // named with its pid so that a later start removes it once a killed run left it.
  std::string tmpl =
      (paths::temp_folder() / (std::string(leftovers::tray_folder.prefix) + std::to_string(::getpid()) + "-XXXXXX"))
          .string();
  // mkdtemp replaces the X's in place, so tmpl holds the real folder path afterwards.
  if (!::mkdtemp(tmpl.data())) return quorvel::core::fail("Couldn't make the tray icon's folder");
  impl->icon_folder = tmpl;
  {
    // The block closes the file before the indicator is pointed at its folder.
    std::ofstream out(impl->icon_folder / icon_file, std::ios::binary);
    out << tray_glyph_png();
    if (!out) return quorvel::core::fail("Couldn't write the tray icon's image");
  }

  std::string name(quorvel::core::product::name);
  impl->menu = gtk_menu_new();
  // A new menu has a floating reference; sinking it gives Impl the reference that the destructor
  // drops.
  g_object_ref_sink(impl->menu);
  impl->add_item("open", "Open " + name);
  impl->add_item("", "");
  impl->add_item("quit", "Quit " + name);

  impl->indicator = app_indicator_new_with_path("quorvel-main", icon_name, APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                impl->icon_folder.c_str());
  if (!impl->indicator) return quorvel::core::fail("Couldn't make the tray icon");
  app_indicator_set_title(impl->indicator, name.c_str());
  app_indicator_set_menu(impl->indicator, GTK_MENU(impl->menu));
  // AppIndicator has no click of its own: the middle click, the one it passes on, opens the window.
  app_indicator_set_secondary_activate_target(impl->indicator, impl->items.front().second);
  app_indicator_set_status(impl->indicator, APP_INDICATOR_STATUS_ACTIVE);
  return std::unique_ptr<Tray>(new Tray(std::move(impl)));
}

void Tray::refresh_image() {
  if (impl_->indicator) app_indicator_set_icon_full(impl_->indicator, icon_name, "Quorvel");
}

std::vector<std::string> Tray::menu_ids() const {
  std::vector<std::string> ids;
  // The separator is included as an empty id, so positions match menu_labels: "open", "", "quit".
  for (const auto& [id, w] : impl_->items) ids.push_back(id);
  return ids;
}

std::vector<std::string> Tray::menu_labels() const {
  std::vector<std::string> labels;
  for (const auto& [id, w] : impl_->items) {
    labels.push_back(GTK_IS_SEPARATOR_MENU_ITEM(w) ? "" : gtk_menu_item_get_label(GTK_MENU_ITEM(w)));
  }
  return labels;
}

void Tray::on_menu_event(const std::string& id) { impl_->dispatch(id); }

}  // namespace quorvel::shell
