#pragma once

#include <QImage>
#include <QString>

// The application's pictures by name: a picture registered under the name (ZWSetImageForName), else
// the PNG file "<name>.png" of the resources' "images" folder, else of the resources folder itself
// ("<name>" when it already ends in ".png"). Files are read once and kept for every later call. A
// name that no picture has answers a null image, and so does a name that is not a plain relative
// path inside those folders ("..", an absolute path, a link leading out).
//
// Safe to call from any thread.
QImage ZWImageNamed(const QString& name);

// Registers `image` under `name` for ZWImageNamed, in place of any file or picture of that name; a
// null image removes the registration (the file of that name, if any, answers again).
void ZWSetImageForName(const QImage& image, const QString& name);
