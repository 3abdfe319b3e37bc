#pragma once

#include <QString>

class QBTClipBaseElement;

// The localizable elements on a screen, filed by localization key. A project's change notification
// about its localization sheet reaches, through the one observation the registry keeps, only the
// elements of the keys the sheet says changed (every element when it cannot tell), instead of every
// element of every open project hearing every change of its project.
//
// Elements file themselves while they are on a screen and re-file when their key changes; the
// registry keeps them weakly, so that an element gone on another thread is passed over. Safe to call
// from any thread; elements are called on the thread that posts, with no lock held.
class QBTLocalizableElementRegistry {
public:
    static void add(QBTClipBaseElement& element, const QString& key);
    static void remove(const QBTClipBaseElement& element, const QString& key);
    static void move(QBTClipBaseElement& element, const QString& oldKey, const QString& newKey);
};
