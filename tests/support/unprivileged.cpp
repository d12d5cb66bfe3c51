/*
 * Forks so that dropping root affects only the child, whose exit status carries the result back.
 */
#include "tests/support/unprivileged.h"

#include <sys/wait.h>
#include <unistd.h>

namespace veskor::test {

int RunUnprivileged(const std::function<int()>& body) {
  if (::geteuid() != 0) {
    return body();
  }
  constexpr uid_t kNobody = 65534;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The group goes first: once the user is changed, setgid would be refused.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(100);
    }
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

}  // namespace veskor::test
