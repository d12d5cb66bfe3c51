// Stackful coroutines on one thread: a fiber runs a function on a stack of its own, and
// control passes between a thread and its fibers only where one of them switches to another.
// A switch costs no system call and no allocation.
// Rules for the code that runs on a fiber: no exception crosses a switch (the fiber's function
// catches what is thrown on its stack), and no switch is made inside a catch handler or while
// an exception unwinds, since the thread's record of exceptions being handled is one for all.
#pragma once

#include <cstddef>
#include <cstdint>

// Defined where the address sanitizer is built in: its switches need telling, and its frames
// need deeper stacks.
#if defined(__SANITIZE_ADDRESS__)
#define VESKOR_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESKOR_FIBER_ASAN 1
#endif
#endif

#if !defined(__x86_64__)
#include <ucontext.h>
#endif

namespace veskor {

class FiberContext {
 public:
  // The calling thread's own context, to switch away from and back to.
  FiberContext();
  // A fiber with a stack of stackSize bytes, a guard page below it. Throws std::bad_alloc.
  explicit FiberContext(std::size_t stackSize);
  ~FiberContext();
  FiberContext(const FiberContext&) = delete;
  FiberContext& operator=(const FiberContext&) = delete;

  // Makes the next switch to this fiber start entry(arg) at the top of its stack. entry must
  // not return: it ends with SwitchToForGood.
  void Begin(void (*entry)(void*), void* arg);
  // Suspends this context, which is the one running, and goes on in to; returns when some
  // context switches back to this one.
  void SwitchTo(FiberContext& to);
  // As SwitchTo, for a fiber that is done: it is not resumed before its next Begin.
  [[noreturn]] void SwitchToForGood(FiberContext& to);

  // The bytes of the stack that have been written since the fiber was made: its deepest use.
  std::size_t StackUsed() const;

 private:
  static void Start(void* self);
#if !defined(__x86_64__)
  static void StartFromHalves(unsigned high, unsigned low);
#endif
  void Switch(FiberContext& to, bool forGood);

  void (*entry_)(void*) = nullptr;
  void* arg_ = nullptr;
  // The mapping of a fiber's stack, guard page included; null for a thread's own context.
  std::uint8_t* mapping_ = nullptr;
  std::size_t mappingSize_ = 0;
  // The usable stack: lowest address and size (a thread's own, for the address sanitizer).
  const void* stackBottom_ = nullptr;
  std::size_t stackSize_ = 0;
#if defined(VESKOR_FIBER_ASAN)
  // The address sanitizer's stack of frames that outlive their calls, while suspended.
  void* fakeStack_ = nullptr;
#endif
#if defined(__x86_64__)
  void* sp_ = nullptr;
#else
  ucontext_t context_{};
#endif
};

}  // namespace veskor
