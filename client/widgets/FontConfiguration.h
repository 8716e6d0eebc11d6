#pragma once

namespace lulib {

// Reading the system's font configuration takes the font system several
// milliseconds on a fast machine (dozens of configuration files), and the
// main window's first layout needs it. Read on a thread of its own from the
// program's start, it overlaps the making of the application object.
//
// StartReadingFontConfiguration() comes before the application object;
// WaitForFontConfiguration() before the first use of a font (the main
// window's constructor waits). Without a start the wait returns at once,
// and the font system reads the configuration at its first use, as always.
void StartReadingFontConfiguration();
void WaitForFontConfiguration();

} // namespace lulib
