// Runs against a real Secret Service: tests/with-keyring.sh starts this binary
// inside its own D-Bus session with a freshly unlocked gnome-keyring.
#include "secrets.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "test_support.hpp"

using namespace kestrel;

namespace {

// Waits on this thread's default main context until the store answers.
template <class T>
T wait_for(std::function<void(std::function<void(T)>)> start) {
  std::optional<T> answer;
  start([&](T r) { answer.emplace(std::move(r)); });
  while (!answer) g_main_context_iteration(nullptr, TRUE);
  return std::move(*answer);
}

Result<std::optional<std::string>> get(SecretStore& s, const std::string& name) {
  return wait_for<Result<std::optional<std::string>>>([&](auto done) { s.get(name, done); });
}
Result<void> set(SecretStore& s, const std::string& name, const std::string& value) {
  return wait_for<Result<void>>([&](auto done) { s.set(name, value, done); });
}
Result<void> remove(SecretStore& s, const std::string& name) {
  return wait_for<Result<void>>([&](auto done) { s.remove(name, done); });
}

std::string run(const std::string& command) {
  gchar* out = nullptr;
  gint status = 0;
  g_spawn_command_line_sync(command.c_str(), &out, nullptr, &status, nullptr);
  std::string text = out ? out : "";
  g_free(out);
  return text;
}

}  // namespace

TEST(SecretStore, MissingSecretIsNullAndDeletingTwiceSucceeds) {
  SecretStore store;
  auto missing = get(store, "data-key");
  ASSERT_TRUE(missing) << missing.error();
  EXPECT_FALSE(missing.value().has_value());
  EXPECT_TRUE(remove(store, "chat-key"));
  EXPECT_TRUE(remove(store, "chat-key"));
  // A lookup never creates the entry.
  EXPECT_EQ(run("secret-tool lookup service orlan account data-key"), "");
}

TEST(SecretStore, ValuesRoundTripAndAreFoundBySecretTool) {
  SecretStore store;
  const std::string values[] = {
      "tok-123",
      "Grüezi – ключ – 🔑",
      std::string("with\0nul", 8),
      R"({"publicKey":"BASE64==","privateKey":"…"})",
  };
  for (const auto& value : values) {
    ASSERT_TRUE(set(store, "chat-key", value));
    auto back = get(store, "chat-key");
    ASSERT_TRUE(back) << back.error();
    ASSERT_TRUE(back.value().has_value());
    EXPECT_EQ(*back.value(), value);
  }
  ASSERT_TRUE(set(store, "session-token", "bearer-abc"));
  EXPECT_EQ(run("secret-tool lookup service orlan account session-token"), "bearer-abc");
  // Replacing keeps one entry.
  ASSERT_TRUE(set(store, "session-token", "bearer-def"));
  EXPECT_EQ(run("secret-tool lookup service orlan account session-token"), "bearer-def");
  EXPECT_TRUE(remove(store, "session-token"));
  EXPECT_FALSE(get(store, "session-token").value().has_value());
  EXPECT_TRUE(remove(store, "chat-key"));
}

TEST(SecretStore, NamesAreCheckedCaseSensitively) {
  SecretStore store;
  auto refused = set(store, "Session-Token", "x");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Unbekannter Schlüssel");
  EXPECT_EQ(run("secret-tool lookup service orlan account Session-Token"), "");
}

TEST(SecretStore, EntryMadeBySecretToolIsRead) {
  ASSERT_EQ(
      system("printf 'from-outside' | secret-tool store --label=x service orlan account data-key"),
      0);
  SecretStore store;
  auto got = get(store, "data-key");
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got.value().value_or("<null>"), "from-outside");
  EXPECT_TRUE(remove(store, "data-key"));
}

TEST(WithoutSecretService, AnswersTheStoresErrorAndWritesNoFile) {
  const char* root = std::getenv("KESTREL_EXPECT_NO_SECRET_SERVICE");
  if (!root) GTEST_SKIP() << "runs only on a session bus without a Secret Service";
  SecretStore store;
  auto stored = set(store, "data-key", "must not land anywhere");
  ASSERT_FALSE(stored);
  EXPECT_FALSE(stored.error().empty());
  auto got = get(store, "data-key");
  ASSERT_FALSE(got);
  EXPECT_FALSE(got.error().empty());
  EXPECT_FALSE(remove(store, "data-key"));
  for (const char* sub : {"home", "data", "config", "cache"}) {
    const std::filesystem::path dir = std::filesystem::path(root) / sub;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      ADD_FAILURE() << "written without a Secret Service: " << entry.path();
    }
  }
}
