#include "text.hpp"

#include <gtest/gtest.h>

#include <string>

using kestrel::is_valid_utf8;

TEST(Utf8, AcceptsWellFormedTextIncludingNul) {
  const std::string cases[] = {"",
                               "plain",
                               std::string("a\0b", 3),
                               "Grüezi – 1’000 CHF",
                               "\xF0\x9F\x90\xA6",
                               "\xEF\xBB\xBF"
                               "BOM"};
  for (const auto& s : cases) EXPECT_TRUE(is_valid_utf8(s)) << s;
}

TEST(Utf8, RefusesMalformedSequences) {
  const std::string cases[] = {
      "\xC3",              // cut short
      "\xC0\xAF",          // overlong "/"
      "\xE0\x80\xAF",      // overlong
      "\xED\xA0\x80",      // surrogate U+D800
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xFF",              // never valid
      "ab\x80",            // stray continuation byte
      "\xE2\x82",          // cut short at the end
  };
  for (const auto& s : cases) EXPECT_FALSE(is_valid_utf8(s)) << testing::PrintToString(s);
}
