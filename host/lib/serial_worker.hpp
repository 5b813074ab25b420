// Runs jobs one at a time, in the order they were posted, on a thread of its
// own. A job may finish asynchronously: the next one starts only when the
// current one has called its `finished` callback. The thread runs its own
// GLib main context (thread-default), so asynchronous GIO calls started by a
// job complete on it too.
#pragma once

#include <glib.h>

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kestrel {

class SerialWorker {
 public:
  using Finished = std::function<void()>;
  using Job = std::function<void(Finished)>;

  SerialWorker();
  ~SerialWorker();  // runs every job already posted, then stops
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  void post(Job job);
  // Blocks until every job posted so far has finished, then stops the thread.
  void finish();

 private:
  void pump();  // on the worker thread
  void wake();
  static gboolean on_wake(gpointer self);

  GMainContext* context_;
  GMainLoop* loop_;
  std::mutex mutex_;
  std::deque<Job> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace kestrel
