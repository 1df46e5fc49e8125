#pragma once

#include <QString>
#include <functional>

#include "toolkit/Button.h"
#include "toolkit/ViewController.h"

// Buttons and titles for the navigation bar. A bar item here is the button
// itself; the bar places it.
namespace tolvane::ui {

// A back button titled "返回".
toolkit::Button* backButtonWithTarget(std::function<void()> action);
// A back button with the title in a 16-point font.
toolkit::Button* backButtonWithTitle(const QString& title, std::function<void()> action);

toolkit::Button* backBarButtonItemWithTarget(std::function<void()> action);
toolkit::Button* backBarButtonItemWithTitle(const QString& title, std::function<void()> action);
toolkit::Button* rightBarButtonItemWithTitle(const QString& title, std::function<void()> action);
// A 70 × 30 button whose background is the named image.
toolkit::Button* rightBarButtonItemWithImage(const QString& image, std::function<void()> action);

// Shows the title as a label: white, bold 20 points, centred, sized to fit.
void setTitle(toolkit::NavigationItem& item, const QString& title);

}  // namespace tolvane::ui
