// A thin RAII layer over SQLite: connections with a cache of prepared statements, a pool of
// reading connections and one writing connection.
#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace kestrel::sql {

class Connection;

// A prepared statement borrowed from its connection's cache; reset and unbound when it goes out
// of scope so the next user starts clean.
class Statement {
 public:
  Statement(sqlite3_stmt* stmt, Connection& conn) : stmt_(stmt), conn_(&conn) {}
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, std::string_view text);  // bound as TEXT (copied)
  // Bound as TEXT without a copy: the caller keeps `text` alive until the statement has run.
  Statement& bind_unowned(int index, std::string_view text);
  Statement& bind_blob(int index, std::string_view bytes);
  Statement& bind_null(int index);

  // Advances one row: true when a row is available, false when done; failures are thrown as
  // std::runtime_error and end as status 500 (they mean a broken database, not bad input).
  bool step();
  void run();  // step to completion

  std::int64_t int64(int column) const;
  std::string text(int column) const;
  std::string_view view(int column) const;  // valid until the next step
  bool is_null(int column) const;

 private:
  sqlite3_stmt* stmt_;
  Connection* conn_;
};

class Connection {
 public:
  explicit Connection(const std::string& path);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  Statement prepare(const std::string& sql);
  void exec(const std::string& sql);
  std::int64_t changes() const;
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> cache_;
};

// A transaction on the writing connection: BEGIN IMMEDIATE on construction, ROLLBACK unless
// commit() was called.
class Transaction {
 public:
  explicit Transaction(Connection& conn);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  void commit();

 private:
  Connection& conn_;
  bool done_ = false;
};

class Database;

// A connection lent by the database: the writer (with its lock held) or a reader from the pool.
class Lease {
 public:
  Lease(Database& db, std::unique_ptr<Connection> reader);
  Lease(Database& db, std::unique_lock<std::mutex> writer_lock, Connection& writer);
  Lease(Lease&&) = default;
  ~Lease();
  Connection& operator*() { return *conn_; }
  Connection* operator->() { return conn_; }

 private:
  Database* db_;
  std::unique_ptr<Connection> reader_;
  std::unique_lock<std::mutex> writer_lock_;
  Connection* conn_;
};

class Database {
 public:
  // Opens (creating if needed) the database file in WAL mode with full synchronisation, so an
  // acknowledged write survives a crash of the process or the machine.
  static Result<std::unique_ptr<Database>> open(const std::string& path, int readers = 4);

  Lease reader();
  Lease writer();

 private:
  friend class Lease;
  explicit Database(std::string path) : path_(std::move(path)) {}
  void give_back(std::unique_ptr<Connection> conn);

  std::string path_;
  std::unique_ptr<Connection> writer_;
  std::mutex writer_mutex_;
  std::mutex pool_mutex_;
  std::condition_variable pool_cv_;
  std::vector<std::unique_ptr<Connection>> pool_;
};

}  // namespace kestrel::sql
