// Selection of the Env in use: the native one unless a test installed another.
#include "platform/env.h"

#include <atomic>

namespace av::platform {

namespace {

// Null means "the native Env". Atomic so that worker threads reading it while
// no test swaps it see a consistent pointer.
std::atomic<Env*> g_installed{nullptr};

}  // namespace

Env& Env::Current() {
  Env* env = g_installed.load(std::memory_order_acquire);
  return env != nullptr ? *env : Native();
}

ScopedEnv::ScopedEnv(Env& env) : previous_(g_installed.exchange(&env, std::memory_order_acq_rel)) {}

ScopedEnv::~ScopedEnv() {
  g_installed.store(previous_, std::memory_order_release);
}

}  // namespace av::platform
