// Stackful coroutines on one thread: a fiber runs a function on a stack of its own, and
// control passes between a thread and its fibers only where one of them switches to another.
// A switch costs no system call and no allocation.
// Rules for the code that runs on a fiber: no exception crosses a switch (the fiber's function
// catches what is thrown on its stack), and no switch is made inside a catch handler or while
// an exception unwinds, since the thread's record of exceptions being handled is one for all.
// Each fiber keeps its own floating-point control words (on x86-64 the x87 control word and
// MXCSR: rounding, precision, flush-to-zero); a fiber begins with those in force at Begin.
//
// Two forms. On x86-64, a switch of our own that saves what the System V ABI has a callee
// preserve; it keeps no shadow stack, so fiber.cpp is built with -fcf-protection=none. Elsewhere,
// or with VESKOR_FIBER_UCONTEXT defined, glibc's swapcontext, which also saves the signal mask
// (two system calls a switch). Only x86-64 is built; its tests run both forms.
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

#if !defined(__x86_64__) && !defined(VESKOR_FIBER_UCONTEXT)
#define VESKOR_FIBER_UCONTEXT 1
#endif

#if defined(VESKOR_FIBER_UCONTEXT)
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
#if defined(VESKOR_FIBER_UCONTEXT)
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
#if defined(VESKOR_FIBER_UCONTEXT)
  ucontext_t context_{};
#else
  void* sp_ = nullptr;
#endif
};

}  // namespace veskor
