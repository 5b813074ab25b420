#include "app.hpp"

#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>

#include "text.hpp"
#include "web.hpp"

namespace kestrel {
namespace {

// Opens web, mail and telephone links with the system's handler when the
// user clicks them with target "_blank" (the link's own or the page's base
// target) or with Ctrl or Shift held; every other link stays in the page.
constexpr const char* kLinkScript = R"JS(
(() => {
  const external = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const path = event.composedPath ? event.composedPath() : [];
    const link = path.find((n) => n instanceof Element && n.matches('a[href], area[href]'));
    if (!link) return;
    const base = document.querySelector('base[target]');
    const target = link.getAttribute('target') || (base ? base.getAttribute('target') : '');
    if (target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try { url = new URL(link.href, document.baseURI); } catch { return; }
    if (!external.has(url.protocol)) return;
    event.preventDefault();
    window.webkit.messageHandlers.kestrel.postMessage({ command: 'open_url', args: { url: url.href } })
      .catch(() => {});
  });
})();
)JS";

std::string dump(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A worker command's outcome on its way to the window's thread, where its
// reply or request belongs.
struct PendingAnswer {
  std::function<void(const Result<nlohmann::json>&)> deliver;
  Result<nlohmann::json> answer;
};

void send_reply(WebKitScriptMessageReply* reply, JSCContext* js,
                const Result<nlohmann::json>& answer) {
  if (!answer) {
    webkit_script_message_reply_return_error_message(reply, answer.error().c_str());
    return;
  }
  const std::string text = dump(answer.value());
  JSCValue* value = jsc_value_new_from_json(js, text.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

gboolean deliver_on_window(gpointer data) {
  std::unique_ptr<PendingAnswer> pending(static_cast<PendingAnswer*>(data));
  pending->deliver(pending->answer);
  return G_SOURCE_REMOVE;
}

// The interface draws flat panels, text and 2D canvas charts and plays no media, so the page is
// painted in memory without GPU compositing or GL: this halves the web process's memory and
// leaves out the setting-up of a GL context at start, which the interface would not gain from.
void use_light_renderer(WebKitSettings* settings) {
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, FALSE);
  webkit_settings_set_enable_media(settings, FALSE);
  webkit_settings_set_enable_webaudio(settings, FALSE);
  // One page that never navigates: there is nothing to go back to.
  webkit_settings_set_enable_page_cache(settings, FALSE);
}

GdkWindowEdge edge_of(const std::string& e) {
  if (e == "n") return GDK_WINDOW_EDGE_NORTH;
  if (e == "s") return GDK_WINDOW_EDGE_SOUTH;
  if (e == "e") return GDK_WINDOW_EDGE_EAST;
  if (e == "w") return GDK_WINDOW_EDGE_WEST;
  if (e == "ne") return GDK_WINDOW_EDGE_NORTH_EAST;
  if (e == "nw") return GDK_WINDOW_EDGE_NORTH_WEST;
  if (e == "se") return GDK_WINDOW_EDGE_SOUTH_EAST;
  return GDK_WINDOW_EDGE_SOUTH_WEST;
}

GtkFileFilter* filter_for(const std::string& name, const std::vector<std::string>& extensions) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, name.c_str());
  for (const auto& ext : extensions) {
    // File names on Linux are case-sensitive; "Report.PDF" is still a PDF.
    std::string pattern = "*.";
    for (char c : ext) {
      if (g_ascii_isalpha(c)) {
        pattern += '[';
        pattern += g_ascii_tolower(c);
        pattern += g_ascii_toupper(c);
        pattern += ']';
      } else {
        pattern += c;
      }
    }
    gtk_file_filter_add_pattern(filter, pattern.c_str());
  }
  return filter;
}

// A native dialog in flight with the page's reply waiting for it.
struct DialogRequest {
  App* app;
  PathPermissions* permissions;
  WebKitScriptMessageReply* reply;
  JSCContext* js;
  bool save;
  bool confirm;
};

void finish_dialog(DialogRequest* request, const Result<nlohmann::json>& answer) {
  send_reply(request->reply, request->js, answer);
  webkit_script_message_reply_unref(request->reply);
  g_object_unref(request->js);
  delete request;
}

void on_file_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* request = static_cast<DialogRequest*>(data);
  nlohmann::json answer(nullptr);
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    if (request->save) {
      if (files) {
        const char* path = static_cast<const char*>(files->data);
        // The user chose this file to write to: it may now be written this run.
        request->permissions->allow(path);
        gchar* shown = g_filename_display_name(path);
        answer = shown;
        g_free(shown);
      }
    } else {
      answer = nlohmann::json::array();
      for (GSList* f = files; f; f = f->next) {
        gchar* shown = g_filename_display_name(static_cast<const char*>(f->data));
        answer.push_back(shown);
        g_free(shown);
      }
    }
    g_slist_free_full(files, g_free);
  }
  finish_dialog(request, answer);
  g_object_unref(dialog);
}

void on_message_dialog_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* request = static_cast<DialogRequest*>(data);
  finish_dialog(request, nlohmann::json(response == GTK_RESPONSE_OK));
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void on_script_dialog_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* script_dialog = static_cast<WebKitScriptDialog*>(data);
  if (webkit_script_dialog_get_dialog_type(script_dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
    webkit_script_dialog_confirm_set_confirmed(script_dialog, response == GTK_RESPONSE_OK);
  }
  webkit_script_dialog_close(script_dialog);
  webkit_script_dialog_unref(script_dialog);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

GtkWidget* message_box(GtkWindow* parent, const char* text, bool confirm) {
  GtkWidget* box = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
      confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_title(GTK_WINDOW(box), "Kestrel");
  return box;
}

// The message as a checked command. Text arguments (a whole document for
// save_state) are taken from the page's value as UTF-8 bytes directly instead
// of going through JSON text and back; the rest travels as JSON.
Result<Command> read_message(JSCValue* value) {
  std::vector<std::pair<std::string, std::string>> texts;
  std::optional<std::string> packed_bytes;
  if (jsc_value_is_object(value) && jsc_value_object_has_property(value, "args")) {
    JSCValue* args = jsc_value_object_get_property(value, "args");
    if (jsc_value_is_object(args) && !jsc_value_is_array(args)) {
      gchar** names = jsc_value_object_enumerate_properties(args);
      for (gchar** name = names; name && *name; ++name) {
        JSCValue* item = jsc_value_object_get_property(args, *name);
        if (jsc_value_is_string(item)) {
          // A lone surrogate would silently become U+FFFD on the way to UTF-8.
          JSCValue* whole = jsc_value_object_invoke_method(item, "isWellFormed", G_TYPE_NONE);
          const bool well_formed = whole && jsc_value_to_boolean(whole);
          if (whole) g_object_unref(whole);
          if (!well_formed) {
            g_object_unref(item);
            g_strfreev(names);
            g_object_unref(args);
            return fail("Ungültige Nachricht: kein gültiger Text");
          }
          GBytes* bytes = jsc_value_to_string_as_bytes(item);
          gsize size = 0;
          const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
          texts.emplace_back(*name, std::string(data ? data : "", size));
          g_bytes_unref(bytes);
          jsc_value_object_delete_property(args, *name);
        } else if (std::string_view(*name) == "data" && jsc_value_is_array(item)) {
          // Bytes arrive as a long list of numbers; JSC packs them into a
          // Uint8Array far faster than JSON would. A list with anything but
          // integers 0 to 255 is left for the argument check to refuse.
          JSCValue* pack = jsc_context_evaluate(
              jsc_value_get_context(item),
              "(a) => { const u = new Uint8Array(a.length); for (let i = 0; i < a.length; i++) {"
              " const v = a[i]; if (typeof v !== 'number' || !Number.isInteger(v) || v < 0 || v > "
              "255) return null;"
              " u[i] = v; } return u; }",
              -1);
          JSCValue* packed =
              pack ? jsc_value_function_call(pack, JSC_TYPE_VALUE, item, G_TYPE_NONE) : nullptr;
          if (packed && jsc_value_is_typed_array(packed)) {
            gsize size = 0;
            const auto* data =
                static_cast<const char*>(jsc_value_typed_array_get_data(packed, &size));
            packed_bytes.emplace(data ? data : "", size);
            jsc_value_object_delete_property(args, *name);
          }
          if (packed) g_object_unref(packed);
          if (pack) g_object_unref(pack);
        }
        g_object_unref(item);
      }
      g_strfreev(names);
    }
    g_object_unref(args);
  }
  gchar* text = jsc_value_to_json(value, 0);
  nlohmann::json message;
  try {
    message = nlohmann::json::parse(text ? text : "null");
  } catch (const nlohmann::json::exception&) {
    g_free(text);
    return fail("Ungültige Nachricht: kein gültiger Text");
  }
  g_free(text);
  if ((!texts.empty() || packed_bytes) && message.is_object() && message["args"].is_object()) {
    for (auto& [name, bytes] : texts) {
      if (!is_valid_utf8(bytes)) return fail("Ungültige Nachricht: kein gültiger Text");
      message["args"][name] = std::move(bytes);
    }
    if (packed_bytes) message["args"]["data"] = nlohmann::json::array();
  }
  auto command = check_command(std::move(message));
  if (command && packed_bytes && command.value().name == "write_binary_file") {
    command.value().bytes = std::move(*packed_bytes);
  }
  return command;
}

}  // namespace

App::App(Options options)
    : options_(std::move(options)),
      data_(default_data_directory()),
      files_(default_data_directory(), permissions_),
      runner_(data_, files_, secrets_) {}

App::~App() { finish_commands(); }

void App::finish_commands() { worker_.finish(); }

Result<void> App::start() {
  if (!has_entry_page()) return fail("die Oberfläche ist nicht im Programm enthalten");

  // WebKit gets folders of its own: by default it would use one named after
  // the program, which is the data directory, and that must stay untouched
  // until the page asks for its document.
  const std::string web_data =
      std::string(g_get_user_data_dir()) + "/" + kApplicationId + ".webkit";
  const std::string web_cache = std::string(g_get_user_cache_dir()) + "/" + kApplicationId;
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", web_data.c_str(), "base-cache-directory", web_cache.c_str(), nullptr);
  // Keys and vaults travel to the service: a certificate the system does not trust ends the
  // connection, never with a question to the user.
  webkit_website_data_manager_set_tls_errors_policy(manager, WEBKIT_TLS_ERRORS_POLICY_FAIL);
  // The web process lets go of its caches above 150 MB and collects its garbage above 200 MB:
  // each language change starts the interface again, and without a limit the discarded pages'
  // memory stays with the process.
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, 250);
  // The strict threshold first: the conservative one must stay below it.
  webkit_memory_pressure_settings_set_strict_threshold(pressure, 0.8);
  webkit_memory_pressure_settings_set_conservative_threshold(pressure, 0.6);
  context_ =
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                      "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(manager);
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_app_scheme(context_, content_security_policy(options_.service.origin),
                      [this](WebKitURISchemeRequest* request) { handle_save_request(request); });
  // Price alerts show system notifications: the interface's own origin may, without a question
  // at every start; WebKit hands them to the desktop's notification service.
  WebKitSecurityOrigin* app_origin =
      webkit_security_origin_new_for_uri(std::string(kEntryUri).c_str());
  GList* allowed = g_list_append(nullptr, app_origin);
  webkit_web_context_initialize_notification_permissions(context_, allowed, nullptr);
  g_list_free(allowed);
  webkit_security_origin_unref(app_origin);
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);
  }

  content_ = webkit_user_content_manager_new();
  g_signal_connect(content_, "script-message-with-reply-received::kestrel", G_CALLBACK(on_message),
                   this);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content_, "kestrel",
                                                                              nullptr)) {
    return fail("der Befehlskanal lässt sich nicht einrichten");
  }
  WebKitUserScript* links =
      webkit_user_script_new(kLinkScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, links);
  webkit_user_script_unref(links);
  // The page learns the service address before its own scripts run.
  const std::string service = service_address_script(options_.service.url);
  WebKitUserScript* address =
      webkit_user_script_new(service.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, address);
  webkit_user_script_unref(address);

  build_window();
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
  webkit_web_view_load_uri(view_, std::string(kEntryUri).c_str());
  return {};
}

void App::build_window() {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, "Kestrel");
  gtk_window_set_role(window, "main");
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_default_size(window, 1320, 880);
  GdkGeometry limits{};
  limits.min_width = 960;
  limits.min_height = 700;
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);

  // The theme's page background shows until the page paints.
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "window { background-color: #0b0b0c; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window_), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, options_.automation);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, options_.automation);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  use_light_renderer(settings);
  view_ = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content_, "settings",
      settings, "is-controlled-by-automation", options_.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  const GdkRGBA background{11 / 255.0, 11 / 255.0, 12 / 255.0, 1.0};
  webkit_web_view_set_background_color(view_, &background);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(on_script_dialog), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission_request), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);
  g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
}

// --- the page channel -------------------------------------------------------

gboolean App::on_message(WebKitUserContentManager*, JSCValue* value,
                         WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<App*>(self)->handle_message(value, reply);
  return TRUE;
}

// Only the interface itself may use the channel. The view never shows
// another origin (navigation away is refused) and the page may not have
// frames, so a message from anywhere else is refused here as well.
bool App::from_interface() const {
  const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  return uri && is_app_uri(uri);
}

void App::handle_message(JSCValue* value, WebKitScriptMessageReply* reply) {
  if (!from_interface()) {
    webkit_script_message_reply_return_error_message(reply, "Befehl von fremder Seite abgelehnt");
    return;
  }
  auto command = read_message(value);
  if (!command) {
    webkit_script_message_reply_return_error_message(reply, command.error().c_str());
    return;
  }
  JSCContext* js = jsc_value_get_context(value);
  if (command.value().runs == Runs::on_window) return run_on_window(command.value(), reply, js);

  webkit_script_message_reply_ref(reply);
  g_object_ref(js);
  run_on_worker(std::move(command).value(), [reply, js](const Result<nlohmann::json>& answer) {
    send_reply(reply, js, answer);
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  });
}

void App::run_on_worker(Command command, Deliver deliver) {
  worker_.post([this, command = std::move(command),
                deliver = std::move(deliver)](SerialWorker::Finished finished) {
    runner_.run(command, [deliver, finished](Result<nlohmann::json> answer) {
      g_main_context_invoke(nullptr, deliver_on_window,
                            new PendingAnswer{deliver, std::move(answer)});
      finished();
    });
  });
}

namespace {

// The posted body, whole: WebKit hands it over from memory.
std::optional<std::string> read_body(WebKitURISchemeRequest* request) {
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (!body) return std::string();
  // The body's size is not announced. Room for a large document is reserved up front: it costs
  // only address space until written, where growing step by step would copy the text into ever
  // new memory, and first touches of memory are the dearest part of a save.
  std::string text;
  text.reserve(std::size_t{256} << 20);
  char chunk[1 << 16];
  gssize n = 0;
  while ((n = g_input_stream_read(body, chunk, sizeof chunk, nullptr, nullptr)) > 0) {
    text.append(chunk, static_cast<size_t>(n));
  }
  g_object_unref(body);
  if (n < 0) return std::nullopt;
  return text;
}

// The save's page load and number from the query, as the command takes them.
nlohmann::json save_order(const char* uri) {
  nlohmann::json order = nlohmann::json::object();
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED_QUERY, nullptr);
  const char* query = parsed ? g_uri_get_query(parsed) : nullptr;
  GHashTable* params =
      query ? g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr) : nullptr;
  if (params) {
    const auto* page = static_cast<const char*>(g_hash_table_lookup(params, "page"));
    const auto* seq = static_cast<const char*>(g_hash_table_lookup(params, "seq"));
    guint64 number = 0;
    if (page && seq && g_ascii_string_to_unsigned(seq, 10, 0, G_MAXINT64, &number, nullptr)) {
      order["page"] = page;
      order["seq"] = number;
    }
    g_hash_table_unref(params);
  }
  if (parsed) g_uri_unref(parsed);
  return order;
}

}  // namespace

// The page's document arrives as the body of a POST instead of a channel
// message: WebKit hands a body over with far fewer copies than a script
// value, which for a document of many megabytes is most of the time of a save.
// The command and its checks are the same as for save_state on the channel.
void App::handle_save_request(WebKitURISchemeRequest* request) {
  if (webkit_uri_scheme_request_get_web_view(request) != view_ || !from_interface()) {
    return finish_text(request, 403, "Forbidden", "Befehl von fremder Seite abgelehnt");
  }
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (!method || std::string_view(method) != "POST") {
    return finish_text(request, 405, "Method Not Allowed", "Nur POST");
  }
  auto body = read_body(request);
  if (!body || !is_valid_utf8(*body)) {
    return finish_text(request, 400, "Bad Request", "Ungültige Nachricht: kein gültiger Text");
  }
  nlohmann::json args = save_order(webkit_uri_scheme_request_get_uri(request));
  args["data"] = std::move(*body);
  auto command = check_command({{"command", "save_state"}, {"args", std::move(args)}});
  if (!command) return finish_text(request, 400, "Bad Request", command.error());

  g_object_ref(request);
  run_on_worker(std::move(command).value(), [request](const Result<nlohmann::json>& answer) {
    if (answer) {
      finish_text(request, 200, "OK", "null");
    } else {
      finish_text(request, 500, "Internal Server Error", answer.error());
    }
    g_object_unref(request);
  });
}

void App::run_on_window(const Command& c, WebKitScriptMessageReply* reply, JSCContext* js) {
  GtkWindow* window = GTK_WINDOW(window_);
  const std::string& n = c.name;
  auto answer = [&](const Result<nlohmann::json>& r) { send_reply(reply, js, r); };

  if (n == "dialog_open" || n == "dialog_save") {
    const bool save = n == "dialog_save";
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        save ? "Speichern" : "Öffnen", window,
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_add_filter(chooser, filter_for(c.text("filterName"), c.texts("extensions")));
    if (save) {
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
      gtk_file_chooser_set_current_name(chooser, c.text("defaultName").c_str());
    }
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    auto* request = new DialogRequest{
        this, &permissions_, webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(js)),
        save, false};
    g_signal_connect(dialog, "response", G_CALLBACK(on_file_dialog_response), request);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    return;
  }
  if (n == "dialog_message") {
    const bool confirm = c.text("kind") == "confirm";
    GtkWidget* box = message_box(window, c.text("message").c_str(), confirm);
    auto* request = new DialogRequest{
        this,  &permissions_, webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(js)),
        false, confirm};
    g_signal_connect(box, "response", G_CALLBACK(on_message_dialog_response), request);
    gtk_widget_show(box);
    return;
  }
  if (n == "open_url") {
    const std::string& url = c.text("url");
    if (!is_external_uri_allowed(url))
      return answer(fail("Diese Adresse wird nicht geöffnet: " + url));
    GError* error = nullptr;
    if (!gtk_show_uri_on_window(window, url.c_str(), GDK_CURRENT_TIME, &error)) {
      std::string text = error ? error->message : "Adresse kann nicht geöffnet werden";
      g_clear_error(&error);
      return answer(fail(text));
    }
    return answer(nlohmann::json(nullptr));
  }
  if (n == "window_minimize") {
    gtk_window_iconify(window);
  } else if (n == "window_toggle_maximize") {
    if (gtk_window_is_maximized(window)) {
      gtk_window_unmaximize(window);
    } else {
      gtk_window_maximize(window);
    }
  } else if (n == "window_close") {
    // Through the page, so that its unload handlers (the last save) run.
    answer(nlohmann::json(nullptr));
    webkit_web_view_try_close(view_);
    return;
  } else if (n == "window_start_drag" || n == "window_start_resize") {
    if (!last_press_.valid) return answer(nlohmann::json(nullptr));
    if (n == "window_start_drag") {
      gtk_window_begin_move_drag(window, static_cast<gint>(last_press_.button), last_press_.x_root,
                                 last_press_.y_root, last_press_.time);
    } else {
      gtk_window_begin_resize_drag(window, edge_of(c.text("edge")),
                                   static_cast<gint>(last_press_.button), last_press_.x_root,
                                   last_press_.y_root, last_press_.time);
    }
  } else if (n == "window_is_maximized") {
    return answer(nlohmann::json(static_cast<bool>(gtk_window_is_maximized(window))));
  }
  answer(nlohmann::json(nullptr));
}

// --- navigation, links and dialogs -----------------------------------------

void App::open_externally(const std::string& uri) {
  if (!is_external_uri_allowed(uri)) return;
  gtk_show_uri_on_window(GTK_WINDOW(window_), uri.c_str(), GDK_CURRENT_TIME, nullptr);
}

gboolean App::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                               WebKitPolicyDecisionType type, gpointer self) {
  auto* app = static_cast<App*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string target = uri ? uri : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      (is_app_uri(target) || target == "about:blank")) {
    return FALSE;
  }
  // The view never leaves the interface and never opens a second window;
  // a web, mail or phone link the user followed goes to the system instead.
  webkit_policy_decision_ignore(decision);
  if (webkit_navigation_action_is_user_gesture(action)) app->open_externally(target);
  return TRUE;
}

gboolean App::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
  auto* app = static_cast<App*>(self);
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  GtkWidget* box = message_box(GTK_WINDOW(app->window_), webkit_script_dialog_get_message(dialog),
                               type == WEBKIT_SCRIPT_DIALOG_CONFIRM);
  g_signal_connect(box, "response", G_CALLBACK(on_script_dialog_response),
                   webkit_script_dialog_ref(dialog));
  gtk_widget_show(box);
  return TRUE;
}

// The page asks for notification permission when the user turns on system notifications for
// price alerts; the view shows nothing but the interface, so the request is its own. Any other
// permission keeps WebKit's default answer (refused).
gboolean App::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return FALSE;
  webkit_permission_request_allow(request);
  return TRUE;
}

// --- the window --------------------------------------------------------------

gboolean App::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  // The page asks to drag or resize from its mousedown handler; GTK needs the
  // press that started it.
  auto& press = static_cast<App*>(self)->last_press_;
  press.button = event->button;
  press.x_root = static_cast<gint>(event->x_root);
  press.y_root = static_cast<gint>(event->y_root);
  press.time = event->time;
  press.valid = true;
  return FALSE;
}

void App::announce_size() {
  if (announce_source_) return;
  announce_source_ = g_idle_add(
      [](gpointer self) -> gboolean {
        auto* app = static_cast<App*>(self);
        app->announce_source_ = 0;
        const std::string script =
            std::string(
                "window.dispatchEvent(new CustomEvent('kestrel:resized', { detail: { maximized: ") +
            (app->maximized_ ? "true" : "false") + " } }));";
        webkit_web_view_evaluate_javascript(app->view_, script.c_str(), -1, nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
        return G_SOURCE_REMOVE;
      },
      this);
}

gboolean App::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  auto* app = static_cast<App*>(self);
  if (event->width != app->last_width_ || event->height != app->last_height_) {
    const bool first = app->last_width_ == 0;
    app->last_width_ = event->width;
    app->last_height_ = event->height;
    if (!first) app->announce_size();
  }
  return FALSE;
}

gboolean App::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* app = static_cast<App*>(self);
  const bool maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  if (maximized != app->maximized_) {
    app->maximized_ = maximized;
    app->announce_size();
  }
  return FALSE;
}

gboolean App::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  // The system's close button: let the page say goodbye first.
  webkit_web_view_try_close(static_cast<App*>(self)->view_);
  return TRUE;
}

void App::on_view_close(WebKitWebView*, gpointer self) {
  auto* app = static_cast<App*>(self);
  if (!app->window_ || app->closing_) return;
  app->closing_ = true;
  // The page's goodbye (its last save, sent from beforeunload) may still be
  // on its way from the web process: hide at once, end a moment later.
  gtk_widget_hide(app->window_);
  g_timeout_add(
      300,
      [](gpointer self) -> gboolean {
        auto* app = static_cast<App*>(self);
        GtkWidget* window = app->window_;
        app->window_ = nullptr;
        gtk_widget_destroy(window);
        return G_SOURCE_REMOVE;
      },
      app);
}

void App::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* app = static_cast<App*>(self);
  if (event != WEBKIT_LOAD_FINISHED || !app->options_.report_first_paint || app->painted_) return;
  app->painted_ = true;
  webkit_web_view_call_async_javascript_function(
      view,
      "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return 1;",
      -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, nullptr);
        if (value) g_object_unref(value);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first-paint-monotonic-ns %lld\n",
                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
      },
      nullptr);
}

// --- automation (WebKitWebDriver) ---------------------------------------------

void App::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                gpointer self) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Kestrel");
  webkit_application_info_set_version(info, 2, 3, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), self);
}

WebKitWebView* App::on_automation_create_view(WebKitAutomationSession*, gpointer self) {
  return static_cast<App*>(self)->view_;
}

}  // namespace kestrel
