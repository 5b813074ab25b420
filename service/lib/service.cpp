#include "service.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <regex>
#include <vector>

#include "body_buffer.h"
#include "connection_loop.h"
#include "crypto.h"
#include "http_util.h"
#include "json_body.h"
#include "messages.h"
#include "text.h"

#ifdef KESTREL_WITH_MARKET
#include "market/market_routes.h"
#endif

namespace kestrel {

using nlohmann::json;

namespace {

constexpr std::int64_t kMaxKdfIterations = 10'000'000;

void send_failure(httplib::Response& res, const Failure& f) {
  json body = f.extra.is_object() ? f.extra : json::object();
  body["error"] = f.message;
  send_json(res, f.status, body);
}

json user_json(const User& u) {
  return json{{"id", u.id},
              {"email", u.email},
              {"displayName", u.display_name},
              {"createdAt", iso_instant(u.created_at)}};
}

bool is_lower_hex(const std::string& s, std::size_t length) {
  if (s.size() != length) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

Failure bad_field(const std::string& name) { return fail(400, msg::fill(msg::kBadField, name)); }

Result<std::string> auth_key_field(const BodyObject& body) {
  auto key = body.text("authKey");
  if (!key || !is_lower_hex(*key, 64)) return bad_field("authKey");
  return *key;
}

// A base64 field whose decoded length lies within [min, max]; it refers into the body.
Result<std::string_view> base64_field(const BodyObject& body, const std::string& name,
                                      std::size_t min, std::size_t max) {
  auto value = body.text_view(name);
  if (!value) return bad_field(name);
  const auto size = crypto::base64_decoded_size(*value);
  if (!size || *size < min || *size > max) return bad_field(name);
  return *value;
}

Result<std::int64_t> integer_field(const BodyObject& body, const std::string& name,
                                   std::int64_t min, std::int64_t max) {
  auto value = body.integer(name);
  if (!value || *value < min || *value > max) return bad_field(name);
  return *value;
}

// Reads the whole request body into `body`. False when it could not be read; the answer's
// status is then set (413 past the body limit, 400 otherwise).
bool read_body(const httplib::ContentReader& read, BodyBuffer& body, httplib::Response& res) {
  bool too_large = false;
  const bool ok = read([&](const char* data, std::size_t size) {
    if (body.append(data, size)) return true;
    too_large = true;
    return false;
  });
  if (too_large) res.status = 413;
  return ok;
}

// The GET /vault answer: the JSON around the ciphertext, and the ciphertext read from its file
// in small pieces as the connection takes them.
class VaultAnswer {
 public:
  VaultAnswer(std::string head, StoredFile file) : head_(std::move(head)), file_(std::move(file)) {}

  std::size_t length() const { return head_.size() + file_.size + kTail.size(); }

  bool provide(std::size_t offset, httplib::DataSink& sink) {
    if (offset < head_.size()) return sink.write(head_.data() + offset, head_.size() - offset);
    offset -= head_.size();
    if (offset < file_.size) {
      buffer_.resize(kChunk);
      const std::size_t want = std::min<std::uint64_t>(kChunk, file_.size - offset);
      const ssize_t got =
          ::pread(file_.handle.get(), buffer_.data(), want, static_cast<off_t>(offset));
      if (got <= 0) return false;  // the stored file is shorter than it was: drop the connection
      return sink.write(buffer_.data(), static_cast<std::size_t>(got));
    }
    offset -= file_.size;
    return sink.write(kTail.data() + offset, kTail.size() - offset);
  }

 private:
  static constexpr std::size_t kChunk = 256 * 1024;
  static constexpr std::string_view kTail = "\"}";
  std::string head_;
  StoredFile file_;
  std::vector<char> buffer_;
};

// A display name: one line of at most 100 code points.
bool valid_display_name(const std::string& name) {
  if (!valid_one_line(name)) return false;
  std::size_t count = 0;
  for (unsigned char c : name)
    if ((c & 0xc0) != 0x80) ++count;
  return count <= 100;
}

}  // namespace

bool allowed_origin(const std::string& origin) {
  if (origin == "kestrel://app") return true;
  static const std::regex loopback(R"(http://(127\.0\.0\.1|localhost):[0-9]{1,5})");
  return std::regex_match(origin, loopback);
}

Service::Service(AccountStore& store, Outbox& outbox, Clock clock, LogSink log)
    : store_(store), outbox_(outbox), clock_(clock), log_(std::move(log)) {}

std::optional<std::string> Service::session_user(const httplib::Request& req) {
  const std::string header = req.get_header_value("Authorization");
  constexpr std::string_view scheme = "Bearer ";
  if (header.size() <= scheme.size() || header.compare(0, scheme.size(), scheme) != 0)
    return std::nullopt;
  const std::string token = header.substr(scheme.size());
  if (!is_lower_hex(token, 64)) return std::nullopt;
  return store_.authorise(token, clock_.now_ms());
}

bool Service::send_code(const IssuedCode& issued, httplib::Response& res) {
  const CodeMail mail = code_mail(issued.code, issued.registration);
  auto path = outbox_.deliver(issued.email, mail.subject, mail.body);
  if (!path) {
    log_("outbox: " + path.failure().message);
    send_error(res, 500, msg::kMailFailed);
    return false;
  }
  log_("outbox: code mail to " + issued.email + " written to " + *path);
  return true;
}

void Service::auth_routes(httplib::Server& server) {
  auto start = [this](bool registration) {
    return [this, registration](const httplib::Request& req, httplib::Response& res) {
      auto body = BodyObject::parse(req.body);
      if (!body) return send_failure(res, body.failure());
      auto typed = body->text("email");
      auto email = typed ? trimmed_email(*typed) : std::nullopt;
      if (!email) return send_error(res, 400, msg::kBadEmail);
      auto key = auth_key_field(*body);
      if (!key) return send_failure(res, key.failure());
      const std::int64_t now = clock_.now_ms();
      // Counted before the key is checked: an unknown address and a wrong key meet the limit
      // alike.
      if (auto limited = limits_.address(email_key(*email), now))
        return send_failure(res, *limited);
      auto issued = registration ? store_.start_registration(email_key(*email), *email, *key, now)
                                 : store_.start_login(email_key(*email), *key, now);
      if (!issued) return send_failure(res, issued.failure());
      if (send_code(*issued, res)) send_json(res, 200, json{{"challengeId", issued->challenge_id}});
    };
  };
  server.Post("/auth/register", start(true));
  server.Post("/auth/login", start(false));

  server.Post("/auth/verify", [this](const httplib::Request& req, httplib::Response& res) {
    auto body = BodyObject::parse(req.body);
    if (!body) return send_failure(res, body.failure());
    auto id = body->text("challengeId");
    if (!id || id->empty() || id->size() > 64) return send_failure(res, bad_field("challengeId"));
    auto code = body->text("code");
    if (!code || code->size() != 6 || code->find_first_not_of("0123456789") != std::string::npos)
      return send_failure(res, bad_field("code"));
    // Each challenge allows a few tries; this bounds the tries over all challenges for one
    // address, which anyone may start.
    if (auto address = store_.challenge_email_key(*id))
      if (auto limited = limits_.code_checks(*address, clock_.now_ms()))
        return send_failure(res, *limited);
    auto signed_in = store_.verify(*id, *code, clock_.now_ms());
    if (!signed_in) return send_failure(res, signed_in.failure());
    send_json(res, 200, json{{"token", signed_in->token}, {"user", user_json(signed_in->user)}});
  });

  server.Post("/auth/resend", [this](const httplib::Request& req, httplib::Response& res) {
    auto body = BodyObject::parse(req.body);
    if (!body) return send_failure(res, body.failure());
    auto id = body->text("challengeId");
    if (!id || id->empty() || id->size() > 64) return send_failure(res, bad_field("challengeId"));
    auto issued = store_.resend(*id, clock_.now_ms());
    if (!issued) return send_failure(res, issued.failure());
    if (send_code(*issued, res)) send_json(res, 200, json::object());
  });

  server.Post("/auth/logout", [this](const httplib::Request& req, httplib::Response& res) {
    if (!session_user(req)) return send_error(res, 401, error_unauthorised());
    store_.logout(req.get_header_value("Authorization").substr(7));
    send_json(res, 200, json::object());
  });
}

void Service::account_routes(httplib::Server& server) {
  server.Get("/me", [this](const httplib::Request& req, httplib::Response& res) {
    auto uid = session_user(req);
    if (!uid) return send_error(res, 401, error_unauthorised());
    auto user = store_.user(*uid);
    if (!user) return send_failure(res, user.failure());
    json out = user_json(*user);
    const auto meta = store_.vault_meta(*uid);
    out["vault"] =
        meta ? json{{"version", meta->version}, {"updatedAt", iso_instant(meta->updated_at)}}
             : json(nullptr);
    send_json(res, 200, out);
  });

  server.Post("/me/delete", [this](const httplib::Request& req, httplib::Response& res) {
    auto uid = session_user(req);
    if (!uid) return send_error(res, 401, error_unauthorised());
    auto body = BodyObject::parse(req.body);
    if (!body) return send_failure(res, body.failure());
    auto key = auth_key_field(*body);
    if (!key) return send_failure(res, key.failure());
    auto done = store_.delete_account(*uid, *key);
    if (!done) return send_failure(res, done.failure());
    log_("account " + *uid + " deleted");
    send_json(res, 200, json::object());
  });
}

void Service::vault_routes(httplib::Server& server) {
  server.Get("/vault", [this](const httplib::Request& req, httplib::Response& res) {
    auto uid = session_user(req);
    if (!uid) return send_error(res, 401, error_unauthorised());
    auto vault = store_.vault(*uid);
    if (!vault) return send_failure(res, vault.failure());
    // Every text field is base64 (validated on the way in), so it needs no JSON escaping; the
    // ciphertext goes from its file to the connection without being held in memory.
    const VaultFields& f = vault->fields;
    std::string head = "{\"version\":" + std::to_string(vault->meta.version);
    head += ",\"updatedAt\":\"" + iso_instant(vault->meta.updated_at) + "\"";
    head += ",\"wrappedKey\":\"" + f.wrapped_key + "\"";
    head += ",\"wrapIv\":\"" + f.wrap_iv + "\"";
    head += ",\"kdfSalt\":\"" + f.kdf_salt + "\"";
    head += ",\"kdfIterations\":" + std::to_string(f.kdf_iterations);
    head += ",\"iv\":\"" + f.iv + "\"";
    head += ",\"ciphertext\":\"";
    auto answer = std::make_shared<VaultAnswer>(std::move(head), std::move(vault->ciphertext));
    res.status = 200;
    res.set_content_provider(answer->length(), "application/json; charset=utf-8",
                             [answer](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               return answer->provide(offset, sink);
                             });
  });

  server.Put("/vault", [this](const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& read) {
    auto uid = session_user(req);
    if (!uid) {
      // The body is still read (and dropped), so the connection stays in step for the next
      // request; a body past the limit keeps its 413.
      if (read([](const char*, std::size_t) { return true; }))
        send_error(res, 401, error_unauthorised());
      return;
    }
    BodyBuffer text(kMaxBodyBytes);
    if (!text.usable()) {
      if (read([](const char*, std::size_t) { return true; })) send_error(res, 500, msg::kInternal);
      return;
    }
    if (!read_body(read, text, res)) return;
    auto body = BodyObject::parse(text.view());
    if (!body) return send_failure(res, body.failure());
    VaultFields f;
    auto base = integer_field(*body, "baseVersion", 0, INT64_MAX);
    if (!base) return send_failure(res, base.failure());
    auto wrapped = base64_field(*body, "wrappedKey", 48, 48);
    if (!wrapped) return send_failure(res, wrapped.failure());
    auto wrap_iv = base64_field(*body, "wrapIv", 12, 12);
    if (!wrap_iv) return send_failure(res, wrap_iv.failure());
    auto salt = base64_field(*body, "kdfSalt", 16, 16);
    if (!salt) return send_failure(res, salt.failure());
    auto iterations = integer_field(*body, "kdfIterations", 1, kMaxKdfIterations);
    if (!iterations) return send_failure(res, iterations.failure());
    auto iv = base64_field(*body, "iv", 12, 12);
    if (!iv) return send_failure(res, iv.failure());
    auto ciphertext = base64_field(*body, "ciphertext", 16, SIZE_MAX);
    if (!ciphertext) return send_failure(res, ciphertext.failure());
    f.wrapped_key = *wrapped;
    f.wrap_iv = *wrap_iv;
    f.kdf_salt = *salt;
    f.kdf_iterations = *iterations;
    f.iv = *iv;
    auto meta = store_.put_vault(*uid, *base, f, *ciphertext, clock_.now_ms());
    if (!meta) return send_failure(res, meta.failure());
    send_json(res, 200,
              json{{"version", meta->version}, {"updatedAt", iso_instant(meta->updated_at)}});
  });

  server.Delete("/vault", [this](const httplib::Request& req, httplib::Response& res) {
    auto uid = session_user(req);
    if (!uid) return send_error(res, 401, error_unauthorised());
    store_.delete_vault(*uid);
    send_json(res, 200, json::object());
  });
}

void Service::chat_routes(httplib::Server& server) {
  server.Get("/chat/keys/me", [this](const httplib::Request& req, httplib::Response& res) {
    auto uid = session_user(req);
    if (!uid) return send_error(res, 401, error_unauthorised());
    auto keys = store_.chat_keys(*uid);
    if (!keys) return send_failure(res, keys.failure());
    send_json(res, 200,
              json{{"publicKey", keys->public_key},
                   {"wrappedPrivate", keys->wrapped_private},
                   {"wrapIv", keys->wrap_iv},
                   {"kdfSalt", keys->kdf_salt},
                   {"kdfIterations", keys->kdf_iterations}});
  });

  server.Put("/chat/keys", [this](const httplib::Request& req, httplib::Response& res) {
    auto uid = session_user(req);
    if (!uid) return send_error(res, 401, error_unauthorised());
    auto body = BodyObject::parse(req.body);
    if (!body) return send_failure(res, body.failure());
    auto pub = base64_field(*body, "publicKey", 1, 512);
    if (!pub || !crypto::is_p256_public_key(*crypto::base64_decode(*pub)))
      return send_failure(res, bad_field("publicKey"));
    // PKCS#8 of a P-256 key plus the 16-byte tag; generous bounds for optional fields.
    auto wrapped = base64_field(*body, "wrappedPrivate", 48, 1024);
    if (!wrapped) return send_failure(res, wrapped.failure());
    auto wrap_iv = base64_field(*body, "wrapIv", 12, 12);
    if (!wrap_iv) return send_failure(res, wrap_iv.failure());
    auto salt = base64_field(*body, "kdfSalt", 16, 16);
    if (!salt) return send_failure(res, salt.failure());
    auto iterations = integer_field(*body, "kdfIterations", 1, kMaxKdfIterations);
    if (!iterations) return send_failure(res, iterations.failure());
    auto done =
        store_.put_chat_keys(*uid,
                             ChatKeys{std::string(*pub), std::string(*wrapped),
                                      std::string(*wrap_iv), std::string(*salt), *iterations},
                             clock_.now_ms());
    if (!done) return send_failure(res, done.failure());
    send_json(res, 200, json::object());
  });

  server.Get("/chat/profile", [this](const httplib::Request& req, httplib::Response& res) {
    auto uid = session_user(req);
    if (!uid) return send_error(res, 401, error_unauthorised());
    auto user = store_.user(*uid);
    if (!user) return send_failure(res, user.failure());
    send_json(res, 200,
              json{{"id", user->id}, {"email", user->email}, {"displayName", user->display_name}});
  });

  server.Put("/chat/profile", [this](const httplib::Request& req, httplib::Response& res) {
    auto uid = session_user(req);
    if (!uid) return send_error(res, 401, error_unauthorised());
    auto body = BodyObject::parse(req.body);
    if (!body) return send_failure(res, body.failure());
    auto name = body->text("displayName");
    if (!name || !valid_display_name(*name)) return send_failure(res, bad_field("displayName"));
    store_.set_display_name(*uid, *name);
    send_json(res, 200, json::object());
  });

  server.Post("/chat/verify-password", [this](const httplib::Request& req, httplib::Response& res) {
    auto uid = session_user(req);
    if (!uid) return send_error(res, 401, error_unauthorised());
    auto body = BodyObject::parse(req.body);
    if (!body) return send_failure(res, body.failure());
    auto key = auth_key_field(*body);
    if (!key) return send_failure(res, key.failure());
    auto ok = store_.check_password(*uid, *key);
    if (!ok) return send_failure(res, ok.failure());
    send_json(res, 200, json::object());
  });

  server.Get("/chat/lookup", [this](const httplib::Request& req, httplib::Response& res) {
    auto uid = session_user(req);
    if (!uid) return send_error(res, 401, error_unauthorised());
    auto email = trimmed_email(req.get_param_value("email"));
    if (!email) return send_error(res, 400, msg::kBadEmail);
    auto member = store_.lookup(email_key(*email));
    if (!member) return send_failure(res, member.failure());
    send_json(res, 200,
              json{{"id", member->user.id},
                   {"email", member->user.email},
                   {"displayName", member->user.display_name},
                   {"publicKey", member->public_key}});
  });
}

void Service::shared_handlers(httplib::Server& server) {
  server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (refuse_request(req, res)) return httplib::Server::HandlerResponse::Handled;
    if (req.method == "POST" && req.path.rfind("/auth/", 0) == 0 && req.path != "/auth/logout") {
      if (auto limited = limits_.client(req.remote_addr, clock_.now_ms())) {
        send_failure(res, *limited);
        res.set_header("Connection", "close");  // the body was not read
        close_after_answer();
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    // Answers are whole JSON documents: a part of one is of no use, so a Range header is
    // ignored (the library would otherwise cut the body and still answer 200).
    const_cast<httplib::Request&>(req).ranges.clear();
    if (req.method != "OPTIONS") return httplib::Server::HandlerResponse::Unhandled;
    // CORS preflight; the post-routing handler adds the origin when it is one of ours.
    res.status = 204;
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
          std::rethrow_exception(ep);
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
        }
        log_("error: " + log_text(req.method) + " " + log_text(req.path) + ": " + what);
        send_error(res, 500, msg::kInternal);
      });

  // Failed requests are logged with method, path (no query), status and duration; never
  // headers or bodies, which carry tokens, keys and codes.
  server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    if (res.status < 400) return;
    const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - request_started())
                        .count() /
                    1000.0;
    char took[32];
    std::snprintf(took, sizeof took, "%.1f ms", ms);
    log_(log_text(req.method) + " " + log_text(req.path) + " " + std::to_string(res.status) + " " +
         took);
  });
}

void Service::install(httplib::Server& server) {
  shared_handlers(server);
  // Start scripts poll this to know the service is up.
  server.Get("/", [](const httplib::Request&, httplib::Response& res) {
    send_json(res, 200, json{{"service", "kestrel"}});
  });
  auth_routes(server);
  account_routes(server);
  vault_routes(server);
  chat_routes(server);
#ifdef KESTREL_WITH_MARKET
  market::register_routes(
      server, [this](const httplib::Request& req) { return session_user(req).has_value(); },
      [this] { return clock_.now_ms(); });
#endif
}

}  // namespace kestrel
