/*
 * Builds the HTTP service. open creates the chat, organisation, note and mandate stores on the
 * account store's database, and install sets the shared handlers on the server before registering
 * each route module against one RouteContext. The shared handlers answer CORS preflights, add CORS
 * and no-store headers to every answer, give library-made errors and thrown exceptions a JSON
 * error body, and log failed requests with their duration. Several handlers capture this, so the
 * Service must outlive the server.
 */
#include "service.h"

#include <chrono>
#include <cstdio>
#include <regex>

#include "account_routes.h"
#include "chat_routes.h"
#include "http_util.h"
#include "mandate_routes.h"
#include "note_routes.h"
#include "org_routes.h"
#include "messages.h"
#include "vault_routes.h"

#ifdef KESTREL_WITH_MARKET
#include "market/market_routes.h"
#endif

namespace kestrel {

using nlohmann::json;

namespace {

// The pre-routing handler sets this and the logger reads it; being thread_local, each worker
// thread keeps the start time of the request it is handling.
thread_local std::chrono::steady_clock::time_point request_started;

}  // namespace

bool allowed_origin(const std::string& origin) {
  if (origin == "kestrel://app") return true;
  static const std::regex loopback(R"(http://(127\.0\.0\.1|localhost):[0-9]{1,5})");
  return std::regex_match(origin, loopback);
}

Result<std::unique_ptr<Service>> Service::open(AccountStore& store, Outbox& outbox, Clock clock,
                                               LogSink log) {
  std::unique_ptr<Service> service(new Service(store, outbox, clock, std::move(log)));
  auto chat = ChatStore::open(store.database());
  // The first store that fails to open ends the call with its failure, and the partly built
  // service is freed with it.
  if (!chat) return chat.failure();
  service->chat_ = std::move(*chat);
  auto org = OrgStore::open(store.database());
  if (!org) return org.failure();
  service->org_ = std::move(*org);
  auto notes = NoteStore::open(store.database());
  if (!notes) return notes.failure();
  service->notes_ = std::move(*notes);
  auto mandates = MandateStore::open(store.database());
  if (!mandates) return mandates.failure();
  service->mandates_ = std::move(*mandates);
  return service;
}

void Service::shared_handlers(httplib::Server& server) {
  server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    request_started = std::chrono::steady_clock::now();
    // Every other method goes on to routing; only OPTIONS preflights are answered here.
    if (req.method != "OPTIONS") return httplib::Server::HandlerResponse::Unhandled;
    // CORS preflight; the post-routing handler adds the origin when it is one of ours.
    res.status = 204;
    // A preflight from another origin still gets 204, but without the allow headers the browser
    // refuses the real request.
    if (allowed_origin(req.get_header_value("Origin"))) {
      res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
      res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
      res.set_header("Access-Control-Max-Age", "600");
    }
    return httplib::Server::HandlerResponse::Handled;
  });

  server.set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    const std::string origin = req.get_header_value("Origin");
    if (allowed_origin(origin)) res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Vary", "Origin");
    res.set_header("Cache-Control", "no-store");
  });

  // Answers the library produces on its own (no route, body too large, unreadable request)
  // get the JSON error shape too.
  server.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // A non-empty body means a route already wrote its own answer, which is left as it is.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const char* text = res.status == 404   ? msg::kNotFound
                           : res.status == 413 ? msg::kTooLarge
                           : res.status >= 500 ? msg::kInternal
                                               : msg::kBadRequest;
        send_error(res, res.status, text);
        return httplib::Server::HandlerResponse::Handled;
      }));

  server.set_exception_handler(
      [this](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown exception";
        try {
          // Rethrowing is the only way to reach the message; anything not derived from
          // std::exception keeps "unknown exception".
          std::rethrow_exception(ep);
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
        }
        ctx_.log("error: " + req.method + " " + req.path + ": " + what);
        send_error(res, 500, msg::kInternal);
      });

  // Failed requests are logged with method, path (no query), status and duration; never
  // headers or bodies, which carry tokens, keys and codes.
  server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    // Only 4xx and 5xx answers are logged.
    if (res.status < 400) return;
    // Measured in microseconds and divided to keep a fraction: 1234 µs becomes 1.234 and prints as
    // "1.2 ms".
    const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - request_started)
                        .count() /
                    1000.0;
    char took[32];
    std::snprintf(took, sizeof took, "%.1f ms", ms);
    ctx_.log(req.method + " " + req.path + " " + std::to_string(res.status) + " " + took);
  });
}

void Service::install(httplib::Server& server) {
  // The shared handlers are set first so that every route registered below is covered by them.
  shared_handlers(server);
  // Start scripts poll this to know the service is up.
  server.Get("/", [](const httplib::Request&, httplib::Response& res) {
    send_json(res, 200, json{{"service", "kestrel"}});
  });
  register_account_routes(server, ctx_, outbox_);
  register_vault_routes(server, ctx_);
  register_chat_routes(server, ctx_, *chat_);
  register_org_routes(server, ctx_, *org_);
  register_note_routes(server, ctx_, *notes_);
  register_mandate_routes(server, ctx_, *mandates_);
#ifdef KESTREL_WITH_MARKET
  // The market routes get only a yes/no session check and the clock, not the RouteContext itself.
  market::register_routes(
      server, [this](const httplib::Request& req) { return ctx_.session_user(req).has_value(); },
      [this] { return ctx_.now(); });
#endif
}

}  // namespace kestrel
