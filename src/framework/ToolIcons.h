#pragma once
// The pictures of the window toolbar, drawn with a few strokes when a button
// is painted: nothing is read or decoded while a window starts.
#include <QIcon>

namespace meridox {

enum class ToolPicture { New, Delete, Save, ChangeCode, History, Copy, Print, Exit, Approve };

QIcon toolIcon(ToolPicture picture);

} // namespace meridox
