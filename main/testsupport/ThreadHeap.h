#ifndef KYRX_ENGINE_TESTS_THREADHEAP_H
#define KYRX_ENGINE_TESTS_THREADHEAP_H

#include <cstddef>

/// What the allocator gives threads, as tests of the heap's growth see it.
namespace ThreadHeap {

/// The size of the writable mapping of this process that holds the
/// address, or 0 where none does.
std::size_t mappingHolding(const void* address);

/// The size of the writable heap a thread started now takes its first
/// small block from: some hundred kilobytes as a rule, as much as the main
/// heap's padding where its heap was made under a large one.
std::size_t ofNewThread();

} // namespace ThreadHeap

#endif
