// Fibers of one thread: control passes only at a switch, each fiber keeps its own stack and
// floating-point control words, a fiber that is done can begin again, and one that overflows
// its stack faults on the guard page. Built twice: for the own switch and for swapcontext.
#include "engine/pipeline/fiber.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace veskor {
namespace {

struct PingPong {
  FiberContext* thread = nullptr;
  FiberContext* fiber = nullptr;
  std::vector<std::string> log;
  int rounds = 0;
};

void Ping(void* arg) {
  auto& p = *static_cast<PingPong*>(arg);
  {
    // A local on the fiber's stack keeps its value across switches.
    std::string mine = "fiber";
    for (int i = 0; i < p.rounds; ++i) {
      p.log.push_back(mine + " " + std::to_string(i));
      p.fiber->SwitchTo(*p.thread);
    }
    // An exception thrown and caught on the fiber's stack stays there.
    try {
      throw std::runtime_error("caught on the fiber");
    } catch (const std::runtime_error& e) {
      p.log.push_back(e.what());
    }
  }
  p.fiber->SwitchToForGood(*p.thread);
}

TEST(Fiber, ControlPassesOnlyAtASwitchAndAFiberBeginsAgainWhenDone) {
  FiberContext thread;
  FiberContext fiber(64 * 1024);
  for (const int rounds : {0, 1, 3}) {
    PingPong p{&thread, &fiber, {}, rounds};
    fiber.Begin(&Ping, &p);
    std::vector<std::string> expected;
    for (int i = 0; i <= rounds; ++i) {
      thread.SwitchTo(fiber);
      expected.push_back(i < rounds ? "fiber " + std::to_string(i) : "caught on the fiber");
      EXPECT_EQ(p.log, expected) << "round " << i << " of " << rounds;
      p.log.push_back("thread " + std::to_string(i));
      expected.push_back("thread " + std::to_string(i));
    }
  }
  EXPECT_GT(fiber.StackUsed(), 0u);
  EXPECT_LT(fiber.StackUsed(), 64u * 1024);
}

struct Chain {
  FiberContext* next = nullptr;  // the fiber this one hands on to
  FiberContext* self = nullptr;
  FiberContext* back = nullptr;
  int* counter = nullptr;
};

void Hand(void* arg) {
  auto& c = *static_cast<Chain*>(arg);
  ++*c.counter;
  if (c.next != nullptr) {
    c.self->SwitchTo(*c.next);
  }
  ++*c.counter;
  c.self->SwitchToForGood(*c.back);
}

// A fiber switched to from another fiber goes back to that one, as a chain of passes does.
TEST(Fiber, FibersSwitchToEachOther) {
  FiberContext thread;
  FiberContext first(64 * 1024);
  FiberContext second(64 * 1024);
  int counter = 0;
  Chain inner{nullptr, &second, &first, &counter};
  Chain outer{&second, &first, &thread, &counter};
  second.Begin(&Hand, &inner);
  first.Begin(&Hand, &outer);
  thread.SwitchTo(first);
  EXPECT_EQ(counter, 4);
}

#if defined(__x86_64__)
// The control bits of the x87 control word and of MXCSR; MXCSR's low six bits are the
// exception flags, which arithmetic sets.
struct FpControl {
  std::uint16_t x87 = 0;
  std::uint32_t mxcsr = 0;
  bool operator==(const FpControl&) const = default;
};

std::ostream& operator<<(std::ostream& os, const FpControl& c) {
  char text[40];
  std::snprintf(text, sizeof text, "x87 %#06x, MXCSR %#06x", unsigned{c.x87}, c.mxcsr);
  return os << text;
}

constexpr std::uint32_t kMxcsrFlags = 0x3F;

FpControl GetFpControl() {
  FpControl c;
  asm volatile("fnstcw %0" : "=m"(c.x87));
  c.mxcsr = _mm_getcsr() & ~kMxcsrFlags;
  return c;
}

void SetFpControl(const FpControl& c) {
  asm volatile("fldcw %0" : : "m"(c.x87));
  _mm_setcsr(c.mxcsr);
}

// Puts the thread's control words back at the end of a test.
class FpControlRestorer {
 public:
  FpControlRestorer() : saved_(GetFpControl()) {}
  ~FpControlRestorer() { SetFpControl(saved_); }
  FpControlRestorer(const FpControlRestorer&) = delete;
  FpControlRestorer& operator=(const FpControlRestorer&) = delete;

 private:
  FpControl saved_;
};

struct Seen {
  std::string where;
  FpControl control;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << s.where << ": " << s.control;
}

struct FpFiber {
  std::string name;
  FiberContext* self = nullptr;
  FiberContext* peer = nullptr;
  FiberContext* thread = nullptr;
  FpControl own;
  std::vector<Seen>* seen = nullptr;
};

// Takes its own control words, then looks at them after a switch to its peer and after one to
// the thread.
void KeepOwnFpControl(void* arg) {
  auto& f = *static_cast<FpFiber*>(arg);
  f.seen->push_back({f.name + " at start", GetFpControl()});
  SetFpControl(f.own);
  f.self->SwitchTo(*f.peer);
  f.seen->push_back({f.name + " after its peer", GetFpControl()});
  f.self->SwitchTo(*f.thread);
  f.seen->push_back({f.name + " after the thread", GetFpControl()});
  f.self->SwitchToForGood(*f.thread);
}

// x87: rounding in bits 10-11 (01 down, 10 up, 11 toward zero), precision in bits 8-9 (00
// single, 11 extended), exceptions masked. MXCSR: rounding in bits 13-14 (same codes),
// flush-to-zero bit 15, denormals-are-zero bit 6, exceptions masked.
constexpr FpControl kDefaults{0x037F, 0x1F80};
constexpr FpControl kUpFlushing{0x0B7F, 0xDFC0};
constexpr FpControl kDownSingle{0x047F, 0xBF80};
constexpr FpControl kTowardZero{0x0F7F, 0x7F80};
constexpr FpControl kTowardZeroFlushing{0x0F7F, 0xFF80};

TEST(Fiber, EachFiberKeepsItsOwnFloatingPointControlWords) {
  const struct {
    const char* name;
    FpControl thread, first, second;
  } cases[] = {
      {"defaults on the thread", kDefaults, kUpFlushing, kDownSingle},
      {"rounding down on the thread", kDownSingle, kDefaults, kTowardZeroFlushing},
      {"flush-to-zero on the thread only", kTowardZeroFlushing, kTowardZero, kUpFlushing},
  };
  const FpControlRestorer restorer;
  FiberContext thread;
  FiberContext first(64 * 1024);
  FiberContext second(64 * 1024);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Seen> seen;
    SetFpControl(c.thread);
    FpFiber one{"first", &first, &second, &thread, c.first, &seen};
    FpFiber two{"second", &second, &first, &thread, c.second, &seen};
    first.Begin(&KeepOwnFpControl, &one);
    second.Begin(&KeepOwnFpControl, &two);
    for (FiberContext* const next : {&first, &second, &first, &second}) {
      thread.SwitchTo(*next);
      seen.push_back({"thread", GetFpControl()});
    }
    const std::vector<Seen> expected = {
        {"first at start", c.thread},          {"second at start", c.thread},
        {"first after its peer", c.first},     {"thread", c.thread},
        {"second after its peer", c.second},   {"thread", c.thread},
        {"first after the thread", c.first},   {"thread", c.thread},
        {"second after the thread", c.second}, {"thread", c.thread},
    };
    EXPECT_EQ(seen, expected);
  }
}
#endif

// The page below the overflowing fiber's stack, for the signal handler of the death test.
std::uintptr_t guardLow = 0;
std::uintptr_t guardHigh = 0;

void ReportFault(int, siginfo_t* info, void*) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  const char* const text = address >= guardLow && address < guardHigh ? "fault on the guard page\n"
                                                                      : "fault elsewhere\n";
  // The handler was reset: returning repeats the access, which now kills with SIGSEGV.
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text, std::strlen(text));
}

// Recurses until the stack runs out: no stack holds n frames. Each frame is smaller than a page,
// so the descent cannot step over the guard page.
[[gnu::noinline]] std::size_t Descend(std::size_t n) {
  volatile char frame[256];
  frame[0] = static_cast<char>(n);
  if (n == 0) {
    return 0;
  }
  return Descend(n - 1) + static_cast<std::size_t>(frame[0]);
}

constexpr std::size_t kOverflowStack = 64 * 1024;

void Overflow(void*) {
  // The stack's top is the page boundary above this first frame, its bottom kOverflowStack
  // below that, the guard page below the bottom.
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  const std::uintptr_t top = (frame + page - 1) / page * page;
  guardHigh = top - kOverflowStack;
  guardLow = guardHigh - page;
  // The handler runs on a stack of its own: the fiber's is used up. This replaces the address
  // sanitizer's report, whose handler would otherwise take the fault.
  static std::vector<char> altStack(256 * 1024);
  stack_t ss{};
  ss.ss_sp = altStack.data();
  ss.ss_size = altStack.size();
  sigaltstack(&ss, nullptr);
  struct sigaction action {};
  action.sa_sigaction = &ReportFault;
  action.sa_flags = static_cast<int>(SA_SIGINFO | SA_ONSTACK | SA_RESETHAND);
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, nullptr);
  Descend(std::numeric_limits<std::size_t>::max());
}

TEST(FiberDeathTest, AStackOverflowFaultsOnTheGuardPage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        FiberContext thread;
        FiberContext fiber(kOverflowStack);
        fiber.Begin(&Overflow, nullptr);
        thread.SwitchTo(fiber);
      },
      testing::KilledBySignal(SIGSEGV), "fault on the guard page");
}

}  // namespace
}  // namespace veskor
