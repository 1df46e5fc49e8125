#pragma once

class QWidget;

namespace tolvane::toolkit {

// Tells the widget that took a press that the touch went away (a release far
// outside it), so that a pressed button does not fire when the pointer comes
// up after the press turned into a drag. Callers that watch releases ignore
// the one this sends.
void cancelPress(QWidget* receiver);

}  // namespace tolvane::toolkit
