/*
 * GoogleTest cases for the web-view rules: which addresses may leave for the system and which
 * count as the app, the key directives of the policy, the exact start-up script, and media types
 * by ending.
 */
#include "web.hpp"

#include <gtest/gtest.h>

using namespace kestrel;

TEST(ExternalUri, OnlyWebMailAndPhoneLeaveForTheSystem) {
  // Each case pairs an address with whether it may leave; among them are mixed-case schemes,
  // relative and empty addresses, a control character and a leading space.
  const struct {
    const char* uri;
    bool allowed;
  } cases[] = {
      {"https://www.admin.ch/", true},     {"HTTP://example.org", true},
      {"mailto:info@example.ch", true},    {"tel:+41441234567", true},
      {"file:///etc/passwd", false},       {"javascript:alert(1)", false},
      {"kestrel://app/index.html", false}, {"data:text/html,hi", false},
      {"ftp://example.org", false},        {"smb://server/share", false},
      {"https:relative", false},           {"mailto:", false},
      {"/relative/path", false},           {"", false},
      {"https://example.org/\nx", false},  {" https://example.org", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_external_uri_allowed(c.uri), c.allowed) << c.uri;
}

TEST(AppUri, OnlyTheAppOriginCounts) {
  EXPECT_TRUE(is_app_uri("kestrel://app/index.html"));
  EXPECT_TRUE(is_app_uri("kestrel://app/assets/x.js"));
  EXPECT_FALSE(is_app_uri("kestrel://apps/index.html"));
  EXPECT_FALSE(is_app_uri("kestrel://app.evil/index.html"));
  EXPECT_FALSE(is_app_uri("https://app/index.html"));
  EXPECT_FALSE(is_app_uri("about:blank"));
}

TEST(ContentSecurityPolicy, LimitsScriptsConnectionsFramesAndObjects) {
  const auto csp = content_security_policy("http://127.0.0.1:47821");
  // Each search includes the trailing ';', so it pins the whole value of the directive.
  EXPECT_NE(csp.find("script-src 'self';"), std::string::npos);
  EXPECT_NE(csp.find("style-src 'self' 'unsafe-inline';"), std::string::npos);
  EXPECT_NE(csp.find("connect-src 'self' http://127.0.0.1:47821;"), std::string::npos);
  EXPECT_NE(csp.find("img-src 'self' data:;"), std::string::npos);
  EXPECT_NE(csp.find("frame-src 'none'"), std::string::npos);
  EXPECT_NE(csp.find("object-src 'none'"), std::string::npos);
  // The policy must not allow script evaluation anywhere.
  EXPECT_EQ(csp.find("unsafe-eval"), std::string::npos);
}

TEST(ServiceAddressScript, HandsThePageTheAddressAsAFixedProperty) {
  // The single quote passes unchanged because the JSON literal is double-quoted; in the second
  // check, the search text is the input with its quote escaped and wrapped in quotes, which shows
  // the quote cannot close the literal.
  EXPECT_EQ(service_address_script("https://k.example.ch/a'b"),
            "Object.defineProperty(window, 'kestrelService', { value: Object.freeze({ url: "
            "\"https://k.example.ch/a'b\" }), writable: false, configurable: false, enumerable: "
            "false });");
  // Whatever the text holds, it stays one string literal.
  EXPECT_NE(service_address_script("\"});alert(1);//").find("\"\\\"});alert(1);//\""),
            std::string::npos);
}

TEST(MediaType, ScriptsAreJavaScriptAndFontsAreFonts) {
  EXPECT_EQ(media_type("assets/index-abc.js"), "text/javascript");
  EXPECT_EQ(media_type("index.html"), "text/html");
  EXPECT_EQ(media_type("assets/index.CSS"), "text/css");
  EXPECT_EQ(media_type("assets/inter-latin.woff2"), "font/woff2");
  EXPECT_EQ(media_type("logo.svg"), "image/svg+xml");
  // A name with no known ending falls back to the generic binary type.
  EXPECT_EQ(media_type("LICENSE"), "application/octet-stream");
}
