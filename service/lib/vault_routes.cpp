#include "vault_routes.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "body_buffer.h"
#include "http_util.h"
#include "messages.h"

namespace kestrel {

using nlohmann::json;

namespace {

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

}  // namespace

void register_vault_routes(httplib::Server& server, const RouteContext& ctx) {
  AccountStore& store = ctx.accounts;
  server.Get("/vault", [&ctx, &store](const httplib::Request& req, httplib::Response& res) {
    auto uid = ctx.session_user(req);
    if (!uid) return send_error(res, 401, error_unauthorised());
    auto vault = store.vault(*uid);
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

  server.Put("/vault", [&ctx, &store](const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& read) {
    auto uid = ctx.session_user(req);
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
    auto meta = store.put_vault(*uid, *base, f, *ciphertext, ctx.now());
    if (!meta) return send_failure(res, meta.failure());
    send_json(res, 200,
              json{{"version", meta->version}, {"updatedAt", iso_instant(meta->updated_at)}});
  });

  server.Delete("/vault", [&ctx, &store](const httplib::Request& req, httplib::Response& res) {
    auto uid = ctx.session_user(req);
    if (!uid) return send_error(res, 401, error_unauthorised());
    store.delete_vault(*uid);
    send_json(res, 200, json::object());
  });
}

}  // namespace kestrel
