#pragma once

#include <QList>
#include <QString>

class QIcon;
class QImage;
class QPixmap;

// Pictures live in the folder "Images" beside the program, one file per picture named after it
// with the extension ".png", ".xpm" or ".bmp" (tried in that order). A file "<name>@2x.<ext>"
// beside it is the same picture drawn for high-density screens.
// A missing folder, a missing file or a file that does not load leaves the picture empty: the
// windows that show it work as before.

// The folder "Images" beside the program when there is one; otherwise the folder where an
// installation puts the pictures, relative to the program's folder (share/gardebase/Images beside
// bin/), when it exists. Worked out once.
QString PicturesFolder();

// The same for a program that lives in programFolder.
QString PicturesFolderOf(const QString& programFolder);

// Empties picture, then fills it from the pictures folder. A pixmap is the 2x drawing (with its
// device pixel ratio set) when the screen needs it and there is one; an icon receives both.
void LoadNamedImage(QPixmap& picture, const QString& name);
void LoadNamedImage(QIcon& picture, const QString& name);

// The same, from any folder.
void LoadImageFromFolder(QPixmap& picture, const QString& folder, const QString& name,
                         qreal devicePixelRatio);
void LoadIconFromFolder(QIcon& picture, const QString& folder, const QString& name);

// The program's icon for its windows: the picture "gardebase" with its smaller drawings
// ("gardebase-16" to "gardebase-128") for title bars and task bars.
QIcon ProgramIcon();
// The same in two steps, so that the drawings are decoded on a thread of their own while the
// window is built: the drawings (any thread), then the icon made of them (the window's thread).
QList<QImage> ProgramIconDrawings();
QIcon IconOfDrawings(const QList<QImage>& drawings);
