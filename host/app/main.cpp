// Kestrel's desktop host: one window with the embedded interface.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app.hpp"
#include "datastore.hpp"

int main(int argc, char** argv) {
  kestrel::Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) {
      options.automation = true;
    } else if (std::strcmp(argv[i], "--report-first-paint") == 0) {
      options.report_first_paint = true;
    } else if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("Kestrel 2.3.0");
      return 0;
    } else if (std::strcmp(argv[i], "--help") == 0) {
      std::puts("Kestrel – Orlan – persönliche Finanzen\nAufruf: kestrel");
      return 0;
    }
  }
  g_set_prgname(kestrel::kApplicationId);
  g_set_application_name("Kestrel");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "Fehler beim Starten von Orlan: keine grafische Oberfläche verfügbar\n");
    return 1;
  }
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
