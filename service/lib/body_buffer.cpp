#include "body_buffer.h"

#include <sys/mman.h>

#include <cstring>

namespace kestrel {

BodyBuffer::BodyBuffer(std::size_t limit) {
  if (limit == 0) return;
  void* p = ::mmap(nullptr, limit, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return;
  ::madvise(p, limit, MADV_HUGEPAGE);  // a hint: without huge pages it is ordinary memory
  data_ = static_cast<char*>(p);
  limit_ = limit;
}

BodyBuffer::~BodyBuffer() {
  if (data_) ::munmap(data_, limit_);
}

bool BodyBuffer::append(const char* data, std::size_t size) {
  if (size > limit_ - size_) return false;
  std::memcpy(data_ + size_, data, size);
  size_ += size;
  return true;
}

}  // namespace kestrel
