#pragma once

#include <Qt>

#include <optional>

// The cursor shown over every window of the program: a shape that overrides the windows' own
// cursors, or none for the normal cursors. Qt keeps overrides on a stack; here, as for the
// user, there is only the one that shows.
std::optional<Qt::CursorShape> ScreenCursor();
void SetScreenCursor(std::optional<Qt::CursorShape> shape);
