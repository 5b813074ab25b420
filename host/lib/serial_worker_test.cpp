#include "serial_worker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using kestrel::SerialWorker;

TEST(SerialWorker, RunsJobsOneAtATimeInOrderEvenWhenTheyFinishLater) {
  std::vector<int> order;
  std::atomic<int> running{0};
  bool overlapped = false;
  {
    SerialWorker worker;
    for (int i = 0; i < 50; ++i) {
      worker.post([&, i](SerialWorker::Finished finished) {
        if (running.fetch_add(1) != 0) overlapped = true;
        order.push_back(i);
        if (i % 2 == 0) {
          running.fetch_sub(1);
          finished();
          return;
        }
        // Odd jobs complete from a later main-loop turn, as a keyring call does.
        struct Later {
          std::atomic<int>* running;
          SerialWorker::Finished finished;
        };
        auto* later = new Later{&running, std::move(finished)};
        GSource* idle = g_idle_source_new();
        g_source_set_callback(
            idle,
            [](gpointer data) -> gboolean {
              std::unique_ptr<Later> l(static_cast<Later*>(data));
              l->running->fetch_sub(1);
              l->finished();
              return G_SOURCE_REMOVE;
            },
            later, nullptr);
        g_source_attach(idle, g_main_context_get_thread_default());
        g_source_unref(idle);
      });
    }
    worker.finish();
  }
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
  EXPECT_FALSE(overlapped);
}

TEST(SerialWorker, RunsOffTheCallingThread) {
  std::thread::id ran_on;
  SerialWorker worker;
  worker.post([&](SerialWorker::Finished finished) {
    ran_on = std::this_thread::get_id();
    finished();
  });
  worker.finish();
  EXPECT_NE(ran_on, std::this_thread::get_id());
}
