// What the web toolchain's standard library (libc++ of Emscripten 3.1.6) lacks of C++20, filled
// in for the web build only: <coroutine> (it lives under <experimental/coroutine> there),
// std::pmr's pool resource, and to_chars for float. The build force-includes this header, and
// the two forwarding headers beside it stand in for <coroutine> and <memory_resource>.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <experimental/coroutine>
#include <new>

namespace std {

using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;

// The shortest text that reads back as the same float, in the shorter of the fixed and the
// exponent form, as the standard's to_chars(float) writes it.
inline to_chars_result to_chars(char* first, char* last, float value) {
    char text[32];
    int length = 0;
    for (int digits = 1; digits <= 9; ++digits) {
        length = std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    if (length < 0 || length > last - first) return {last, errc::value_too_large};
    std::memcpy(first, text, static_cast<size_t>(length));
    return {first + length, errc{}};
}

namespace pmr {

// The part of std::pmr the engine uses: a resource interface and an unsynchronised pool. The
// pool hands blocks straight to operator new, which is all a single-threaded page needs.
class memory_resource {
public:
    virtual ~memory_resource() = default;
    void* allocate(size_t bytes, size_t alignment = alignof(max_align_t)) { return do_allocate(bytes, alignment); }
    void deallocate(void* p, size_t bytes, size_t alignment = alignof(max_align_t)) {
        do_deallocate(p, bytes, alignment);
    }
    bool is_equal(const memory_resource& other) const noexcept { return do_is_equal(other); }

private:
    virtual void* do_allocate(size_t bytes, size_t alignment) = 0;
    virtual void do_deallocate(void* p, size_t bytes, size_t alignment) = 0;
    virtual bool do_is_equal(const memory_resource& other) const noexcept = 0;
};

class unsynchronized_pool_resource : public memory_resource {
private:
    void* do_allocate(size_t bytes, size_t alignment) override {
        return ::operator new(bytes, std::align_val_t(alignment));
    }
    void do_deallocate(void* p, size_t, size_t alignment) override {
        ::operator delete(p, std::align_val_t(alignment));
    }
    bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }
};

}  // namespace pmr
}  // namespace std
