#include "engine/pipeline/fiber.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

#if defined(VESKOR_FIBER_ASAN)
#include <sanitizer/common_interface_defs.h>
#endif

#if !defined(VESKOR_FIBER_UCONTEXT)
// Saves the callee-saved registers and the floating-point control words on the running stack,
// stores its pointer in *save, and restores the same from the stack at load. glibc's
// swapcontext would also save and restore the signal mask: two system calls per switch.
extern "C" void veskor_fiber_switch(void** save, void* load);
// The first return of a new fiber's switch lands here: r12 holds the function, r13 its
// argument. The undefined return address ends every unwinder's walk at this frame.
extern "C" void veskor_fiber_begin();
asm(R"(
  .text
  .p2align 4
  .globl veskor_fiber_switch
  .hidden veskor_fiber_switch
  .type veskor_fiber_switch, @function
veskor_fiber_switch:
  pushq %rbp
  pushq %rbx
  pushq %r12
  pushq %r13
  pushq %r14
  pushq %r15
  subq $8, %rsp
  stmxcsr (%rsp)
  fnstcw 4(%rsp)
  movq %rsp, (%rdi)
  movq %rsi, %rsp
  ldmxcsr (%rsp)
  fldcw 4(%rsp)
  addq $8, %rsp
  popq %r15
  popq %r14
  popq %r13
  popq %r12
  popq %rbx
  popq %rbp
  ret
  .size veskor_fiber_switch, .-veskor_fiber_switch

  .p2align 4
  .globl veskor_fiber_begin
  .hidden veskor_fiber_begin
  .type veskor_fiber_begin, @function
veskor_fiber_begin:
  .cfi_startproc
  .cfi_undefined rip
  movq %r13, %rdi
  callq *%r12
  ud2
  .cfi_endproc
  .size veskor_fiber_begin, .-veskor_fiber_begin
)");
#endif

namespace veskor {

FiberContext::FiberContext() {
#if defined(VESKOR_FIBER_ASAN)
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* bottom = nullptr;
    if (pthread_attr_getstack(&attr, &bottom, &stackSize_) == 0) {
      stackBottom_ = bottom;
    }
    pthread_attr_destroy(&attr);
  }
#endif
}

FiberContext::FiberContext(std::size_t stackSize) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  stackSize_ = (stackSize + page - 1) / page * page;
  mappingSize_ = stackSize_ + page;
  void* p = ::mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (p == MAP_FAILED) {
    throw std::bad_alloc();
  }
  mapping_ = static_cast<std::uint8_t*>(p);
  // A stack that overflows faults on the guard page instead of writing over other memory.
  if (::mprotect(mapping_, page, PROT_NONE) != 0) {
    ::munmap(mapping_, mappingSize_);
    throw std::bad_alloc();
  }
  stackBottom_ = mapping_ + page;
}

FiberContext::~FiberContext() {
  if (mapping_ != nullptr) {
    ::munmap(mapping_, mappingSize_);
  }
}

void FiberContext::Begin(void (*entry)(void*), void* arg) {
  entry_ = entry;
  arg_ = arg;
  auto* const top = static_cast<std::uint8_t*>(const_cast<void*>(stackBottom_)) + stackSize_;
#if !defined(VESKOR_FIBER_UCONTEXT)
  // What veskor_fiber_switch pops: MXCSR and the x87 control word (those in force here, as
  // getcontext takes them in the other form), r15, r14, r13 = the argument, r12 = the function,
  // rbx, rbp = 0 (the end of the frame chain), and the return address. The function is called
  // with the stack aligned to 16 bytes.
  auto* const frame = reinterpret_cast<std::uint64_t*>(top - 80);
  std::uint32_t mxcsr = 0;
  std::uint16_t x87 = 0;
  asm volatile("stmxcsr %0\n\tfnstcw %1" : "=m"(mxcsr), "=m"(x87));
  frame[0] = mxcsr | (std::uint64_t{x87} << 32);
  frame[1] = 0;
  frame[2] = 0;
  frame[3] = reinterpret_cast<std::uint64_t>(this);
  frame[4] = reinterpret_cast<std::uint64_t>(&FiberContext::Start);
  frame[5] = 0;
  frame[6] = 0;
  frame[7] = reinterpret_cast<std::uint64_t>(&veskor_fiber_begin);
  sp_ = frame;
#else
  getcontext(&context_);
  context_.uc_stack.ss_sp = top - stackSize_;
  context_.uc_stack.ss_size = stackSize_;
  context_.uc_link = nullptr;
  // makecontext passes int arguments only: the pointer goes in two halves.
  const auto self = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(this));
  makecontext(&context_, reinterpret_cast<void (*)()>(&FiberContext::StartFromHalves), 2,
              static_cast<unsigned>(self >> 32), static_cast<unsigned>(self & 0xFFFFFFFFu));
#endif
}

#if defined(VESKOR_FIBER_UCONTEXT)
void FiberContext::StartFromHalves(unsigned high, unsigned low) {
  // The pointer makecontext could only pass as two ints is put together again.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  Start(reinterpret_cast<void*>(
      static_cast<std::uintptr_t>((static_cast<std::uint64_t>(high) << 32) | low)));
}
#endif

void FiberContext::Start(void* self) {
#if defined(VESKOR_FIBER_ASAN)
  __sanitizer_finish_switch_fiber(nullptr, nullptr, nullptr);
#endif
  auto* const fiber = static_cast<FiberContext*>(self);
  fiber->entry_(fiber->arg_);
  // entry ends with SwitchToForGood.
  std::abort();
}

void FiberContext::Switch(FiberContext& to, [[maybe_unused]] bool forGood) {
#if defined(VESKOR_FIBER_ASAN)
  __sanitizer_start_switch_fiber(forGood ? nullptr : &fakeStack_, to.stackBottom_, to.stackSize_);
#endif
#if defined(VESKOR_FIBER_UCONTEXT)
  swapcontext(&context_, &to.context_);
#else
  veskor_fiber_switch(&sp_, to.sp_);
#endif
#if defined(VESKOR_FIBER_ASAN)
  __sanitizer_finish_switch_fiber(fakeStack_, nullptr, nullptr);
#endif
}

void FiberContext::SwitchTo(FiberContext& to) {
  Switch(to, false);
}

void FiberContext::SwitchToForGood(FiberContext& to) {
  Switch(to, true);
  std::abort();
}

std::size_t FiberContext::StackUsed() const {
  const auto* const bottom = static_cast<const std::uint8_t*>(stackBottom_);
  if (mapping_ == nullptr) {
    return 0;
  }
  std::size_t untouched = 0;
  while (untouched < stackSize_ && bottom[untouched] == 0) {
    ++untouched;
  }
  return stackSize_ - untouched;
}

}  // namespace veskor
