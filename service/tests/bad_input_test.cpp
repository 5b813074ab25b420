// Malformed requests to every collaboration endpoint get 400 with a German text and change
// nothing.
#include <gtest/gtest.h>

#include "harness.h"

namespace kestrel::test {
namespace {

// One malformed request to send. When `body` is null and `raw` is empty, the request goes out with
// no body at all, which is how the GET cases with bad query parameters are sent.
struct Case {
  std::string method, path;
  json body;  // null: the raw text in `raw`
  std::string raw = "";
};

// Creates one of each resource that the endpoints act on: an organisation, a team conversation, a
// note and a mandate. It then sends every malformed request in `cases` as `a`. Each one must get
// 400 with a non-empty `error`, and a snapshot of `a`'s whole view must be identical before and
// after.
TEST(BadInputTest, EveryCollaborationEndpointRefusesMalformedInput) {
  TempDir dir;
  Server server(dir.path() + "/data", ServerOptions{"2026-03-02T09:00:00Z", "", "", {}});
  // The second account exists so that key lists, member additions and mandate access entries can
  // name a real user other than the caller.
  const Account a = chat_account(server, "ada@example.ch");
  const Account b = chat_account(server, "ben@example.ch");

  // The organisation is created with `a`'s own wrapped key, so the `/org` cases below are refused
  // for their bad bodies and not because no organisation exists.
  const json own = key_grant(a.id);
  ASSERT_EQ(
      server
          .call("POST", "/org",
                json{{"name", "Muster AG"},
                     {"key", json{{"wrappedKey", own["wrappedKey"]}, {"wrapIv", own["wrapIv"]}}}},
                a.token)
          .status,
      200);
  const Reply conv = server.call("POST", "/chat/conversations",
                                 json{{"kind", "team"},
                                      {"nameCt", base64_of_random(40)},
                                      {"nameIv", base64_of_random(12)},
                                      {"keys", json::array({key_grant(a.id), key_grant(b.id)})}},
                                 a.token);
  ASSERT_EQ(conv.status, 200);
  // `c`, `n` and `m` are the path prefixes for the conversation, the note and the mandate, and the
  // cases build on them.
  const std::string c = "/chat/conversations/" + conv.body["id"].get<std::string>();
  const Reply note = server.call(
      "POST", "/notes",
      json{{"keyVersion", 1}, {"ct", base64_of_random(40)}, {"iv", base64_of_random(12)}}, a.token);
  ASSERT_EQ(note.status, 200);
  const std::string n = "/notes/" + note.body["id"].get<std::string>();
  // These fields are shared by the mandate's create body and its update body, so each case differs
  // from a valid body in one field only.
  const json mandate_body{{"nameCt", base64_of_random(40)},
                          {"nameIv", base64_of_random(12)},
                          {"dataCt", base64_of_random(100)},
                          {"dataIv", base64_of_random(12)}};
  json create = mandate_body;
  create["keys"] = json::array({key_grant(a.id)});
  // `a` grants themself the "manager" role. The create cases below swap this list for one with an
  // unknown role or with the same user twice.
  create["access"] = json::array({json{{"userId", a.id}, {"role", "manager"}}});
  const Reply mandate = server.call("POST", "/mandates", create, a.token);
  // Streaming `mandate.raw` prints the server's reply text if creation fails, which shows why the
  // setup broke.
  ASSERT_EQ(mandate.status, 200) << mandate.raw;
  const std::string m = "/mandates/" + mandate.body["id"].get<std::string>();

  // Returns a changed copy of `base`. A null `value` removes `field`, and any other value sets it.
  // For example, `with(message, "keyVersion", nullptr)` is `message` without `keyVersion`. Because
  // `base` is taken by value, the shared bodies stay valid, and `with(with(...))` applies two
  // changes.
  auto with = [](json base, const std::string& field, const json& value) {
    if (value.is_null())
      base.erase(field);
    else
      base[field] = value;
    return base;
  };
  // Each of the following bodies is valid on its own. Every case applies `with` to one of them, so
  // a 400 can be traced to that single change.
  const json message{
      {"keyVersion", 1}, {"ciphertext", base64_of_random(40)}, {"iv", base64_of_random(12)}};
  const json name{{"nameCt", base64_of_random(40)}, {"nameIv", base64_of_random(12)}};
  json conversation = name;
  conversation["kind"] = "team";
  conversation["keys"] = json::array({key_grant(a.id)});
  // Version 2 is the next key version after the conversation's first, and the grants cover both
  // members. The `remove` and `rotate` cases break one field of it.
  const json rotation{{"version", 2}, {"keys", json::array({key_grant(a.id), key_grant(b.id)})}};
  // The body for adding a member, with one wrapped key per version. The cases change the user id,
  // empty the key list, or use version 0.
  const json versioned{{"userId", b.id},
                       {"role", "member"},
                       {"keys", json::array({json{{"version", 1},
                                                  {"wrappedKey", base64_of_random(48)},
                                                  {"wrapIv", base64_of_random(12)}}})}};
  const json sealed_note{
      {"keyVersion", 1}, {"ct", base64_of_random(40)}, {"iv", base64_of_random(12)}};
  json update = mandate_body;
  update["baseVersion"] = 1;
  update["keyVersion"] = 1;
  json rekey = update;
  rekey["keyVersion"] = 2;
  rekey["keys"] = json::array({key_grant(a.id)});
  // Builds 201 grants, all for `b`, so this list is both oversized and full of repeats of one
  // user.
  const json too_many = [&] {
    json keys = json::array();
    for (int i = 0; i < 201; ++i) keys.push_back(key_grant(b.id));
    return keys;
  }();
  // Two grants for the same user in one key list.
  const json dup = json::array({key_grant(a.id), key_grant(a.id)});

  // The GET cases have no body. The two raw cases send text that is not a JSON object: a JSON
  // array, and an object cut off after its first field. Several cases are well-formed JSON that
  // break a rule instead, such as a key list without the creator or a direct conversation with one
  // key.
  const std::vector<Case> cases = {
      {"GET", c + "/messages?limit=201", nullptr},
      {"GET", c + "/messages?limit=0", nullptr},
      {"GET", c + "/messages?after=-1", nullptr},
      {"GET", c + "/messages?after=abc", nullptr},
      {"POST", c + "/read", json{{"lastId", "7"}}},
      {"POST", c + "/read", json{{"lastId", -1}}},
      {"POST", c + "/messages", with(message, "keyVersion", nullptr)},
      {"POST", c + "/messages", with(message, "ciphertext", "not base64!")},
      {"POST", c + "/messages", with(message, "ciphertext", base64_of_random(32 * 1024 + 1))},
      {"POST", c + "/messages", with(message, "iv", base64_of_random(16))},
      {"POST", c + "/messages", nullptr, "[1, 2]"},
      {"POST", c + "/messages", nullptr, "{\"keyVersion\": 1,"},
      {"POST", "/chat/conversations", with(conversation, "kind", "group")},
      {"POST", "/chat/conversations", with(conversation, "nameCt", nullptr)},
      {"POST", "/chat/conversations", with(conversation, "nameCt", base64_of_random(2000))},
      {"POST", "/chat/conversations", with(conversation, "keys", "all")},
      {"POST", "/chat/conversations", with(conversation, "keys", dup)},
      {"POST", "/chat/conversations", with(conversation, "keys", too_many)},
      {"POST", "/chat/conversations",
       with(conversation, "keys",
            json::array({with(key_grant(a.id), "wrappedKey", base64_of_random(32))}))},
      {"POST", "/chat/conversations", with(conversation, "keys", json::array({key_grant(b.id)}))},
      {"POST", "/chat/conversations",
       with(with(conversation, "kind", "direct"), "keys", json::array({key_grant(a.id)}))},
      {"PUT", c + "/name", with(name, "nameIv", base64_of_random(11))},
      {"POST", c + "/members", with(versioned, "userId", "ben")},
      {"POST", c + "/members", with(versioned, "keys", json::array())},
      {"POST", c + "/members",
       with(versioned, "keys",
            json::array({json{{"version", 0},
                              {"wrappedKey", base64_of_random(48)},
                              {"wrapIv", base64_of_random(12)}}}))},
      {"POST", c + "/remove", with(with(rotation, "userId", b.id), "version", "2")},
      {"POST", c + "/remove", with(rotation, "userId", nullptr)},
      {"POST", c + "/rotate", with(rotation, "version", 0)},
      {"POST", c + "/rotate", with(rotation, "keys", nullptr)},
      {"POST", "/org/members", with(versioned, "role", "owner")},
      {"POST", "/org/members/" + b.id + "/role", json{{"role", "boss"}}},
      {"POST", "/org/members/" + b.id + "/remove", with(rotation, "keys", json::array({5}))},
      {"POST", "/org/rotate", with(rotation, "version", nullptr)},
      {"PUT", "/org/name", json{{"name", "   "}}},
      {"PUT", "/org/name", json{{"name", "Zeile\nzwei"}}},
      {"PUT", "/org/name", json{{"name", std::string(101, 'x')}}},
      {"PUT", "/org/name", json{{"name", 5}}},
      {"POST", "/notes", with(sealed_note, "ct", base64_of_random(32 * 1024 + 1))},
      {"POST", "/notes", with(sealed_note, "iv", nullptr)},
      {"POST", "/notes", with(sealed_note, "keyVersion", 0)},
      {"PUT", n, with(sealed_note, "ct", 12)},
      {"POST", "/mandates",
       with(create, "access", json::array({json{{"userId", a.id}, {"role", "owner"}}}))},
      {"POST", "/mandates",
       with(create, "access",
            json::array({json{{"userId", b.id}, {"role", "viewer"}},
                         json{{"userId", b.id}, {"role", "editor"}}}))},
      {"POST", "/mandates", with(create, "dataCt", nullptr)},
      {"POST", "/mandates", with(create, "nameCt", base64_of_random(1025))},
      {"PUT", m, with(update, "baseVersion", nullptr)},
      {"PUT", m, with(update, "dataIv", base64_of_random(8))},
      {"POST", m + "/access", json{{"userId", a.id}, {"role", "none"}}},
      {"POST", m + "/access",
       json{{"userId", b.id}, {"role", "viewer"}, {"wrappedKey", base64_of_random(48)}}},
      {"POST", m + "/rekey", with(rekey, "revoke", 5)},
      {"POST", m + "/rekey", with(rekey, "keyVersion", 0)},
  };

  // Collects everything `a` can read: the four list endpoints plus the conversation's messages.
  // Comparing two snapshots shows whether any refused request left a trace.
  auto snapshot = [&] {
    json all;
    // The braced list holds `const char*` literals, and each one is turned into a fresh
    // `std::string` per iteration.
    for (const std::string path : {"/chat/conversations", "/org", "/notes", "/mandates"})
      all[path] = server.call("GET", path, std::nullopt, a.token).body;
    all["messages"] = server.call("GET", c + "/messages", std::nullopt, a.token).body;
    return all;
  };
  const json before = snapshot();
  for (const Case& k : cases) {
    // Uses `call_raw` only for cases with raw text, because that text is not valid JSON and cannot
    // pass through `call`. Every other case sends its body, or no body (`nullopt`) when the body
    // is null.
    const Reply r =
        k.body.is_null() && !k.raw.empty()
            ? server.call_raw(k.method, k.path, k.raw, "application/json", a.token)
            : server.call(k.method, k.path,
                          k.body.is_null() ? std::nullopt : std::optional<json>(k.body), a.token);
    // On failure, prints the method, the path and the first 80 characters of the body. A missing
    // body prints as "null".
    EXPECT_EQ(r.status, 400) << k.method << " " << k.path << " " << k.body.dump().substr(0, 80);
    // `value` returns "" when `error` is absent, so a missing error text fails the check just like
    // an empty one.
    EXPECT_FALSE(r.body.value("error", "").empty()) << k.path << " " << r.raw.substr(0, 80);
  }
  // Whole-state equality: every field of every resource must be unchanged after all the refused
  // requests.
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace kestrel::test
