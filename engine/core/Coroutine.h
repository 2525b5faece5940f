// The C++20 coroutine library names in std. A standard library that carries only the Coroutines TS
// (libc++ 13, the one the WebAssembly toolchain ships) gets them from <experimental/coroutine>;
// the compiler's coroutine lowering looks them up in std::experimental then, so only the names are
// brought over.
#pragma once
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
