#pragma once

#include <cstddef>
#include <functional>

// The main thread, as background work reaches it: screens are only touched
// there. The window installs its event loop as the executor; the command line
// and tests without a window drive the waiting tasks themselves.
namespace tolvane::platform::MainThread {

using Executor = std::function<void(std::function<void()>)>;

// From then on every task goes to the executor, those waiting first. An empty
// executor takes the place back.
void install(Executor executor);
bool isInstalled();

// Runs the task on the main thread later, never at once, from any thread.
void async(std::function<void()> task);

// Runs the tasks that wait for want of an executor, and those they add;
// answers how many ran. Call it on the main thread.
std::size_t runPending();

}  // namespace tolvane::platform::MainThread
