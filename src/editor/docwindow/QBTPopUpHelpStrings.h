#pragma once

#include <QString>

// The texts of the help topics: the table "PopUpHelp" among the application's resources
// (strings/PopUpHelp.json, an object of key to text), read once. A key the table lacks answers the
// key itself; an unreadable table is logged once and answers every key with itself.
class QBTPopUpHelpStrings {
public:
    static QString text(const QString& key);
};
