// Memory for one large request body, mapped for it alone and given back whole when it is done.
// Page faults are what large bodies cost most on virtual machines (one per 4 KB page, each far
// dearer than copying the page), so the mapping asks for huge pages where the system grants them.
#pragma once

#include <cstddef>
#include <string_view>

namespace kestrel {

class BodyBuffer {
 public:
  // Reserves address space for up to `limit` bytes; only the part written to takes memory.
  explicit BodyBuffer(std::size_t limit);
  ~BodyBuffer();
  BodyBuffer(const BodyBuffer&) = delete;
  BodyBuffer& operator=(const BodyBuffer&) = delete;

  // Appends `size` bytes; false (and nothing appended) when they would pass the limit or the
  // memory could not be mapped.
  bool append(const char* data, std::size_t size);

  // False when the address space could not be reserved (the body cannot be taken).
  bool usable() const { return data_ != nullptr; }
  std::string_view view() const { return {data_, size_}; }

 private:
  char* data_ = nullptr;
  std::size_t limit_ = 0;
  std::size_t size_ = 0;
};

}  // namespace kestrel
