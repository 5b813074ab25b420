// Conversations with two and three people: who sees what, key versions, messages and read
// markers.
#include <gtest/gtest.h>

#include <thread>

#include "harness.h"

namespace kestrel::test {
namespace {

// Each test starts with three accounts that are ready to chat, created in declaration order after
// the server they are registered on.
class ConversationTest : public ::testing::Test {
 protected:
  TempDir dir;
  Server server{dir.path() + "/data", ServerOptions{"2026-03-02T09:00:00Z", "", "", {}}};
  Account anna = chat_account(server, "anna@example.ch");
  Account beat = chat_account(server, "beat@example.ch");
  Account cora = chat_account(server, "cora@example.ch");

  // A team of `owner` and `others`; its id.
  std::string team(const Account& owner, const std::vector<const Account*>& others) {
    // The owner's grant comes first, then one grant per other member. The helper returns "" if no
    // id comes back.
    json keys = json::array({key_grant(owner.id)});
    for (const Account* a : others) keys.push_back(key_grant(a->id));
    const Reply r = server.call("POST", "/chat/conversations",
                                json{{"kind", "team"},
                                     {"nameCt", base64_of_random(40)},
                                     {"nameIv", base64_of_random(12)},
                                     {"keys", keys}},
                                owner.token);
    // This uses `EXPECT` rather than `ASSERT`, because gtest's `ASSERT` macros cannot be used in a
    // function that returns a value.
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body.value("id", "");
  }

  // Finds the conversation with `id` in `a`'s list, or returns null. The tests rely on null to
  // show that someone cannot see a conversation.
  json conversation(const Account& a, const std::string& id) {
    const Reply r = server.call("GET", "/chat/conversations", std::nullopt, a.token);
    EXPECT_EQ(r.status, 200) << r.raw;
    for (const json& c : r.body["data"])
      if (c["id"] == id) return c;
    return nullptr;
  }

  // `extra` is merged over the valid body, adding or overriding fields. The default `{}` is a null
  // json, not an object, so it is skipped.
  Reply send(const Account& a, const std::string& id, std::int64_t version, json extra = {}) {
    json body{{"keyVersion", version},
              {"ciphertext", base64_of_random(40)},
              {"iv", base64_of_random(12)}};
    if (extra.is_object()) body.update(extra);
    return server.call("POST", "/chat/conversations/" + id + "/messages", body, a.token);
  }

  // `limit` is a string so that a caller can pass any text, including values outside the accepted
  // range.
  Reply messages(const Account& a, const std::string& id, std::int64_t after,
                 const std::string& limit = "200") {
    return server.call("GET",
                       "/chat/conversations/" + id + "/messages?after=" + std::to_string(after) +
                           "&limit=" + limit,
                       std::nullopt, a.token);
  }

  // The body for a rotation or removal: the new version plus one fresh grant for each person
  // listed.
  json new_key(std::int64_t version, const std::vector<const Account*>& people) {
    json keys = json::array();
    for (const Account* a : people) keys.push_back(key_grant(a->id));
    return json{{"version", version}, {"keys", keys}};
  }
};

TEST_F(ConversationTest, MembersSeeTheRecordAndOnlyTheirOwnKeys) {
  json keys = json::array({key_grant(anna.id), key_grant(beat.id)});
  // Claims about who wraps are the session's to make, not the body's.
  keys[1]["wrappedByPublicKey"] = cora.public_key;
  keys[1]["wrappedBy"] = cora.id;
  // The body also asks for role "member". The checks below show the creator still becomes "owner".
  const Reply created = server.call("POST", "/chat/conversations",
                                    json{{"kind", "direct"},
                                         {"nameCt", base64_of_random(40)},
                                         {"nameIv", base64_of_random(12)},
                                         {"keys", keys},
                                         {"role", "member"}},
                                    anna.token);
  ASSERT_EQ(created.status, 200) << created.raw;
  const std::string id = created.body["id"];

  const json seen = conversation(beat, id);
  ASSERT_TRUE(seen.is_object());
  EXPECT_EQ(seen["kind"], "direct");
  EXPECT_EQ(seen["keyVersion"], 1);
  EXPECT_EQ(seen["needsRotation"], false);
  EXPECT_EQ(seen["role"], "member");
  EXPECT_EQ(seen["unread"], 0);
  EXPECT_EQ(seen["lastMessageAt"], "");
  // The timestamp comes from the fixed time given in `ServerOptions`, in millisecond form.
  EXPECT_EQ(seen["createdAt"], "2026-03-02T09:00:00.000Z");
  ASSERT_EQ(seen["members"].size(), 2u);
  EXPECT_EQ(seen["members"][0],
            (json{{"id", anna.id},
                  {"email", anna.email},
                  {"displayName", ""},
                  {"role", "owner"},
                  {"publicKey", anna.public_key}}));
  EXPECT_EQ(seen["members"][1]["role"], "member");
  // `beat` sees exactly one key entry, his own grant for version 1, and never `anna`'s.
  EXPECT_EQ(seen["keys"], (json::array({json{{"version", 1},
                                             {"wrappedKey", keys[1]["wrappedKey"]},
                                             {"wrapIv", keys[1]["wrapIv"]},
                                             {"wrappedByPublicKey", anna.public_key}}})));
  EXPECT_EQ(conversation(anna, id)["keys"][0]["wrappedKey"], keys[0]["wrappedKey"]);
  EXPECT_EQ(conversation(anna, id)["role"], "owner");

  // An outsider does not learn the conversation exists.
  EXPECT_TRUE(conversation(cora, id).is_null());
  // Every route a member could use answers an outsider with 404 and not 403, so the response does
  // not reveal that the conversation exists.
  for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
           {"GET", "/chat/conversations/" + id + "/messages"},
           {"POST", "/chat/conversations/" + id + "/leave"},
           {"DELETE", "/chat/conversations/" + id}}) {
    EXPECT_EQ(server.call(method, path, std::nullopt, cora.token).status, 404) << path;
  }
  EXPECT_EQ(send(cora, id, 1).status, 404);
  EXPECT_EQ(server.call("GET", "/chat/conversations", std::nullopt, "").status, 401);

  // The sender is the session's user, whatever the body says.
  const Reply sent = send(anna, id, 1, json{{"senderId", beat.id}, {"id", 77}});
  ASSERT_EQ(sent.status, 200) << sent.raw;
  EXPECT_EQ(sent.body["id"], 1);
  const Reply got = messages(beat, id, 0);
  ASSERT_EQ(got.body["data"].size(), 1u);
  EXPECT_EQ(got.body["data"][0]["senderId"], anna.id);
  EXPECT_EQ(got.body["data"][0]["keyVersion"], 1);
  EXPECT_EQ(got.body["data"][0]["createdAt"], "2026-03-02T09:00:00.000Z");
  EXPECT_EQ(conversation(beat, id)["lastMessageAt"], "2026-03-02T09:00:00.000Z");
}

TEST_F(ConversationTest, LongHistoriesArriveInPagesAndReadMarkersOnlyMoveForward) {
  const std::string id = team(anna, {&beat});
  // Message ids are handed out as 1, 2, ... 450 with no gaps, which is what the paging loop below
  // relies on.
  for (int i = 0; i < 450; ++i) ASSERT_EQ(send(anna, id, 1).body["id"], i + 1);

  std::int64_t after = 0;
  std::vector<std::size_t> pages;
  // Reads pages until one comes back empty, moving `after` up to the last id seen. With 450
  // messages and a limit of 200, the pages hold 200, 200 and 50.
  for (;;) {
    const Reply page = messages(beat, id, after);
    ASSERT_EQ(page.status, 200) << page.raw;
    if (page.body["data"].empty()) break;
    pages.push_back(page.body["data"].size());
    for (const json& m : page.body["data"]) EXPECT_EQ(m["id"], ++after);  // no gap, ascending
  }
  EXPECT_EQ(pages, (std::vector<std::size_t>{200, 200, 50}));
  // With `after` 440 and limit "5", the page holds ids 441 to 445.
  EXPECT_EQ(messages(beat, id, 440, "5").body["data"].size(), 5u);
  EXPECT_EQ(messages(beat, id, 440, "5").body["data"][0]["id"], 441);
  // With no query parameters, the page still stops at 200, so that is also the default limit.
  EXPECT_EQ(server.call("GET", "/chat/conversations/" + id + "/messages", std::nullopt, beat.token)
                .body["data"]
                .size(),
            200u);

  // Unread counts other people's messages only.
  send(beat, id, 1);
  auto summary = [&](const Account& a) {
    return server.call("GET", "/chat/summary", std::nullopt, a.token).body["unread"];
  };
  // `beat` has `anna`'s 450 messages unread, and `anna` has `beat`'s single message unread.
  // Nobody's own messages are counted.
  EXPECT_EQ(summary(beat), 450);
  EXPECT_EQ(summary(anna), 1);
  EXPECT_EQ(conversation(beat, id)["unread"], 450);

  auto read = [&](const Account& a, std::int64_t last) {
    return server.call("POST", "/chat/conversations/" + id + "/read", json{{"lastId", last}},
                       a.token);
  };
  // Marking 400 as read leaves 50 of `anna`'s messages. `beat`'s own message 451 does not count
  // toward his unread total.
  ASSERT_EQ(read(beat, 400).status, 200);
  EXPECT_EQ(summary(beat), 50);
  ASSERT_EQ(read(beat, 10).status, 200);  // an older poll answering late
  EXPECT_EQ(summary(beat), 50);
  ASSERT_EQ(read(beat, 100000).status, 200);  // past the end: only up to the last message
  EXPECT_EQ(summary(beat), 0);
  send(anna, id, 1);
  EXPECT_EQ(summary(beat), 1);
  // A non-member's read marker is refused with 404, like every other route for outsiders.
  EXPECT_EQ(read(cora, 5).status, 404);
}

TEST_F(ConversationTest, ARemovedMemberGetsNoNewKeyAndLosesTheConversation) {
  const std::string id = team(anna, {&beat, &cora});
  ASSERT_EQ(send(cora, id, 1).status, 200);

  // A plain member may not manage the team.
  const std::string base = "/chat/conversations/" + id;
  // A valid removal of `cora`: version 2 with grants for exactly the two people who stay.
  json removal = new_key(2, {&anna, &beat});
  removal["userId"] = cora.id;
  // `beat` is a plain member, so removing, rotating, renaming and deleting all give 403.
  EXPECT_EQ(server.call("POST", base + "/remove", removal, beat.token).status, 403);
  EXPECT_EQ(server.call("POST", base + "/rotate", new_key(2, {&anna, &beat, &cora}), beat.token)
                .status,
            403);
  EXPECT_EQ(server.call("PUT", base + "/name",
                        json{{"nameCt", base64_of_random(40)}, {"nameIv", base64_of_random(12)}},
                        beat.token)
                .status,
            403);
  EXPECT_EQ(server.call("DELETE", base, std::nullopt, beat.token).status, 403);

  // Versions other than the next one, and lists that miss or add a person, change nothing.
  for (const json& bad : std::vector<json>{new_key(3, {&anna, &beat}), new_key(1, {&anna, &beat}),
                                           new_key(2, {&anna}), new_key(2, {&anna, &beat, &cora})}) {
    // The four bad bodies skip a version (3), repeat the current one (1), leave `beat` out, or
    // include `cora`, who is being removed. Each gives 409, and the key version stays at 1.
    json body = bad;
    body["userId"] = cora.id;
    const Reply r = server.call("POST", base + "/remove", body, anna.token);
    EXPECT_EQ(r.status, 409) << bad.dump().substr(0, 60);
    EXPECT_FALSE(r.body.value("error", "").empty());
  }
  EXPECT_EQ(conversation(cora, id)["keyVersion"], 1);

  ASSERT_EQ(server.call("POST", base + "/remove", removal, anna.token).status, 200);
  const json after = conversation(beat, id);
  EXPECT_EQ(after["keyVersion"], 2);
  EXPECT_EQ(after["needsRotation"], false);
  EXPECT_EQ(after["members"].size(), 2u);
  // `beat` now holds keys for versions 1 and 2. Entry [1] is the grant at index 1 of `removal`,
  // which is his.
  ASSERT_EQ(after["keys"].size(), 2u);
  EXPECT_EQ(after["keys"][1]["version"], 2);
  EXPECT_EQ(after["keys"][1]["wrappedKey"], removal["keys"][1]["wrappedKey"]);

  // Once removed, `cora` cannot see, read or write the conversation, and every attempt gives 404.
  EXPECT_TRUE(conversation(cora, id).is_null());
  EXPECT_EQ(messages(cora, id, 0).status, 404);
  EXPECT_EQ(send(cora, id, 2).status, 404);
  // Writing under the old key after the change would reach the removed member's key.
  EXPECT_EQ(send(beat, id, 1).status, 409);
  EXPECT_EQ(send(beat, id, 2).status, 200);
  // Cora's message stays, with her id as its sender.
  EXPECT_EQ(messages(beat, id, 0).body["data"][0]["senderId"], cora.id);
}

TEST_F(ConversationTest, LeavingFlagsANewKeyAndOwnershipPassesOn) {
  const std::string id = team(anna, {&beat, &cora});
  const std::string base = "/chat/conversations/" + id;
  // After `cora` leaves, the key version does not change, but the remaining members are told a new
  // key is due.
  ASSERT_EQ(server.call("POST", base + "/leave", std::nullopt, cora.token).status, 200);
  EXPECT_TRUE(conversation(cora, id).is_null());
  EXPECT_EQ(conversation(anna, id)["needsRotation"], true);

  // The rotation must cover exactly the people still in it.
  EXPECT_EQ(
      server.call("POST", base + "/rotate", new_key(2, {&anna, &beat, &cora}), anna.token).status,
      409);
  // A rotation that covers exactly `anna` and `beat` succeeds and clears the flag.
  ASSERT_EQ(server.call("POST", base + "/rotate", new_key(2, {&anna, &beat}), anna.token).status,
            200);
  EXPECT_EQ(conversation(beat, id)["needsRotation"], false);
  EXPECT_EQ(conversation(beat, id)["keyVersion"], 2);

  // The owner leaves: the next member owns the team and can replace the key.
  ASSERT_EQ(server.call("POST", base + "/leave", std::nullopt, anna.token).status, 200);
  // With `anna` gone, `beat` is the only member left, so he becomes owner. The flag is set again
  // because someone has left.
  const json left = conversation(beat, id);
  EXPECT_EQ(left["role"], "owner");
  EXPECT_EQ(left["needsRotation"], true);
  // Version 3 is wrapped only for `beat`, the one member left.
  EXPECT_EQ(server.call("POST", base + "/rotate", new_key(3, {&beat}), beat.token).status, 200);

  // Members are added with every version they are to read, up to the current one.
  json add{{"userId", cora.id},
           {"keys", json::array({json{{"version", 1}, {"wrappedKey", base64_of_random(48)},
                                      {"wrapIv", base64_of_random(12)}},
                                 json{{"version", 2}, {"wrappedKey", base64_of_random(48)},
                                      {"wrapIv", base64_of_random(12)}}})}};
  // The new member's grants must cover every version up to the current one. Versions 1 and 2
  // without 3 give 409. The same request made a second time after the successful one also gives
  // 409, because `cora` is already a member.
  EXPECT_EQ(server.call("POST", base + "/members", add, beat.token).status, 409);
  add["keys"].push_back(
      json{{"version", 3}, {"wrappedKey", base64_of_random(48)}, {"wrapIv", base64_of_random(12)}});
  ASSERT_EQ(server.call("POST", base + "/members", add, beat.token).status, 200);
  EXPECT_EQ(server.call("POST", base + "/members", add, beat.token).status, 409);
  const json back = conversation(cora, id);
  EXPECT_EQ(back["keys"].size(), 3u);
  // The wrapper recorded for the new member's grant is the adding session's user, `beat`.
  EXPECT_EQ(back["keys"][2]["wrappedByPublicKey"], beat.public_key);

  // The last one out takes the conversation and its messages away.
  ASSERT_EQ(server.call("POST", base + "/leave", std::nullopt, cora.token).status, 200);
  // The last member leaving removes the conversation, so `beat`'s list is empty afterwards.
  ASSERT_EQ(server.call("POST", base + "/leave", std::nullopt, beat.token).status, 200);
  EXPECT_EQ(server.call("GET", "/chat/conversations", std::nullopt, beat.token).body["data"],
            json::array());
}

TEST_F(ConversationTest, RacingRotationsMakeOneKeyPerVersion) {
  const std::string id = team(anna, {&beat});
  const std::string base = "/chat/conversations/" + id;
  // Anna on two devices replaces the key at the same moment, again and again.
  for (int version = 2; version < 12; ++version) {
    // Two identical rotations for the same version race from two threads. After sorting, exactly
    // one status is 200 and the other is 409.
    std::vector<int> statuses(2);
    std::vector<json> bodies = {new_key(version, {&anna, &beat}),
                                new_key(version, {&anna, &beat})};
    std::thread one([&] { statuses[0] = server.call("POST", base + "/rotate", bodies[0],
                                                    anna.token).status; });
    std::thread two([&] { statuses[1] = server.call("POST", base + "/rotate", bodies[1],
                                                    anna.token).status; });
    one.join();
    two.join();
    std::sort(statuses.begin(), statuses.end());
    ASSERT_EQ(statuses, (std::vector<int>{200, 409})) << version;
    const json keys = conversation(beat, id)["keys"];
    // The number of keys equals the version, so the losing request added no second entry for that
    // version.
    ASSERT_EQ(keys.size(), static_cast<std::size_t>(version));
    const json& newest = keys.back();
    EXPECT_EQ(newest["version"], version);
    // Anna and Beat hold the key of the same winning request.
    const json own = conversation(anna, id)["keys"].back();
    // Finds the winning request by matching `beat`'s newest wrapped key against the grant at index
    // 1 of request 0. The random wrapped keys make the two requests distinguishable. `anna`'s
    // newest key must then be the index-0 grant from that same request.
    const int winner = newest["wrappedKey"] == bodies[0]["keys"][1]["wrappedKey"] ? 0 : 1;
    EXPECT_EQ(own["wrappedKey"], bodies[winner]["keys"][0]["wrappedKey"]);
  }
}

}  // namespace
}  // namespace kestrel::test
