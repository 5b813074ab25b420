// The embedded interface on kestrel://app/: files come from the GResource
// compiled into the program, with their media type and the page's content
// security policy. A POST to kestrel://app/save-state carries the page's
// document to the window (see App::handle_save_request).
#include <gio/gio.h>
#include <libsoup/soup.h>

#include <string>

#include "app.hpp"
#include "web.hpp"

namespace kestrel {
namespace {

constexpr const char* kPrefix = "/ch/kestrel/ui";

// Heap-allocated per registration and passed to WebKit as the scheme's user data; the destroy
// notify in register_app_scheme deletes it, so serve may use it for as long as the scheme stays
// registered.
struct SchemeState {
  std::string csp;
  SaveHandler on_save;
};

}  // namespace

// The memory stream holds its own reference to the bytes, so the local reference is dropped at
// once. The response and the stream are unreferenced only after the request has been finished with
// them.
void finish_text(WebKitURISchemeRequest* request, int status, const char* reason,
                 const std::string& text) {
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(text.size()));
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, "text/plain; charset=utf-8");
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

namespace {

// The checks run in a fixed order. Non-app URIs are refused first. The save path goes to the
// handler before the index default and the resource lookup, so a posted document never reaches the
// resource table.
void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto* state = static_cast<const SchemeState*>(data);
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  if (!is_app_uri(uri)) return finish_text(request, 404, "Not Found", "");
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path == kSavePath) return state->on_save(request);
  // An empty path and "/" both serve the entry page.
  if (path.empty() || path == "/") path = "/index.html";
  // Refuses any path containing "/..", for example "/../x" or "/..hidden", with a 404 before the
  // resource lookup.
  if (path.find("/..") != std::string::npos) return finish_text(request, 404, "Not Found", "");

  GBytes* bytes =
      g_resources_lookup_data((kPrefix + path).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!bytes) return finish_text(request, 404, "Not Found", "");
  const auto size = static_cast<gint64>(g_bytes_get_size(bytes));
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  // From here on only the stream keeps the resource data alive.
  g_bytes_unref(bytes);

  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  // The media type is derived from the path. It is set on the response and repeated in the header
  // map, next to the content security policy and nosniff.
  const std::string type(media_type(path));
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", state->csp.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

// Asks only for the resource's info, so no data is read. The result is false when index.html is
// absent under kPrefix.
bool has_entry_page() {
  return g_resources_get_info((std::string(kPrefix) + "/index.html").c_str(),
                              G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr, nullptr);
}

// The SchemeState created here lives until WebKit calls the destroy lambda.
void register_app_scheme(WebKitWebContext* context, std::string csp, SaveHandler on_save) {
  auto* state = new SchemeState{std::move(csp), std::move(on_save)};
  webkit_web_context_register_uri_scheme(context, "kestrel", serve, state, [](gpointer data) {
    delete static_cast<SchemeState*>(data);
  });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "kestrel");
  // The entry page loads its module script and stylesheet in CORS mode.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "kestrel");
}

}  // namespace kestrel
