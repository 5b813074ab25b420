// The baseline of the start-up benchmark: the smallest WebKitGTK window that
// loads a blank page from a custom scheme, reporting its first paint the same
// way the host does with --report-first-paint.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <ctime>

static void serve(WebKitURISchemeRequest* request, gpointer) {
  static const char page[] =
      "<!doctype html><html><body style=\"background:#0b0b0c\"></body></html>";
  // The length excludes the array's closing NUL, and the page is static, so no destroy function is
  // needed for the data.
  GInputStream* stream = g_memory_input_stream_new_from_data(page, sizeof page - 1, nullptr);
  webkit_uri_scheme_request_finish(request, stream, sizeof page - 1, "text/html");
  g_object_unref(stream);
}

// The script's return value is ignored; the timestamp is in monotonic nanoseconds, for example 2 s
// and 5 ns print as 2000000005.
static void on_painted(GObject* source, GAsyncResult* result, gpointer) {
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, nullptr);
  if (value) g_object_unref(value);
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::printf("first-paint-monotonic-ns %lld\n",
              static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  std::fflush(stdout);
}

static void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  // Only a finished load starts the measurement. Two nested animation frames wait until a frame
  // after the load has been produced, not just scheduled.
  if (event != WEBKIT_LOAD_FINISHED) return;
  webkit_web_view_call_async_javascript_function(
      view,
      "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return 1;",
      -1, nullptr, nullptr, nullptr, nullptr, on_painted, nullptr);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "blank", serve, nullptr, nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // This is the same default size as the host's window, so both paint the same area.
  gtk_window_set_default_size(GTK_WINDOW(window), 1320, 880);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  // The load starts only after the window is shown, so the first paint lands on a visible window.
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "blank://page/");
  gtk_main();
  return 0;
}
