// The service's small pure rules: account identity, one-line texts, strict base64, instants,
// body reading, rate limits, the configuration file.
#include <gtest/gtest.h>

#include <optional>

#include "clock.h"
#include "crypto.h"
#include "json_body.h"
#include "options.h"
#include "rate_limits.h"
#include "text.h"

namespace kestrel {
namespace {

// Each typed address must first pass trimmed_email, which strips surrounding blanks (tab and
// no-break space included); email_key then lower-cases it, so the key is what identifies an
// account, and the error messages use the typed form.
TEST(EmailTest, IdentityIsTheTrimmedLowerCasedAddress) {
  const std::vector<std::pair<std::string, std::string>> same = {
      {"  Anna@Example.CH\t", "anna@example.ch"},
      {"\u00a0ÉLODIE@exemple.ch", "élodie@exemple.ch"},
      {"MÜLLER@BEISPIEL.CH", "müller@beispiel.ch"},
      {"a+Tag@x.ch", "a+tag@x.ch"},
  };
  for (const auto& [typed, key] : same) {
    const auto trimmed = trimmed_email(typed);
    ASSERT_TRUE(trimmed) << typed;
    EXPECT_EQ(email_key(*trimmed), key) << typed;
  }
  // trimmed_email removes only the surrounding blanks and keeps the letter case; lower-casing
  // belongs to email_key alone.
  EXPECT_EQ(*trimmed_email("  Anna@Example.CH "), "Anna@Example.CH");  // shown as typed
  // Refused: empty or blank input, a missing or doubled @, an empty local part, a domain without
  // an inner dot or with a dot at either end, inner blanks or line breaks, invalid UTF-8, and an
  // overlong local part.
  for (const std::string& bad : std::vector<std::string>{
           "", "   ", "anna", "anna@", "@x.ch", "a@b", "a b@x.ch", "a@@x.ch", "a@x\n.ch", "a@.ch",
           "a@x.", std::string("a\xff@x.ch"), std::string(250, 'a') + "@x.ch"})
    EXPECT_FALSE(trimmed_email(bad)) << bad;
}

TEST(EmailTest, ComposedAndDecomposedLettersAreOneAddress) {
  const std::string composed = "M\u00fcller@Z\u00fcrich.ch";      // ü as one character
  const std::string decomposed = "Mu\u0308ller@Zu\u0308rich.ch";  // u and a combining diaeresis
  ASSERT_TRUE(trimmed_email(decomposed));
  // The decomposed spelling comes back in composed form, so the stored address and its key match
  // those of the composed spelling.
  EXPECT_EQ(*trimmed_email(decomposed), composed);
  EXPECT_EQ(email_key(*trimmed_email(decomposed)), email_key(*trimmed_email(composed)));
  // Characters that break or reorder a line are no part of an address.
  for (const char* bad :
       {"a\u2028b@x.ch", "a@x\u2029.ch", "\u202eab@x.ch", "ab@x.ch\u2066", "a\u0085b@x.ch"})
    EXPECT_FALSE(trimmed_email(bad)) << bad;
}

// A one-line text refuses any byte sequence that is not UTF-8 (a lone lead byte such as \xc3), C0
// and C1 controls, DEL, the Unicode line and paragraph separators, and the bidirectional
// embedding, override and isolate marks; the no-break space and characters beyond the Basic
// Multilingual Plane pass.
TEST(TextTest, OneLineTextsAndLogLines) {
  for (const char* good : {"", "Zoë Müller", "李小龍", "שלום", "a\u00a0b", "😀"})
    EXPECT_TRUE(valid_one_line(good)) << good;
  for (const char* bad : {"a\nb", "a\rb", "a\tb", "a\x7f", "a\u0085b", "a\u009bb", "a\u2028b",
                          "a\u2029b", "a\u202ab", "a\u202eb", "a\u2066b", "a\u2069b", "\xc3"})
    EXPECT_FALSE(valid_one_line(bad)) << bad;

  EXPECT_EQ(log_text("/vault"), "/vault");
  // log_text percent-encodes blanks, CR, LF and the percent sign itself, so a logged path stays on
  // one line and can be read back unambiguously.
  EXPECT_EQ(log_text("/a b\r\nx%y"), "/a%20b%0D%0Ax%25y");
  // ESC, a stray byte above 0x7f and every byte of a multi-byte letter are encoded too (ü becomes
  // %C3%BC), while printable ASCII such as '[' stays as it is.
  EXPECT_EQ(log_text("/\x1b[2J\x9b/\u00fc"), "/%1B[2J%9B/%C3%BC");
}

// take returns nothing when a try is allowed and, when it is refused, the wait in milliseconds.
TEST(RateLimiterTest, ABurstThenASteadyRatePerKey) {
  RateLimiter limiter;
  // Three tries may come at once, and each further try is earned back after 1000 ms.
  const RateRule rule{3, 1000};
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(limiter.take("a", rule, 0)) << i;
  // The fourth try at 0 is refused with the wait until a try is earned back at 1000 ms.
  EXPECT_EQ(limiter.take("a", rule, 0), 1000);
  EXPECT_EQ(limiter.take("a", rule, 400), 600);  // refused tries do not count
  EXPECT_FALSE(limiter.take("b", rule, 400));    // another key has its own tries
  EXPECT_FALSE(limiter.take("a", rule, 1000));
  // The try earned at 1000 was used by the line above, so this one is refused.
  EXPECT_TRUE(limiter.take("a", rule, 1000));
  EXPECT_FALSE(limiter.take("a", rule, 5000));  // the rate is paid off: a burst again
  EXPECT_FALSE(limiter.take("a", rule, 5000));
  EXPECT_FALSE(limiter.take("a", rule, 5000));
  EXPECT_TRUE(limiter.take("a", rule, 5000));

  // A full table forgets keys that are paid off, and refuses new keys while all are busy.
  RateLimiter small(2);
  EXPECT_FALSE(small.take("x", rule, 0));
  EXPECT_FALSE(small.take("y", rule, 0));
  // Both slots hold keys that each took a try at 0, so neither is paid off and z is refused; by
  // 2000 their single try has been earned back, and z takes a slot.
  EXPECT_TRUE(small.take("z", rule, 0));
  EXPECT_FALSE(small.take("z", rule, 2000));
}

TEST(Base64Test, OnlyCanonicalStandardBase64Counts) {
  EXPECT_EQ(crypto::base64_decoded_size(""), 0u);
  // Sixteen characters without padding are four groups of four, so 4 × 3 = 12 bytes.
  EXPECT_EQ(crypto::base64_decoded_size("AAAAAAAAAAAAAAAA"), 12u);
  EXPECT_EQ(crypto::base64_decoded_size("AAAAAAAAAAAAAAAAAAAAAA=="), 16u);
  EXPECT_EQ(crypto::base64_decoded_size("+/+/"), 3u);
  // Refused: a length not a multiple of four, padding in the middle or three pad signs, the
  // URL-safe alphabet, blanks and newlines, and "AB==" and "AAB=", whose last letter leaves
  // nonzero bits after the final full byte and so is not the canonical spelling.
  for (const char* bad : {"AAA", "AA=A", "A===", "-_AA", "AA AA", "AAA\n", "AB==", "AAB="})
    EXPECT_FALSE(crypto::base64_decoded_size(bad)) << bad;
  EXPECT_EQ(*crypto::base64_decode(crypto::base64_encode("Grüezi")), "Grüezi");

  // Long texts are checked in blocks: a foreign byte is found wherever it stands, also just
  // beside the ranges of letters and digits.
  std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  while (text.size() < 200) text += alphabet;
  // 200 characters make 50 groups, so the text decodes to 50 × 3 = 150 bytes.
  text.resize(200);  // three blocks of 64 and a tail of 8
  ASSERT_EQ(crypto::base64_decoded_size(text), 150u);
  // The foreign bytes include the immediate neighbours of the letter and digit ranges ('@', '[',
  // '`', '{', ':'), each placed at every position, in the full blocks and in the tail alike.
  for (const char foreign :
       {'@', '[', '`', '{', ':', ',', '.', '-', '_', ' ', '\n', '\0', '\x80', '\xc3', '\xff'})
    for (std::size_t at = 0; at < text.size(); ++at) {
      std::string bad = text;
      bad[at] = foreign;
      ASSERT_FALSE(crypto::base64_decoded_size(bad)) << int(foreign) << " at " << at;
    }
}

TEST(InstantTest, ParsesAndFormatsUtcInstants) {
  EXPECT_EQ(parse_iso_instant("1970-01-01T00:00:00Z"), 0);
  // Fractional seconds are kept to the millisecond; a zone offset of +01:00 gives the same instant
  // as 09:00Z one hour earlier on the clock.
  EXPECT_EQ(parse_iso_instant("2026-03-02T09:00:00.5Z"), 1772442000500);
  EXPECT_EQ(parse_iso_instant("2026-03-02T10:00:00+01:00"), 1772442000000);
  EXPECT_EQ(iso_instant(1772442000500), "2026-03-02T09:00:00.500Z");
  EXPECT_EQ(iso_instant(*parse_iso_instant("2028-02-29T23:59:59.999Z")),
            "2028-02-29T23:59:59.999Z");
  // 2026 is not a leap year, so 29 February is refused, while 2028-02-29 above round-trips; a
  // space instead of T, a missing zone and free text are refused as well.
  for (const char* bad : {"2026-02-29T00:00:00Z", "2026-13-01T00:00:00Z", "2026-03-02 09:00:00Z",
                          "2026-03-02T09:00:00", "yesterday"})
    EXPECT_FALSE(parse_iso_instant(bad)) << bad;
}

TEST(BodyTest, ReadsFlatAndNestedObjects) {
  auto flat =
      BodyObject::parse(R"( {"a":"x\"y\u00fc\ud83d\ude00","n":600000,"f":1.5,"b":true,"a2":"" } )");
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->text("a"), "x\"yü😀");
  EXPECT_EQ(flat->integer("n"), 600000);
  // integer reads whole numbers only, so 1.5 gives nothing; text likewise gives nothing for a
  // boolean or for an array.
  EXPECT_FALSE(flat->integer("f"));
  EXPECT_FALSE(flat->text("b"));
  EXPECT_EQ(flat->text("a2"), "");
  auto nested = BodyObject::parse(R"({"keys":[{"v":1}],"name":"n","count":3})");
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->text("name"), "n");
  EXPECT_EQ(nested->integer("count"), 3);
  EXPECT_FALSE(nested->text("keys"));
  // Long strings are checked in blocks; an escape, a control character or a non-ASCII byte is
  // handled wherever it stands.
  const std::string plain(140, 'Q');
  // The positions fall on both sides of each 64-byte block boundary in a 140-character string, and
  // at its two ends.
  for (const std::size_t at : {0, 63, 64, 127, 128, 139}) {
    const auto with = [&](const std::string& piece) {
      return "{\"s\":\"" + plain.substr(0, at) + piece + plain.substr(at) + "\"}";
    };
    const auto read = [](const std::string& body) -> std::optional<std::string> {
      auto object = BodyObject::parse(body);
      return object ? object->text("s") : std::nullopt;
    };
    const std::string before = plain.substr(0, at), after = plain.substr(at);
    EXPECT_EQ(read(with("")), plain);
    EXPECT_EQ(read(with("\\/")), before + "/" + after) << at;
    EXPECT_EQ(read(with("\\\"")), before + "\"" + after) << at;
    EXPECT_EQ(read(with("ü")), before + "ü" + after) << at;
    // A raw control byte or a lone UTF-8 lead byte inside a string makes the whole body refused,
    // not just that field.
    EXPECT_FALSE(read(with("\x01"))) << at;
    EXPECT_FALSE(read(with("\xc3"))) << at;
  }
  // Arrays and objects nest to a bound; brackets inside strings are text.
  const auto nest = [](int levels, const std::string& inner) {
    return "{\"a\":" + std::string(levels, '[') + inner + std::string(levels, ']') + "}";
  };
  // The outer object counts as one level: kMaxDepth - 1 arrays inside it are accepted, one more is
  // refused, and 100000 levels are refused as well.
  EXPECT_TRUE(BodyObject::parse(nest(BodyObject::kMaxDepth - 1, "")));
  EXPECT_TRUE(BodyObject::parse(nest(3, "\"" + std::string(100, '[') + "\"")));
  EXPECT_TRUE(BodyObject::parse(nest(3, "\"\\\"[[[[\"")));
  EXPECT_FALSE(BodyObject::parse(nest(BodyObject::kMaxDepth, "")));
  EXPECT_FALSE(BodyObject::parse(nest(100000, "")));
  // Also refused: an empty body, a top-level array, an unclosed object, a trailing comma, an
  // unknown escape, a number with a leading zero, text after the object, and a lone low surrogate.
  for (const char* bad : {"", "[]", "{", R"({"a":1,})", R"({"a":"\x"})", "{\"a\":\"\x01\"}",
                          R"({"a":01})", R"({"a":1} x)", "{\"a\":\"\xc3\"}", R"({"a":"\udc00"})"})
    EXPECT_FALSE(BodyObject::parse(bad)) << bad;
}

TEST(ConfigTest, ReadsKeyValueLinesAndNamesTheLineOfAMistake) {
  struct Case {
    std::string text;
    std::string error;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"# only a comment\n\n   \n\t# indented comment\n", ""},
      {"listen = 0.0.0.0:8443\n", ""},
      {"listen=0.0.0.0:8443", ""},                  // no blanks, no final newline
      {"\xEF\xBB\xBFlisten\t=\t0.0.0.0:8443\r\n", ""},  // BOM, tabs, CRLF
      {"data-dir = /srv/kestrel data\n", ""},       // blanks inside a value stay
      {"listen = 127.0.0.1:47821\nlisten = [::1]:1\n", "line 2: listen is set twice"},
      {"\n# x\nlisen = 127.0.0.1:1\n", "line 3: unknown key \"lisen\""},
      {"fixed-clock = 2026-03-01T09:00:00Z\n", "line 1: unknown key \"fixed-clock\""},
      {"--listen = 127.0.0.1:1\n", "line 1: unknown key \"--listen\""},
      {"listen 127.0.0.1:1\n", "line 1: expected \"key = value\""},
      {" = /tmp\n", "line 1: expected \"key = value\""},
      {"outbox =\n", "line 1: outbox needs a value"},
      {"listen = nowhere\n", "line 1: listen expects ADDR:PORT"},
      {"listen = 127.0.0.1:70000\n", "line 1: listen expects ADDR:PORT"},
      {"# ok\noutbox = /tmp/\xc3\n", "line 2: not UTF-8 text"},
      {"outbox = /tmp/a\x1b[2Jb\n", "line 1: control characters are not allowed"},
  };
  for (const auto& c : cases) {
    Options o;
    const auto applied = apply_config(o, c.text, "/etc/k.conf");
    if (c.error.empty()) {
      EXPECT_TRUE(applied) << c.text << ": " << applied.failure().message;
    } else {
      ASSERT_FALSE(applied) << c.text;
      // Each failure has status 1 and a message that begins with the file's path and a comma,
      // followed by the line.
      EXPECT_EQ(applied.failure().status, 1) << c.text;
      EXPECT_EQ(applied.failure().message, "/etc/k.conf, " + c.error) << c.text;
    }
  }

  Options o;
  ASSERT_TRUE(apply_config(o,
                           "listen = [::1]:8443\ndata-dir = /var/lib/k\noutbox = /var/mail/k\n"
                           "tls-cert = /etc/k/cert.pem\ntls-key = /etc/k/key.pem\n",
                           "k.conf"));
  // The brackets of an IPv6 address are removed, and the host is stored as ::1.
  EXPECT_EQ(o.host, "::1");
  EXPECT_EQ(o.port, 8443);
  EXPECT_EQ(o.data_dir, "/var/lib/k");
  EXPECT_EQ(o.outbox, "/var/mail/k");
  EXPECT_EQ(o.tls_cert, "/etc/k/cert.pem");
  EXPECT_EQ(o.tls_key, "/etc/k/key.pem");
}

}  // namespace
}  // namespace kestrel
