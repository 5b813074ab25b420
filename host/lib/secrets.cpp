/*
 * Reads, stores and clears three named secrets in the desktop's Secret Service through libsecret,
 * all asynchronously. Each public call checks the name, packs its request into a heap-allocated
 * Operation and hands the raw pointer to GIO: on_service first obtains the service and starts the
 * lookup, store or clear, and the matching finish callback takes the pointer back into a
 * unique_ptr and calls the completion. Each accepted request thus ends in one completion call from
 * a GIO callback, while an unknown name is answered inside the call itself.
 */
#include "secrets.hpp"

#include <libsecret/secret.h>

#include <memory>

namespace kestrel {
namespace {

const SecretSchema* schema() {
  // DONT_MATCH_NAME: the entry is identified by service and account alone, so
  // an entry made with `secret-tool store service orlan account …` is the same.
  static const SecretSchema s = {"ch.kestrel.desktop.Secret",
                                 SECRET_SCHEMA_DONT_MATCH_NAME,
                                 {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};
  // Static, so the same schema object serves every call; the attribute list ends with a null name.
  return &s;
}

struct HashTableDeleter {
  void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};

std::unique_ptr<GHashTable, HashTableDeleter> attributes(const std::string& name) {
  // Created without destroy functions, so the table owns neither keys nor values; the account
  // value points into `name`, which must stay alive while the table is in use.
  GHashTable* t = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(t, const_cast<char*>("service"), const_cast<char*>("orlan"));
  g_hash_table_insert(t, const_cast<char*>("account"), const_cast<char*>(name.c_str()));
  return std::unique_ptr<GHashTable, HashTableDeleter>(t);
}

std::string take_error(GError* error) {
  // A failure without a GError gets a fixed text; a GError is freed here after its message is
  // copied.
  std::string text = error ? error->message : "Schlüsselbund nicht verfügbar";
  if (error) g_error_free(error);
  return text;
}

// One pending operation: the name it works on, its completion, and for a
// store the value. Owned by the GIO callback chain until it completes.
struct Operation {
  std::string name;
  std::string value;
  SecretStore::GetDone get_done;
  SecretStore::Done done;
  // kind decides which completion was filled in: get_done for a get, done for set and remove.
  enum class Kind { get, set, remove } kind;
};

void with_service(std::unique_ptr<Operation> op);

void on_lookup(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Operation> op(static_cast<Operation*>(data));
  GError* error = nullptr;
  SecretValue* value = secret_service_lookup_finish(SECRET_SERVICE(source), result, &error);
  if (error) return op->get_done(Error{take_error(error)});
  // No error and no value means no entry exists, reported as success with nullopt.
  if (!value) return op->get_done(std::optional<std::string>{});
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  // Built with the returned length, so the stored bytes come back exactly, embedded NULs included.
  std::string text(bytes, length);
  secret_value_unref(value);
  op->get_done(std::optional<std::string>{std::move(text)});
}

void on_store(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Operation> op(static_cast<Operation*>(data));
  GError* error = nullptr;
  if (!secret_service_store_finish(SECRET_SERVICE(source), result, &error)) {
    return op->done(Error{take_error(error)});
  }
  op->done({});
}

void on_clear(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Operation> op(static_cast<Operation*>(data));
  GError* error = nullptr;
  // FALSE without an error means nothing was stored: that is a success too.
  secret_service_clear_finish(SECRET_SERVICE(source), result, &error);
  if (error) return op->done(Error{take_error(error)});
  op->done({});
}

// Used when the service cannot be obtained; kind picks the completion that was filled in.
void fail_operation(std::unique_ptr<Operation> op, std::string text) {
  if (op->kind == Operation::Kind::get) {
    op->get_done(Error{std::move(text)});
  } else {
    op->done(Error{std::move(text)});
  }
}

void on_service(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Operation> op(static_cast<Operation*>(data));
  GError* error = nullptr;
  SecretService* service = secret_service_get_finish(result, &error);
  if (!service) return fail_operation(std::move(op), take_error(error));
  auto attrs = attributes(op->name);
  // Ownership passes to the next callback, which wraps the pointer again; from here op no longer
  // frees it.
  Operation* raw = op.release();
  switch (raw->kind) {
    case Operation::Kind::get:
      secret_service_lookup(service, schema(), attrs.get(), nullptr, on_lookup, raw);
      break;
    case Operation::Kind::set: {
      SecretValue* value =
          secret_value_new(raw->value.data(), static_cast<gssize>(raw->value.size()), "text/plain");
      const std::string label = "Kestrel: " + raw->name;
      secret_service_store(service, schema(), attrs.get(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                           value, nullptr, on_store, raw);
      secret_value_unref(value);
      break;
    }
    case Operation::Kind::remove:
      secret_service_clear(service, schema(), attrs.get(), nullptr, on_clear, raw);
      break;
  }
  // Drops the reference returned by secret_service_get_finish.
  g_object_unref(service);
}

void with_service(std::unique_ptr<Operation> op) {
  secret_service_get(SECRET_SERVICE_OPEN_SESSION, nullptr, on_service, op.release());
}

}  // namespace

// Only these three names reach the Secret Service; any other is answered with kUnknownSecret
// before an Operation exists.
bool is_known_secret(std::string_view name) {
  return name == "session-token" || name == "data-key" || name == "chat-key";
}

void SecretStore::get(std::string name, GetDone done) {
  if (!is_known_secret(name)) return done(Error{kUnknownSecret});
  auto op = std::make_unique<Operation>();
  op->name = std::move(name);
  op->get_done = std::move(done);
  op->kind = Operation::Kind::get;
  with_service(std::move(op));
}

void SecretStore::set(std::string name, std::string value, Done done) {
  if (!is_known_secret(name)) return done(Error{kUnknownSecret});
  auto op = std::make_unique<Operation>();
  op->name = std::move(name);
  op->value = std::move(value);
  op->done = std::move(done);
  op->kind = Operation::Kind::set;
  with_service(std::move(op));
}

void SecretStore::remove(std::string name, Done done) {
  if (!is_known_secret(name)) return done(Error{kUnknownSecret});
  auto op = std::make_unique<Operation>();
  op->name = std::move(name);
  op->done = std::move(done);
  op->kind = Operation::Kind::remove;
  with_service(std::move(op));
}

}  // namespace kestrel
