/*
 * A RAII wrapper over SQLite. Database opens one writing connection and a pool of reading
 * connections on the same file and lends them out as Leases: the writer under a mutex, and readers
 * taken from the pool and given back. Each Connection prepares a statement once and caches it by
 * its SQL text. A Statement borrows the cached handle and resets it when destroyed, so a second
 * prepare of the same SQL while the first Statement lives gets the same handle. Errors are thrown
 * as std::runtime_error; only Database::open turns them into a failure.
 */
#include "sqlite.h"

#include <stdexcept>

namespace kestrel::sql {

namespace {
[[noreturn]] void raise(sqlite3* db, const char* what) {
  throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}
}  // namespace

Statement::~Statement() {
  // Resetting and clearing the bindings let the cached handle serve the next prepare of the same
  // SQL.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

Statement& Statement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) raise(conn_->handle(), "bind");
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end right after binding.
  if (sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
      SQLITE_OK)
    raise(conn_->handle(), "bind");
  return *this;
}

Statement& Statement::bind_unowned(int index, std::string_view text) {
  if (sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) !=
      SQLITE_OK)
    raise(conn_->handle(), "bind");
  return *this;
}

Statement& Statement::bind_blob(int index, std::string_view bytes) {
  if (sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK)
    raise(conn_->handle(), "bind");
  return *this;
}

Statement& Statement::bind_null(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) raise(conn_->handle(), "bind");
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Any other code, such as SQLITE_BUSY after the busy timeout or a constraint failure, becomes an
  // exception.
  raise(conn_->handle(), "step");
}

void Statement::run() {
  while (step()) {
  }
}

std::int64_t Statement::int64(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::text(int column) const { return std::string(view(column)); }

std::string_view Statement::view(int column) const {
  // The blob is fetched before its size, in the order SQLite requires. A NULL column and an empty
  // one both give an empty view.
  const void* data = sqlite3_column_blob(stmt_, column);
  const int size = sqlite3_column_bytes(stmt_, column);
  if (!data) return {};
  return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

bool Statement::is_null(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Connection::Connection(const std::string& path) {
  // NOMUTEX drops SQLite's own locking, so each connection must be used by one thread at a time,
  // which the leases provide.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    // Even a failed open may allocate a handle, and that handle has to be closed.
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open " + path + ": " + message);
  }
  // Waits up to 10 seconds for another connection's lock instead of failing at once with
  // SQLITE_BUSY.
  sqlite3_busy_timeout(db_, 10000);
  exec("PRAGMA foreign_keys = ON");
  exec("PRAGMA synchronous = FULL");
}

Connection::~Connection() {
  // Cached statements are finalized first because a connection with live statements does not
  // close.
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

Statement Connection::prepare(const std::string& sql) {
  auto it = cache_.find(sql);
  if (it == cache_.end()) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
      raise(db_, "prepare");
    it = cache_.emplace(sql, stmt).first;
  }
  return Statement(it->second, *this);
}

void Connection::exec(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("exec: " + message);
  }
}

std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }

// IMMEDIATE takes the write lock at BEGIN, so the transaction cannot fail later on when it first
// writes.
Transaction::Transaction(Connection& conn) : conn_(conn) { conn_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (!done_) {
    try {
      conn_.exec("ROLLBACK");
    } catch (...) {
      // A failed rollback leaves SQLite to roll back on the next open; nothing more to do here.
    }
  }
}

void Transaction::commit() {
  // If COMMIT throws, done_ stays false and the destructor rolls back.
  conn_.exec("COMMIT");
  done_ = true;
}

Lease::Lease(Database& db, std::unique_ptr<Connection> reader)
    : db_(&db), reader_(std::move(reader)), conn_(reader_.get()) {}

Lease::Lease(Database& db, std::unique_lock<std::mutex> writer_lock, Connection& writer)
    : db_(&db), writer_lock_(std::move(writer_lock)), conn_(&writer) {}

Lease::~Lease() {
  // A moved-from lease holds no reader and gives nothing back. The writer lock is released by its
  // own member.
  if (reader_) db_->give_back(std::move(reader_));
}

Result<std::unique_ptr<Database>> Database::open(const std::string& path, int readers) {
  try {
    std::unique_ptr<Database> db(new Database(path));
    db->writer_ = std::make_unique<Connection>(path);
    // Large pages keep a multi-megabyte vault in few pages (takes effect for a new file only).
    db->writer_->exec("PRAGMA page_size = 65536");
    // The page size is set before WAL mode because it cannot change once the file is in WAL. The
    // journal mode is stored in the file, so the readers opened next use it too.
    db->writer_->exec("PRAGMA journal_mode = WAL");
    for (int i = 0; i < readers; ++i) db->pool_.push_back(std::make_unique<Connection>(path));
    return db;
  } catch (const std::exception& e) {
    return fail(500, e.what());
  }
}

Lease Database::reader() {
  std::unique_lock lock(pool_mutex_);
  // When every reader is lent, this blocks until one is given back.
  pool_cv_.wait(lock, [&] { return !pool_.empty(); });
  auto conn = std::move(pool_.back());
  pool_.pop_back();
  return Lease(*this, std::move(conn));
}

Lease Database::writer() { return Lease(*this, std::unique_lock(writer_mutex_), *writer_); }

void Database::give_back(std::unique_ptr<Connection> conn) {
  {
    std::lock_guard lock(pool_mutex_);
    pool_.push_back(std::move(conn));
  }
  pool_cv_.notify_one();
}

}  // namespace kestrel::sql
