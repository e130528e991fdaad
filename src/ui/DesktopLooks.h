#pragma once

// The alerts' icons and the mouse cursor's shapes come from the desktop's icon and cursor themes, which
// Qt looks up (the home's ~/.icons first) the first time each is shown, and keeps. Resolved at the start,
// before any window shows, a home on a share that does not answer holds the start, as it does anyway,
// and never the first alert or the first I-beam over a field later.
namespace DesktopLooks {

// Looks up every alert icon at the size an alert draws it, and makes every cursor shape, on each screen.
void resolve();

} // namespace DesktopLooks
