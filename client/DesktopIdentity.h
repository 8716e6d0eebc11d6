#pragma once

#include <QIcon>

namespace lulib {

// The name the desktop knows the program by: its entry LuLibClient.desktop
// and its icon LuLibClient in the hicolor theme, as installed.
inline constexpr char kDesktopName[] = "LuLibClient";

// The program's icon in every size it is installed in, from the same images.
QIcon ProgramIcon();

// Gives every window of the program its icon and names its desktop entry,
// so that the running windows match the menu's entry.
void ShowAsDesktopProgram();

} // namespace lulib
