#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

// One run of an item's title drawn in its own size, weight and colour.
struct ZWMenuItemRun {
    QString text;
    double pointSize = 0; // 0: the menu's size
    bool bold = false;
    QColor color;         // invalid: the menu's text colour
    bool operator==(const ZWMenuItemRun&) const = default;
};

// One entry of a menu model: a title (or runs drawn in its place), a tag, whether it can be chosen,
// the object it stands for and what choosing it does. A separator is an item of its own.
class ZWMenuItem {
public:
    using Action = std::function<void(const ZWMenuItem&)>;

    ZWMenuItem() = default;
    explicit ZWMenuItem(const QString& title, int tag = 0) : m_title(title), m_tag(tag) {}
    static ZWMenuItem separator();

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    // The runs shown instead of the plain title; the title stays their joined text.
    const QList<ZWMenuItemRun>& runs() const { return m_runs; }
    void setRuns(const QList<ZWMenuItemRun>& runs);
    // A picture shown before the title (none: no picture).
    QImage image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; }

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isEnabled() const { return m_enabled && !m_separator; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isSeparator() const { return m_separator; }
    QVariant representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant& object) { m_representedObject = object; }
    const Action& action() const { return m_action; }
    void setAction(Action action) { m_action = std::move(action); }
    // Runs the action, if the item has one and can be chosen.
    void trigger() const;

private:
    QString m_title;
    QList<ZWMenuItemRun> m_runs;
    QImage m_image;
    int m_tag = 0;
    bool m_enabled = true;
    bool m_separator = false;
    QVariant m_representedObject;
    Action m_action;
};
