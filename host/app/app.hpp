// The desktop window: one frameless GTK window holding the web view that shows
// the embedded interface, the page channel and the platform plug-ins.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "commands.hpp"
#include "datastore.hpp"
#include "files.hpp"
#include "result.hpp"
#include "secrets.hpp"
#include "serial_worker.hpp"
#include "service_address.hpp"

namespace kestrel {

struct Options {
  // Lets WebKitWebDriver drive this window (tests only).
  bool automation = false;
  // Prints the monotonic clock when the page has painted (benchmarks only).
  bool report_first_paint = false;
  // The service the page talks to, as resolved at start-up.
  ServiceAddress service;
};

// Where the page posts its document: the body is the data file's text, the
// query names the save (page=<page load>&seq=<number>).
inline constexpr const char* kSavePath = "/save-state";
using SaveHandler = std::function<void(WebKitURISchemeRequest*)>;
// Serves the embedded interface on kestrel://app/ and hands posted documents
// to `on_save`.
void register_app_scheme(WebKitWebContext* context, std::string csp, SaveHandler on_save);
// Answers a kestrel: request with a plain text body.
void finish_text(WebKitURISchemeRequest* request, int status, const char* reason,
                 const std::string& text);
// Whether the interface's entry page is compiled in.
bool has_entry_page();

class App {
 public:
  explicit App(Options options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Result<void> start();
  // Runs every command that has arrived, so the page's last save reaches the
  // disk before the process ends.
  void finish_commands();

 private:
  friend struct Channel;
  void build_window();
  void handle_message(JSCValue* value, WebKitScriptMessageReply* reply);
  void handle_save_request(WebKitURISchemeRequest* request);
  // Runs a command on the worker; `deliver` gets its outcome on the window's thread.
  using Deliver = std::function<void(const Result<nlohmann::json>&)>;
  void run_on_worker(Command command, Deliver deliver);
  bool from_interface() const;
  void run_on_window(const Command& command, WebKitScriptMessageReply* reply, JSCContext* js);
  void announce_size();
  void open_externally(const std::string& uri);

  static gboolean on_message(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*,
                             gpointer);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer);
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog*, gpointer);
  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest*, gpointer);
  static gboolean on_button_press(GtkWidget*, GdkEventButton*, gpointer);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer);
  static void on_view_close(WebKitWebView*, gpointer);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession*, gpointer);
  static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer);

  Options options_;
  DataStore data_;
  PathPermissions permissions_;
  FileCommands files_;
  SecretStore secrets_;
  CommandRunner runner_;
  SerialWorker worker_;

  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;

  struct Press {
    guint button = 0;
    gint x_root = 0;
    gint y_root = 0;
    guint32 time = 0;
    bool valid = false;
  } last_press_;
  int last_width_ = 0;
  int last_height_ = 0;
  bool maximized_ = false;
  bool size_announced_ = false;
  guint announce_source_ = 0;
  bool painted_ = false;
  bool closing_ = false;
};

}  // namespace kestrel
