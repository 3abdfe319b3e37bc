#pragma once

#include <QString>
#include <functional>

// The user identifier exported apps are tagged with by default (the bundle identifier of an iOS app
// without one of its own). The application delegate installs its source at start-up; without one the
// identifier is "".
void QBTSetGlobalUserIdSource(std::function<QString()> source);
QString QBTGlobalUserId();
