/*
 * Parses a request body that must be one JSON object into a map from names to fields, and reads
 * typed values back out of it. FlatReader handles flat objects in one pass. It keeps strings
 * without escapes, numbers and literals as views into the body rather than copies, so the body
 * must outlive the BodyObject. When a value is an object or array, it stops with Nested, and
 * BodyObject::parse starts over with nlohmann::json, which stores each value as owned text. The
 * accessors look a name up, accept it only when its kind matches and then convert it.
 */
#include "json_body.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "messages.h"
#include "text.h"

namespace kestrel {

namespace {

class FlatReader {
 public:
  explicit FlatReader(std::string_view s) : s_(s) {}

  // Nested is returned at the first object or array value, before the rest of the body is checked,
  // so it says nothing about whether the body is valid.
  enum class Outcome { Ok, Invalid, Nested };

  Outcome read(std::map<std::string, BodyObject::Field, std::less<>>& out) {
    ws();
    if (!eat('{')) return Outcome::Invalid;
    ws();
    // An empty object is accepted; end() rejects anything but whitespace after the closing brace.
    if (eat('}')) return end() ? Outcome::Ok : Outcome::Invalid;
    for (;;) {
      ws();
      BodyObject::Field key;
      // Keys go through the same string reader as values, escapes included.
      if (peek() != '"' || !string(key)) return Outcome::Invalid;
      ws();
      if (!eat(':')) return Outcome::Invalid;
      ws();
      BodyObject::Field field;
      const char c = peek();
      if (c == '"') {
        if (!string(field)) return Outcome::Invalid;
      } else if (c == '{' || c == '[') {
        return Outcome::Nested;
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        field.kind = BodyObject::Kind::Number;
        if (!number(field)) return Outcome::Invalid;
      } else {
        field.kind = BodyObject::Kind::Literal;
        if (!literal(field)) return Outcome::Invalid;
      }
      // A repeated key replaces the earlier value, so the last one wins.
      out.insert_or_assign(std::string(key.value()), std::move(field));
      ws();
      if (eat(',')) continue;
      if (eat('}')) return end() ? Outcome::Ok : Outcome::Invalid;
      return Outcome::Invalid;
    }
  }

 private:
  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
  bool eat(char c) {
    // peek() gives '\0' past the end, so the bounds test keeps eat('\0') from matching there.
    if (peek() != c || pos_ >= s_.size()) return false;
    ++pos_;
    return true;
  }
  void ws() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
      ++pos_;
  }
  bool end() {
    ws();
    return pos_ == s_.size();
  }

  static void borrow(BodyObject::Field& field, std::string_view text) {
    field.borrowed = text;
    field.is_borrowed = true;
  }

  bool literal(BodyObject::Field& out) {
    for (const char* word : {"true", "false", "null"}) {
      const std::string_view w(word);
      // Only the prefix is compared. A following letter, as in "truex", is rejected by read, which
      // then expects ',' or '}'.
      if (s_.substr(pos_, w.size()) == w) {
        borrow(out, s_.substr(pos_, w.size()));
        pos_ += w.size();
        return true;
      }
    }
    return false;
  }

  bool number(BodyObject::Field& out) {
    const std::size_t start = pos_;
    // Follows the JSON number grammar. "-12.5e+3" is taken whole. "01" stops after the 0 and then
    // fails in read. "1." and "1e" fail here.
    eat('-');
    if (eat('0')) {
    } else if (peek() >= '1' && peek() <= '9') {
      while (peek() >= '0' && peek() <= '9') ++pos_;
    } else {
      return false;
    }
    if (eat('.')) {
      if (!(peek() >= '0' && peek() <= '9')) return false;
      while (peek() >= '0' && peek() <= '9') ++pos_;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!(peek() >= '0' && peek() <= '9')) return false;
      while (peek() >= '0' && peek() <= '9') ++pos_;
    }
    borrow(out, s_.substr(start, pos_ - start));
    return true;
  }

  bool hex4(std::uint32_t& v) {
    // Consumes exactly four hex digits of either case; "00e9" gives 0xe9.
    if (pos_ + 4 > s_.size()) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = s_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<std::uint32_t>(c - 'A' + 10);
      else
        return false;
    }
    return true;
  }

  // Reads a string: one without escapes is borrowed from the body; otherwise plain runs are
  // copied in one piece and escapes decoded. Non-ASCII bytes are checked to be well-formed UTF-8.
  bool string(BodyObject::Field& field) {
    ++pos_;  // opening quote
    const std::size_t start = pos_;
    // The common case, plain ASCII up to the next quote, is checked in bulk.
    if (const std::size_t end = s_.find('"', start);
        end != std::string_view::npos && plain_ascii(s_.substr(start, end - start))) {
      borrow(field, s_.substr(start, end - start));
      pos_ = end + 1;
      return true;
    }
    bool non_ascii = false;
    for (;;) {
      if (pos_ >= s_.size()) return false;
      const auto c = static_cast<unsigned char>(s_[pos_]);
      if (c == '"') {
        borrow(field, s_.substr(start, pos_ - start));
        ++pos_;
        return !non_ascii || valid_utf8(field.borrowed);
      }
      // From the first backslash on, the string is built in owned instead of borrowed.
      if (c == '\\') break;
      if (c < 0x20) return false;
      if (c >= 0x80) non_ascii = true;
      ++pos_;
    }
    std::string& out = field.owned;
    // run starts at the opening text, so the first append also copies the plain part scanned
    // before the backslash.
    std::size_t run = start;
    for (;;) {
      if (pos_ >= s_.size()) return false;
      const auto c = static_cast<unsigned char>(s_[pos_]);
      if (c == '"') {
        out.append(s_, run, pos_ - run);
        ++pos_;
        break;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) non_ascii = true;
      if (c != '\\') {
        ++pos_;
        continue;
      }
      out.append(s_, run, pos_ - run);
      ++pos_;
      if (pos_ >= s_.size()) return false;
      const char e = s_[pos_++];
      switch (e) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case '/':
          out.push_back('/');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          std::uint32_t cp;
          if (!hex4(cp)) return false;
          if (cp >= 0xd800 && cp <= 0xdbff) {
            std::uint32_t low;
            if (s_.compare(pos_, 2, "\\u") != 0) return false;
            pos_ += 2;
            if (!hex4(low) || low < 0xdc00 || low > 0xdfff) return false;
            cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
          } else if (cp >= 0xdc00 && cp <= 0xdfff) {
            return false;
          }
          encode_utf8(static_cast<char32_t>(cp), out);
          break;
        }
        default:
          return false;
      }
      run = pos_;
    }
    return !non_ascii || valid_utf8(out);
  }

  // Whether `s` has no control character, backslash or non-ASCII byte. Written as byte
  // comparisons over fixed blocks, which the compiler turns into vector code: a vault's
  // ciphertext is tens of megabytes.
  static bool plain_ascii(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    constexpr std::size_t kBlock = 64;
    std::size_t i = 0;
    // Each full block is checked without an early exit so that the loop can be vectorised; the
    // bytes past the last full block are tested one by one.
    for (; i + kBlock <= s.size(); i += kBlock) {
      unsigned char special = 0;
      for (std::size_t k = 0; k < kBlock; ++k) {
        const unsigned char c = p[i + k];
        special |= static_cast<unsigned char>((c < 0x20) | (c == '\\') | (c >= 0x80));
      }
      if (special) return false;
    }
    for (; i < s.size(); ++i)
      if (p[i] < 0x20 || p[i] == '\\' || p[i] >= 0x80) return false;
    return true;
  }

  std::string_view s_;
  // The cursor only moves forward; peek and eat bound it by s_.size().
  std::size_t pos_ = 0;
};

}  // namespace

Result<BodyObject> BodyObject::parse(std::string_view body) {
  BodyObject result;
  // On Ok, fields may borrow from body.
  switch (FlatReader(body).read(result.fields_)) {
    case FlatReader::Outcome::Ok:
      return result;
    case FlatReader::Outcome::Invalid:
      return fail(400, msg::kBadRequest);
    case FlatReader::Outcome::Nested:
      break;
  }
  // The general parser reads the whole body again. Any fields the flat pass stored before it met
  // the nested value are discarded below.
  auto value = nlohmann::json::parse(body, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return fail(400, msg::kBadRequest);
  result.fields_.clear();
  for (auto& [key, v] : value.items()) {
    Field field;
    // true, false and null become Literal. Strings are stored decoded and everything else as
    // compact JSON, so {"a":[1,2]} keeps "[1,2]" as a Composite.
    field.kind = v.is_string()       ? Kind::String
                 : v.is_number()     ? Kind::Number
                 : v.is_structured() ? Kind::Composite
                                     : Kind::Literal;
    field.owned = v.is_string() ? v.get<std::string>() : v.dump();
    result.fields_.insert_or_assign(key, std::move(field));
  }
  return result;
}

std::optional<std::string_view> BodyObject::text_view(const std::string& name) const {
  const auto it = fields_.find(name);
  // The returned view is valid only while both this object and the parsed body live.
  if (it == fields_.end() || it->second.kind != Kind::String) return std::nullopt;
  return it->second.value();
}

std::optional<std::string> BodyObject::text(const std::string& name) const {
  const auto view = text_view(name);
  if (!view) return std::nullopt;
  return std::string(*view);
}

std::optional<std::int64_t> BodyObject::integer(const std::string& name) const {
  const auto it = fields_.find(name);
  if (it == fields_.end() || it->second.kind != Kind::Number) return std::nullopt;
  const std::string_view t = it->second.value();
  std::int64_t v = 0;
  // The whole text must be a base-10 integer that fits: "42" and "-7" pass, while "1.5", "1e3" and
  // values beyond int64 give nullopt.
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<nlohmann::json> BodyObject::structured(const std::string& name) const {
  const auto it = fields_.find(name);
  // Only the general parser creates Composite fields, so a body read by the flat pass has none.
  if (it == fields_.end() || it->second.kind != Kind::Composite) return std::nullopt;
  // Kept as compact JSON text by the general parser; the lists it holds are small.
  auto value = nlohmann::json::parse(it->second.value(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace kestrel
