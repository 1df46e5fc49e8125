#pragma once

#include <stop_token>
#include <string>

#include "analytics/TallyPolicy.h"

namespace tolvane::analytics {

// What the requests need to know of the analytics client at the moment they
// are built: a copy, so a request in flight is not disturbed by later settings.
struct TallyClientState {
    // The effective application key and channel, as the client resolves them.
    std::string appKey;
    std::string channel;
    // The application's own version override; empty means the bundle's version.
    std::string appVersionOverride;
    // Sent only when non-empty.
    std::string wrapperType;
    std::string wrapperVersion;
    // The upload policy the upload's bookkeeping follows.
    UploadPolicy uploadPolicy = UploadPolicy::AtLaunch;
    // Ends the requests built from this state when the client stops its
    // network work: the application is quitting.
    std::stop_token network;
};

}  // namespace tolvane::analytics
