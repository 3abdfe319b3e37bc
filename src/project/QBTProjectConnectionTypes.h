#pragma once

#include <QString>

// The type keys of the project map's typed connections; every input of a project node carries one.
// A navigation link between screens:
inline const QString kQBTProjectConnectionType_GoTo = QStringLiteral("projectMap::goTo");
// A screen showing a stencil:
inline const QString kQBTProjectConnectionType_Nested = QStringLiteral("projectMap::nested");
// A screen fed by a data block:
inline const QString kQBTProjectConnectionType_DataSource = QStringLiteral("projectMap::dataSource");
