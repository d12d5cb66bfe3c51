// Fibers of one thread: control passes only at a switch, each fiber keeps its own stack, and a
// fiber that is done can begin again.
#include "engine/pipeline/fiber.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace veskor
