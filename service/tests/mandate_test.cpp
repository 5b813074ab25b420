// Client mandates in an organisation of three: rights, content and key versions, and access
// that ends with membership.
#include <gtest/gtest.h>

#include "harness.h"

namespace kestrel::test {
namespace {

// Adds the four encrypted-content fields to `body` as random base64 of fixed sizes, overwriting
// any fields of those names. The content is random, so tests can only check whether it changed, as
// with `dataCt` before and after a refused save.
json sealed(json body = json::object()) {
  body["nameCt"] = base64_of_random(40);
  body["nameIv"] = base64_of_random(12);
  body["dataCt"] = base64_of_random(300);
  body["dataIv"] = base64_of_random(12);
  return body;
}

// Each test gets a fresh directory, server and four accounts. `SetUp` makes `mara` the owner and
// adds `ivo` and `lea` as members, so every mandate test runs in the same organisation of three.
class MandateTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Members are initialised in declaration order, so `dir` must stay above `server`, whose data
  // path comes from it; the accounts in turn need `server`.
  Server server{dir.path() + "/data", ServerOptions{"2026-03-02T09:00:00Z", "", "", {}}};
  Account mara = chat_account(server, "mara@example.ch");  // owner
  Account ivo = chat_account(server, "ivo@example.ch");
  Account lea = chat_account(server, "lea@example.ch");
  Account out = chat_account(server, "out@example.ch");  // in no organisation

  void SetUp() override {
    // The grant's `wrappedKey` and `wrapIv` become the owner's copy of the organisation's first
    // key, version 1.
    const json own = key_grant(mara.id);
    ASSERT_EQ(
        server
            .call("POST", "/org",
                  json{{"name", "Muster AG"},
                       {"key", json{{"wrappedKey", own["wrappedKey"]}, {"wrapIv", own["wrapIv"]}}}},
                  mara.token)
            .status,
        200);
    // Each member gets one key entry for version 1, the only version right after founding; the
    // organisation tests show an invite whose versions fall short of the current one is refused
    // with 409.
    for (const Account* a : {&ivo, &lea}) {
      const Reply r =
          server.call("POST", "/org/members",
                      json{{"userId", a->id},
                           {"role", "member"},
                           {"keys", json::array({json{{"version", 1},
                                                      {"wrappedKey", base64_of_random(48)},
                                                      {"wrapIv", base64_of_random(12)}}})}},
                      mara.token);
      // A fatal failure in `SetUp` stops the test before its body runs; `r.raw` shows the server's
      // reply.
      ASSERT_EQ(r.status, 200) << r.raw;
    }
  }

  // A mandate of `creator` shared with `others` (user and right); its id.
  std::string create(const Account& creator,
                     const std::vector<std::pair<const Account*, std::string>>& others) {
    // The creator is always put first as manager. The keys list runs in step with the access list,
    // one grant per person, because the server refuses keys that do not match the people with
    // access.
    json access = json::array({json{{"userId", creator.id}, {"role", "manager"}}});
    json keys = json::array({key_grant(creator.id)});
    for (const auto& [a, role] : others) {
      access.push_back(json{{"userId", a->id}, {"role", role}});
      keys.push_back(key_grant(a->id));
    }
    const Reply r = server.call("POST", "/mandates",
                                sealed(json{{"keys", keys}, {"access", access}}), creator.token);
    // `EXPECT` rather than `ASSERT`, because fatal assertions only work in functions returning
    // void. A failed create yields an empty id, so later calls fail visibly instead of crashing.
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body.value("id", "");
  }

  // Scans the caller's whole mandate list and returns the entry with `id`, or null when the caller
  // has no access. Tests use `is_null()` on this to prove that access is gone.
  json mandate(const Account& a, const std::string& id) {
    const Reply r = server.call("GET", "/mandates", std::nullopt, a.token);
    EXPECT_EQ(r.status, 200) << r.raw;
    for (const json& m : r.body["data"])
      if (m["id"] == id) return m;
    return nullptr;
  }

  // `base` is the content version the caller last loaded, and `key_version` the mandate key the
  // new ciphertext claims to use. A `base` behind the stored version gives 409.
  Reply update(const Account& a, const std::string& id, std::int64_t base,
               std::int64_t key_version) {
    return server.call("PUT", "/mandates/" + id,
                       sealed(json{{"baseVersion", base}, {"keyVersion", key_version}}), a.token);
  }

  // One new grant per person in `people`. An empty `revoke` leaves the field out, which is the
  // plain rotation used after someone leaves the organisation.
  Reply rekey(const Account& a, const std::string& id, std::int64_t base, std::int64_t key_version,
              const std::vector<const Account*>& people, const std::string& revoke = "") {
    json keys = json::array();
    for (const Account* p : people) keys.push_back(key_grant(p->id));
    json body = sealed(json{{"baseVersion", base}, {"keyVersion", key_version}, {"keys", keys}});
    if (!revoke.empty()) body["revoke"] = revoke;
    return server.call("POST", "/mandates/" + id + "/rekey", body, a.token);
  }
};

TEST_F(MandateTest, RecordsGoOnlyToPeopleWithAccess) {
  // The creator manages it even when the list says otherwise.
  json access = json::array(
      {json{{"userId", ivo.id}, {"role", "viewer"}}, json{{"userId", lea.id}, {"role", "viewer"}}});
  // The creator `lea` is in both lists, so the keys cover exactly the access list.
  json keys = json::array({key_grant(ivo.id), key_grant(lea.id)});
  const Reply r =
      server.call("POST", "/mandates", sealed(json{{"keys", keys}, {"access", access}}), lea.token);
  ASSERT_EQ(r.status, 200) << r.raw;
  const std::string id = r.body["id"];

  const json seen = mandate(ivo, id);
  ASSERT_TRUE(seen.is_object());
  EXPECT_EQ(seen["role"], "viewer");
  // Content and key versions both start at 1, and a new mandate needs no rotation.
  EXPECT_EQ(seen["version"], 1);
  EXPECT_EQ(seen["keyVersion"], 1);
  EXPECT_EQ(seen["needsRotation"], false);
  EXPECT_EQ(seen["updatedAt"], "2026-03-02T09:00:00.000Z");
  // The whole array is compared, so the entries must come back in the order they were sent.
  EXPECT_EQ(seen["access"], (json::array({json{{"userId", ivo.id}, {"role", "viewer"}},
                                          json{{"userId", lea.id}, {"role", "manager"}}})));
  // `ivo` receives only his own wrapped key. `wrappedByPublicKey` is the creator's key because
  // `lea` wrapped it.
  ASSERT_EQ(seen["keys"].size(), 1u);
  EXPECT_EQ(seen["keys"][0], (json{{"version", 1},
                                   {"wrappedKey", keys[0]["wrappedKey"]},
                                   {"wrapIv", keys[0]["wrapIv"]},
                                   {"wrappedByPublicKey", lea.public_key}}));
  EXPECT_EQ(mandate(lea, id)["role"], "manager");

  // The owner of the organisation without access does not see it; outsiders have no list.
  EXPECT_TRUE(mandate(mara, id).is_null());
  // Without access the owner gets 404, not 403, so the mandate looks the same as one that does not
  // exist.
  EXPECT_EQ(update(mara, id, 1, 1).status, 404);
  EXPECT_EQ(server.call("GET", "/mandates", std::nullopt, out.token).status, 404);
  EXPECT_EQ(server.call("DELETE", "/mandates/" + id, std::nullopt, out.token).status, 404);

  // Keys must match the access list exactly.
  const Reply missing = server.call(
      "POST", "/mandates",
      sealed(json{{"keys", json::array({key_grant(ivo.id)})},
                  {"access", json::array({json{{"userId", lea.id}, {"role", "viewer"}}})}}),
      ivo.token);
  // `lea` is in the access list but has no key, and the creator `ivo` has a key but no access
  // entry, so the two lists differ.
  EXPECT_EQ(missing.status, 409);
  const Reply stranger = server.call(
      "POST", "/mandates",
      sealed(json{{"keys", json::array({key_grant(ivo.id), key_grant(out.id)})},
                  {"access", json::array({json{{"userId", out.id}, {"role", "viewer"}}})}}),
      ivo.token);
  // `out` belongs to no organisation, so he cannot be given access even with a matching key.
  EXPECT_EQ(stranger.status, 409);
}

TEST_F(MandateTest, StaleUpdatesAreRefusedAndRightsAreKept) {
  const std::string id = create(mara, {{&ivo, "editor"}, {&lea, "viewer"}});
  // An editor's save at base 1 raises the content version to 2 for everyone.
  ASSERT_EQ(update(ivo, id, 1, 1).status, 200);
  EXPECT_EQ(mandate(lea, id)["version"], 2);

  // Mara saves what she loaded before Ivo's save.
  const json before = mandate(mara, id);
  // The refusal carries the current version 2 and an error text, which gives the client what it
  // needs to reload.
  const Reply stale = update(mara, id, 1, 1);
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(stale.body["version"], 2);
  EXPECT_FALSE(stale.body.value("error", "").empty());
  EXPECT_EQ(update(mara, id, 2, 2).status, 409);  // a key version that does not exist
  const json after = mandate(mara, id);
  EXPECT_EQ(after["version"], 2);
  // Neither refused save changed the stored ciphertext.
  EXPECT_EQ(after["dataCt"], before["dataCt"]);

  // Viewers read; editors edit; only managers grant, re-key and delete.
  EXPECT_EQ(update(lea, id, 2, 1).status, 403);
  EXPECT_EQ(server
                .call("POST", "/mandates/" + id + "/access",
                      json{{"userId", lea.id}, {"role", "editor"}}, ivo.token)
                .status,
            403);
  EXPECT_EQ(rekey(ivo, id, 2, 2, {&mara, &ivo, &lea}).status, 403);
  EXPECT_EQ(server.call("DELETE", "/mandates/" + id, std::nullopt, ivo.token).status, 403);

  // The one manager cannot hand that right away; with a second manager, they can.
  EXPECT_EQ(server
                .call("POST", "/mandates/" + id + "/access",
                      json{{"userId", mara.id}, {"role", "editor"}}, mara.token)
                .status,
            409);
  // `ivo` already has access, so only his role changes and no wrapped key is needed, unlike
  // re-granting someone whose access was revoked.
  ASSERT_EQ(server
                .call("POST", "/mandates/" + id + "/access",
                      json{{"userId", ivo.id}, {"role", "manager"}}, mara.token)
                .status,
            200);
  ASSERT_EQ(server
                .call("POST", "/mandates/" + id + "/access",
                      json{{"userId", mara.id}, {"role", "editor"}}, mara.token)
                .status,
            200);
  EXPECT_EQ(mandate(mara, id)["role"], "editor");
}

TEST_F(MandateTest, RevokingMakesANewKeyForTheOthersOnly) {
  const std::string id = create(mara, {{&ivo, "editor"}, {&lea, "viewer"}});

  // Each refused call differs from the accepted call below in one field: base 1, key version 2,
  // keys for `mara` and `ivo`, revoking `lea`. So each status ties to one rule, and the key
  // version is still 1 afterwards.
  EXPECT_EQ(rekey(mara, id, 1, 3, {&mara, &ivo}, lea.id).status, 409);        // skips a version
  EXPECT_EQ(rekey(mara, id, 1, 1, {&mara, &ivo}, lea.id).status, 409);        // the current one
  EXPECT_EQ(rekey(mara, id, 0, 2, {&mara, &ivo}, lea.id).status, 400);        // no such content
  EXPECT_EQ(rekey(mara, id, 1, 2, {&mara, &ivo, &lea}, lea.id).status, 409);  // still for Lea
  EXPECT_EQ(rekey(mara, id, 1, 2, {&mara, &ivo}, mara.id).status, 409);       // the last manager
  EXPECT_EQ(mandate(lea, id)["keyVersion"], 1);

  ASSERT_EQ(rekey(mara, id, 1, 2, {&mara, &ivo}, lea.id).status, 200);
  // Revoking removes `lea`'s access entirely, not just her key.
  EXPECT_TRUE(mandate(lea, id).is_null());
  const json after = mandate(ivo, id);
  EXPECT_EQ(after["keyVersion"], 2);
  // A re-key sends new sealed content, so it counts as a save: the content version goes from 1 to
  // 2.
  EXPECT_EQ(after["version"], 2);
  // Only the version-2 key is returned; the version-1 entry no longer appears. The organisation's
  // key list, by contrast, keeps every version.
  ASSERT_EQ(after["keys"].size(), 1u);
  EXPECT_EQ(after["keys"][0]["version"], 2);
  EXPECT_EQ(after["access"].size(), 2u);

  // Granting again needs a wrapped current key for her.
  EXPECT_EQ(server
                .call("POST", "/mandates/" + id + "/access",
                      json{{"userId", lea.id}, {"role", "viewer"}}, mara.token)
                .status,
            400);
  const json grant = key_grant(lea.id);
  ASSERT_EQ(server
                .call("POST", "/mandates/" + id + "/access",
                      json{{"userId", lea.id},
                           {"role", "viewer"},
                           {"wrappedKey", grant["wrappedKey"]},
                           {"wrapIv", grant["wrapIv"]}},
                      mara.token)
                .status,
            200);
  const json back = mandate(lea, id);
  ASSERT_EQ(back["keys"].size(), 1u);
  EXPECT_EQ(back["keys"][0]["version"], 2);
  EXPECT_EQ(back["keys"][0]["wrappedKey"], grant["wrappedKey"]);
  // A complete key payload is not enough: `out` is outside the organisation, so the grant gives
  // 404.
  EXPECT_EQ(server
                .call("POST", "/mandates/" + id + "/access",
                      json{{"userId", out.id},
                           {"role", "viewer"},
                           {"wrappedKey", grant["wrappedKey"]},
                           {"wrapIv", grant["wrapIv"]}},
                      mara.token)
                .status,
            404);

  ASSERT_EQ(server.call("DELETE", "/mandates/" + id, std::nullopt, mara.token).status, 200);
  EXPECT_TRUE(mandate(ivo, id).is_null());
}

TEST_F(MandateTest, LeavingTheOrganisationEndsAccessAndFlagsANewKey) {
  // Three cases: a mandate `ivo` shares but does not manage, one he manages with `lea` as editor,
  // and one only he can open.
  const std::string shared = create(mara, {{&ivo, "editor"}, {&lea, "viewer"}});
  const std::string ivos = create(ivo, {{&lea, "editor"}});
  const std::string alone = create(ivo, {});

  ASSERT_EQ(server.call("POST", "/org/leave", std::nullopt, ivo.token).status, 200);
  // Once `ivo` has left, he has no organisation, so his mandate list gives 404 like `out`'s.
  EXPECT_EQ(server.call("GET", "/mandates", std::nullopt, ivo.token).status, 404);

  const json flagged = mandate(mara, shared);
  EXPECT_EQ(flagged["needsRotation"], true);
  // `ivo`'s entry is dropped, leaving `mara` and `lea`.
  EXPECT_EQ(flagged["access"].size(), 2u);
  // Lea keeps Ivo's mandate and now manages it; the one only Ivo could open is gone.
  const json kept = mandate(lea, ivos);
  ASSERT_TRUE(kept.is_object());
  EXPECT_EQ(kept["role"], "manager");
  EXPECT_EQ(kept["needsRotation"], true);
  EXPECT_TRUE(mandate(mara, alone).is_null());

  // The manager replaces the key for the people left, which clears the flag.
  ASSERT_EQ(rekey(mara, shared, 1, 2, {&mara, &lea}).status, 200);
  EXPECT_EQ(mandate(lea, shared)["needsRotation"], false);

  // A removal by the owner works the same way.
  ASSERT_EQ(server
                .call("POST", "/org/members/" + lea.id + "/remove",
                      json{{"version", 2}, {"keys", json::array({key_grant(mara.id)})}}, mara.token)
                .status,
            200);
  EXPECT_EQ(server.call("GET", "/mandates", std::nullopt, lea.token).status, 404);
  const json last = mandate(mara, shared);
  EXPECT_EQ(last["needsRotation"], true);
  EXPECT_EQ(last["access"], (json::array({json{{"userId", mara.id}, {"role", "manager"}}})));
}

}  // namespace
}  // namespace kestrel::test
