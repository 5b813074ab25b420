// The organisation with an owner, an administrator and a member: roles, key versions and what
// leaving takes away; the research notes shared in it.
#include <gtest/gtest.h>

#include "harness.h"

namespace kestrel::test {
namespace {

json versioned_keys(std::int64_t up_to) {
  json keys = json::array();
  for (std::int64_t v = 1; v <= up_to; ++v)
    keys.push_back(
        json{{"version", v}, {"wrappedKey", base64_of_random(48)}, {"wrapIv", base64_of_random(12)}});
  return keys;
}

json new_key(std::int64_t version, const std::vector<const Account*>& people) {
  json keys = json::array();
  for (const Account* a : people) keys.push_back(key_grant(a->id));
  return json{{"version", version}, {"keys", keys}};
}

// No organisation exists until a test calls `found()`, so `RecordRolesAndRights` and the notes
// test can first check the state with none.
class OrganisationTest : public ::testing::Test {
 protected:
  TempDir dir;
  Server server{dir.path() + "/data", ServerOptions{"2026-03-02T09:00:00Z", "", "", {}}};
  Account olga = chat_account(server, "olga@example.ch");
  Account adam = chat_account(server, "adam@example.ch");
  Account mia = chat_account(server, "mia@example.ch");
  Account out = chat_account(server, "out@example.ch");

  // The reply's `org` is null for an account in no organisation, and tests check that with
  // `is_null()`.
  json org(const Account& a) {
    const Reply r = server.call("GET", "/org", std::nullopt, a.token);
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body["org"];
  }

  Reply invite(const Account& by, const Account& person, const std::string& role,
               std::int64_t versions) {
    return server.call("POST", "/org/members",
                       json{{"userId", person.id}, {"role", role}, {"keys", versioned_keys(versions)}},
                       by.token);
  }

  // Olga owns "Muster AG" with Adam as administrator and Mia as member.
  void found() {
    const json own = key_grant(olga.id);
    // The name is sent padded with spaces, and `RecordRolesAndRights` expects it back trimmed.
    ASSERT_EQ(server.call("POST", "/org",
                          json{{"name", "  Muster AG "},
                               {"key", json{{"wrappedKey", own["wrappedKey"]},
                                            {"wrapIv", own["wrapIv"]}}}},
                          olga.token)
                  .status,
              200);
    ASSERT_EQ(invite(olga, adam, "admin", 1).status, 200);
    ASSERT_EQ(invite(adam, mia, "member", 1).status, 200);
  }

  // `extra` is merged over the default body, so it can add fields or override them. The default
  // `{}` is null, not an object, so nothing is merged.
  Reply note(const std::string& method, const std::string& path, const Account& a,
             std::int64_t key_version, json extra = {}) {
    json body{{"keyVersion", key_version}, {"ct", base64_of_random(80)}, {"iv", base64_of_random(12)}};
    if (extra.is_object()) body.update(extra);
    return server.call(method, path, body, a.token);
  }
};

TEST_F(OrganisationTest, RecordRolesAndRights) {
  EXPECT_TRUE(org(olga).is_null());
  found();
  const json seen = org(mia);
  EXPECT_EQ(seen["name"], "Muster AG");
  EXPECT_EQ(seen["role"], "member");
  EXPECT_EQ(seen["keyVersion"], 1);
  EXPECT_EQ(seen["needsRotation"], false);
  // Members are listed in the order they joined: owner, administrator, member.
  ASSERT_EQ(seen["members"].size(), 3u);
  EXPECT_EQ(seen["members"][0]["role"], "owner");
  EXPECT_EQ(seen["members"][1]["role"], "admin");
  EXPECT_EQ(seen["members"][2]["publicKey"], mia.public_key);
  ASSERT_EQ(seen["keys"].size(), 1u);
  EXPECT_EQ(seen["keys"][0]["wrappedByPublicKey"], adam.public_key);  // Adam invited her
  EXPECT_TRUE(org(out).is_null());

  // A plain member may do none of the managing.
  for (const auto& [path, body] : std::vector<std::pair<std::string, json>>{
           {"/org/members", json{{"userId", out.id}, {"role", "member"}, {"keys", versioned_keys(1)}}},
           {"/org/members/" + adam.id + "/remove", new_key(2, {&olga, &mia})},
           {"/org/rotate", new_key(2, {&olga, &adam, &mia})},
           {"/org/members/" + adam.id + "/role", json{{"role", "member"}}}}) {
    EXPECT_EQ(server.call("POST", path, body, mia.token).status, 403) << path;
  }
  EXPECT_EQ(server.call("PUT", "/org/name", json{{"name", "X"}}, mia.token).status, 403);

  // Only the owner changes roles, and never the owner's own.
  EXPECT_EQ(server.call("POST", "/org/members/" + mia.id + "/role", json{{"role", "admin"}},
                        adam.token)
                .status,
            403);
  EXPECT_EQ(server.call("POST", "/org/members/" + olga.id + "/role", json{{"role", "member"}},
                        olga.token)
                .status,
            403);
  ASSERT_EQ(server.call("POST", "/org/members/" + mia.id + "/role", json{{"role", "admin"}},
                        olga.token)
                .status,
            200);
  EXPECT_EQ(org(mia)["role"], "admin");
  // `owner` is not a role that can be given, which is a bad request (400) rather than a rights
  // failure.
  EXPECT_EQ(server.call("POST", "/org/members/" + mia.id + "/role", json{{"role", "owner"}},
                        olga.token)
                .status,
            400);

  // Administrators rename; nobody removes the owner; the owner cannot leave.
  ASSERT_EQ(server.call("PUT", "/org/name", json{{"name", "Muster Vermögen AG"}}, adam.token).status,
            200);
  EXPECT_EQ(org(olga)["name"], "Muster Vermögen AG");
  EXPECT_EQ(server.call("POST", "/org/members/" + olga.id + "/remove", new_key(2, {&adam, &mia}),
                        adam.token)
                .status,
            403);
  EXPECT_EQ(server.call("POST", "/org/leave", std::nullopt, olga.token).status, 403);

  // One organisation per person.
  EXPECT_EQ(invite(olga, olga, "member", 1).status, 409);
  const json own = key_grant(mia.id);
  EXPECT_EQ(server.call("POST", "/org",
                        json{{"name", "Zweite"},
                             {"key", json{{"wrappedKey", own["wrappedKey"]},
                                          {"wrapIv", own["wrapIv"]}}}},
                        mia.token)
                .status,
            409);
}

TEST_F(OrganisationTest, RemovalMakesANewVersionTheRemovedNeverReceives) {
  found();
  const Reply first = note("POST", "/notes", mia, 1);
  ASSERT_EQ(first.status, 200) << first.raw;

  // Stale or gapped versions and lists that miss someone change nothing.
  for (const json& bad : std::vector<json>{new_key(3, {&olga, &adam}), new_key(1, {&olga, &adam}),
                                           new_key(2, {&olga})}) {
    // The dump is cut to 40 characters, enough to tell which of the three bad bodies failed.
    EXPECT_EQ(server.call("POST", "/org/members/" + mia.id + "/remove", bad, adam.token).status,
              409)
        << bad.dump().substr(0, 40);
  }
  EXPECT_EQ(org(mia)["keyVersion"], 1);

  ASSERT_EQ(server.call("POST", "/org/members/" + mia.id + "/remove", new_key(2, {&olga, &adam}),
                        adam.token)
                .status,
            200);
  EXPECT_TRUE(org(mia).is_null());
  EXPECT_EQ(server.call("GET", "/notes", std::nullopt, mia.token).status, 404);
  const json after = org(olga);
  EXPECT_EQ(after["keyVersion"], 2);
  EXPECT_EQ(after["members"].size(), 2u);
  // The remaining members keep both key versions, so notes written under version 1 stay readable
  // after the rotation.
  EXPECT_EQ(after["keys"].size(), 2u);

  // Notes are written under the current key only; the earlier ones stay.
  EXPECT_EQ(note("POST", "/notes", olga, 1).status, 409);
  ASSERT_EQ(note("POST", "/notes", olga, 2).status, 200);
  const json notes = server.call("GET", "/notes", std::nullopt, adam.token).body["data"];
  ASSERT_EQ(notes.size(), 2u);
  // The list order is not relied on; the older note is picked by its key version.
  const json& older = notes[0]["keyVersion"] == 1 ? notes[0] : notes[1];
  EXPECT_EQ(older["authorId"], mia.id);
  EXPECT_EQ(older["keyVersion"], 1);

  // Re-invited, she gets the versions the inviter holds, the current one included.
  EXPECT_EQ(invite(olga, mia, "member", 1).status, 409);
  ASSERT_EQ(invite(olga, mia, "member", 2).status, 200);
  EXPECT_EQ(org(mia)["keys"].size(), 2u);
}

TEST_F(OrganisationTest, LeavingFlagsANewKeyWhichAdministratorsMake) {
  found();
  ASSERT_EQ(server.call("POST", "/org/leave", std::nullopt, mia.token).status, 200);
  EXPECT_TRUE(org(mia).is_null());
  // Leaving sets the rotation flag but does not rotate the key itself.
  EXPECT_EQ(org(adam)["needsRotation"], true);
  // `mia` is no longer a member, so a key list that includes her is refused.
  EXPECT_EQ(server.call("POST", "/org/rotate", new_key(2, {&olga, &adam, &mia}), adam.token).status,
            409);
  ASSERT_EQ(server.call("POST", "/org/rotate", new_key(2, {&olga, &adam}), adam.token).status, 200);
  const json after = org(olga);
  EXPECT_EQ(after["needsRotation"], false);
  EXPECT_EQ(after["keyVersion"], 2);
  // The second key, version 2, is wrapped by `adam`, the administrator who rotated.
  EXPECT_EQ(after["keys"][1]["wrappedByPublicKey"], adam.public_key);
}

TEST_F(OrganisationTest, NotesAreChangedByTheirAuthorsAndTheManagers) {
  // Without an organisation there are no notes to list.
  EXPECT_EQ(server.call("GET", "/notes", std::nullopt, olga.token).status, 404);
  found();
  const Reply created = note("POST", "/notes", mia, 1, json{{"authorId", olga.id}});
  ASSERT_EQ(created.status, 200);
  const std::string id = created.body["id"];
  json list = server.call("GET", "/notes", std::nullopt, olga.token).body["data"];
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["authorId"], mia.id);  // the session's user, not the body's claim
  // With the fixed time from `ServerOptions`, creation and update stamps are the same instant.
  EXPECT_EQ(list[0]["createdAt"], "2026-03-02T09:00:00.000Z");
  EXPECT_EQ(list[0]["updatedAt"], "2026-03-02T09:00:00.000Z");

  // Another member neither changes nor deletes it; the author and administrators do.
  ASSERT_EQ(note("POST", "/notes", olga, 1).status, 200);
  // Demoting `adam` makes his 403s below those of an ordinary member who is not the author.
  ASSERT_EQ(server.call("POST", "/org/members/" + adam.id + "/role", json{{"role", "member"}},
                        olga.token)
                .status,
            200);
  EXPECT_EQ(note("PUT", "/notes/" + id, adam, 1).status, 403);
  EXPECT_EQ(server.call("DELETE", "/notes/" + id, std::nullopt, adam.token).status, 403);
  const Reply edited = note("PUT", "/notes/" + id, mia, 1);
  ASSERT_EQ(edited.status, 200);
  list = server.call("GET", "/notes", std::nullopt, mia.token).body["data"];
  // The content is random, so only its type can be checked.
  EXPECT_EQ(list[0]["ct"].is_string(), true);
  ASSERT_EQ(note("PUT", "/notes/" + id, olga, 1).status, 200);
  // `out` belongs to no organisation, so the note does not exist for him.
  EXPECT_EQ(note("PUT", "/notes/" + id, out, 1).status, 404);
  ASSERT_EQ(server.call("DELETE", "/notes/" + id, std::nullopt, olga.token).status, 200);
  // Deleting twice gives 404, because the first delete removed the note.
  EXPECT_EQ(server.call("DELETE", "/notes/" + id, std::nullopt, olga.token).status, 404);
  EXPECT_EQ(server.call("GET", "/notes", std::nullopt, mia.token).body["data"].size(), 1u);
}

}  // namespace
}  // namespace kestrel::test
