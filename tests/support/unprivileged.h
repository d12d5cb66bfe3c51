// Runs a piece of a test as an ordinary user: root may write anywhere, so a test of a refused
// write must give up its privileges first.
#pragma once

#include <functional>

namespace veskor::test {

// Runs body in a child process as user nobody when the tests run as root, else in this
// process; returns what body returns (100: privileges could not be dropped, 101: the child
// did not exit normally).
int RunUnprivileged(const std::function<int()>& body);

}  // namespace veskor::test
