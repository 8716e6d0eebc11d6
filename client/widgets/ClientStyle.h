#pragma once

namespace lulib {

// Asks for the style "plastique" and falls back to "Fusion" where the
// platform lacks it; called before the application object exists.
void SelectClientStyle();

} // namespace lulib
