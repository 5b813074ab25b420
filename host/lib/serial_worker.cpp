#include "serial_worker.hpp"

namespace kestrel {

SerialWorker::SerialWorker()
    : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
  thread_ = std::thread([this] {
    g_main_context_push_thread_default(context_);
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(context_);
  });
}

SerialWorker::~SerialWorker() {
  finish();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

void SerialWorker::wake() {
  // Always through an idle source: g_main_context_invoke would run the pump
  // right here when called on the worker thread, nesting jobs.
  GSource* source = g_idle_source_new();
  g_source_set_callback(source, on_wake, this, nullptr);
  g_source_attach(source, context_);
  g_source_unref(source);
}

gboolean SerialWorker::on_wake(gpointer self) {
  static_cast<SerialWorker*>(self)->pump();
  return G_SOURCE_REMOVE;
}

void SerialWorker::post(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(job));
  }
  wake();
}

void SerialWorker::pump() {
  Job job;
  {
    std::lock_guard lock(mutex_);
    if (busy_) return;
    if (queue_.empty()) {
      if (stopping_) g_main_loop_quit(loop_);
      return;
    }
    job = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
  }
  job([this] {
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
    }
    wake();
  });
}

void SerialWorker::finish() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
  }
  wake();
  if (thread_.joinable()) thread_.join();
}

}  // namespace kestrel
