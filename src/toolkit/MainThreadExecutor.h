#pragma once

namespace tolvane::toolkit {

// Makes the application's event loop the main-thread executor of the
// background work (platform::MainThread): tasks are queued to the application
// object and run between events. Needs the application object; calling it
// again changes nothing.
void installMainThreadExecutor();

}  // namespace tolvane::toolkit
