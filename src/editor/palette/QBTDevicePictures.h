#pragma once

#include <QImage>
#include <QString>

// The pictures of devices that the previews are drawn on, by resource name ("iphonex_bezel",
// "gears2-bg1" …): "devices/<name>.png" among the application's resources. Each is read once per process;
// a picture that cannot be read is logged once and answers a null image. Any thread.
QImage QBTDevicePicture(const QString& name);
