// Kestrel's desktop host: one window with the embedded interface.
#include <gtk/gtk.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app.hpp"
#include "command_line.hpp"
#include "datastore.hpp"
#include "service_address.hpp"

namespace {

constexpr int kRefused = 2;

std::optional<std::string> environment(const char* name) {
  const char* value = g_getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void print_help() {
  std::printf(
      "Kestrel – Orlan – persönliche Finanzen\n"
      "Aufruf: kestrel [--service-url ADRESSE]\n"
      "\n"
      "  --service-url ADRESSE  Adresse des Kestrel-Dienstes, z. B. https://kestrel.example.ch\n"
      "                         (eingebaut: %s)\n"
      "  --version              Version anzeigen\n"
      "  --help                 diese Hilfe anzeigen\n"
      "\n"
      "Die Adresse kann auch als Zeile „service-url = ADRESSE“ in\n"
      "$XDG_CONFIG_HOME/kestrel/kestrel.conf (sonst ~/.config/kestrel/kestrel.conf) oder\n"
      "systemweit in kestrel/kestrel.conf unter $XDG_CONFIG_DIRS (sonst /etc/xdg) stehen;\n"
      "die Option geht der eigenen Datei vor, diese der systemweiten.\n"
      "Erlaubt sind https-Adressen, http nur für diesen Computer (127.0.0.1, [::1], localhost).\n",
      KESTREL_SERVICE_URL);
}

// The program does not start with this setting: the reason goes to the terminal and, where
// there is a display, into a message box, since a program started from the menu has no terminal.
int refuse(const std::string& reason, int& argc, char**& argv) {
  std::fprintf(stderr, "Fehler beim Starten von Orlan: %s\n", reason.c_str());
  if (gtk_init_check(&argc, &argv)) {
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                            GTK_BUTTONS_CLOSE, "Kestrel kann nicht starten");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "%s", reason.c_str());
    gtk_window_set_title(GTK_WINDOW(box), "Kestrel");
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
  }
  return kRefused;
}

}  // namespace

int main(int argc, char** argv) {
  g_set_prgname(kestrel::kApplicationId);
  g_set_application_name("Kestrel");
  const auto line =
      kestrel::parse_command_line(std::vector<std::string_view>(argv + 1, argv + argc));
  if (!line) return refuse(line.error(), argc, argv);
  if (line.value().version) {
    std::puts("Kestrel 2.3.0");
    return 0;
  }
  if (line.value().help) {
    print_help();
    return 0;
  }
  // GLib's home folder: $HOME, or the account's entry where HOME is not set.
  const auto files = kestrel::config_files(environment("XDG_CONFIG_HOME"), g_get_home_dir(),
                                           environment("XDG_CONFIG_DIRS"));
  auto service =
      kestrel::resolve_service_address(line.value().service_url, files, KESTREL_SERVICE_URL);
  if (!service) return refuse(service.error(), argc, argv);

  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "Fehler beim Starten von Orlan: keine grafische Oberfläche verfügbar\n");
    return 1;
  }
  kestrel::Options options;
  options.automation = line.value().automation;
  options.report_first_paint = line.value().report_first_paint;
  options.service = std::move(service).value();
  kestrel::App app(options);
  if (auto started = app.start(); !started) {
    std::fprintf(stderr, "Fehler beim Starten von Orlan: %s\n", started.error().c_str());
    return 1;
  }
  gtk_main();
  // The window is gone; the page's last commands still reach the disk.
  app.finish_commands();
  return 0;
}
