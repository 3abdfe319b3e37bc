/*
 * Test inputs that path and archive handling must survive. The link chain is built with
 * descriptor-relative calls (open, mkdirat, openat, symlinkat), so no call is ever given a path
 * longer than one name or one link's text. Removal is handed to the rm program. The archive
 * rewrite runs two regex passes that share one counter over `values`.
 */
#include "PlinthHostileFiles.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool PlinthMakeOverlongLinkChain(const QString& folder, const QString& entry, const QString& target)
{
    // Each name is 250 copies of one letter, from 'a' for the top folder to 't' for the twentieth.
    // That keeps each name within the 255-byte name limit, while the full depth comes to about 20
    // × 251 = 5,020 characters.
    constexpr int kLevels = 20;
    QStringList names;
    for (int i = 0; i < kLevels; ++i)
        names.append(QString(250, QChar(u'a' + i)));
    // Folder i lies inside folder i - 1; the paths grow far beyond PATH_MAX, so they are made one
    // level at a time from descriptors.
    int dir = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // Kept apart from `dir` because the loop closes every level it leaves except this one, which
    // later holds the entry link and is closed once at the end.
    const int top = dir;
    bool ok = dir >= 0;
    for (int i = 0; ok && i < kLevels; ++i) {
        const QByteArray name = QFile::encodeName(names[i]);
        ok = ::mkdirat(dir, name.constData(), 0700) == 0;
        const int next = ok ? ::openat(dir, name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
        ok = next >= 0;
        // At i = 9, `next` is the tenth folder. Its link "y" holds the ten names 'k' to 't' plus
        // "/z", so each link's text spans half the depth, about 2,510 characters.
        if (i == kLevels / 2 - 1 && ok) // the second link lies halfway down
            ok = ::symlinkat(QFile::encodeName(names.mid(kLevels / 2).join(QLatin1Char('/')) + QStringLiteral("/z")).constData(),
                             next, "y") == 0;
        if (i == kLevels - 1 && ok) // the third at the bottom
            ok = ::symlinkat(QFile::encodeName(target).constData(), next, "z") == 0;
        if (dir != top)
            ::close(dir);
        dir = next;
    }
    if (dir >= 0 && dir != top)
        ::close(dir);
    // The entry holds the first ten names plus "/y", which completes the chain entry → …/y → …/z →
    // target.
    if (ok)
        ok = ::symlinkat(QFile::encodeName(names.mid(0, kLevels / 2).join(QLatin1Char('/')) + QStringLiteral("/y")).constData(),
                         top, QFile::encodeName(entry).constData()) == 0;
    if (top >= 0)
        ::close(top);
    return ok;
}

void PlinthRemoveTree(const QString& path)
{
    // The "--" keeps a path that starts with '-' from being read as an option. The exit status is
    // dropped, so a failed removal goes unnoticed.
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), path});
}

QByteArray PlinthReplaceArchiveNumbers(const QByteArray& archive, const QList<QByteArray>& values,
                                       QSet<QString>* nonFiniteKeys)
{
    static const QRegularExpression real(QStringLiteral("(<key>([^<]*)</key>\\s*<real>)[^<]*(</real>)"));
    static const QRegularExpression geometry(QStringLiteral("<string>\\{[-+0-9.eE{}, ]*\\}</string>"));
    static const QRegularExpression number(QStringLiteral("[-+]?[0-9]+(\\.[0-9]*)?([eE][-+]?[0-9]+)?"));
    qsizetype next = 0;
    // One counter serves both passes and wraps around. With values {"nan", "inf"} and three reals,
    // the reals get nan, inf, nan and the first geometry number gets inf. `values` must not be
    // empty, because the modulo divides by its size.
    const auto nextValue = [&] { return QString::fromLatin1(values.at(next++ % values.size())); };
    const auto notFinite = [](const QString& v) { return !std::isfinite(v.toDouble()); };

    const QString text = QString::fromUtf8(archive);
    QString reals;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = real.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString value = nextValue();
        reals += QStringView(text).mid(last, m.capturedStart() - last);
        reals += m.captured(1) + value + m.captured(3);
        if (nonFiniteKeys && notFinite(value))
            nonFiniteKeys->insert(m.captured(2));
        last = m.capturedEnd();
    }
    reals += QStringView(text).mid(last);

    QString out;
    last = 0;
    for (QRegularExpressionMatchIterator it = geometry.globalMatch(reals); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString string = m.captured();
        QString replaced;
        qsizetype from = 0;
        // Only the numbers are replaced; braces, commas and spaces are kept. With values {"nan"},
        // "{{0, 0}, {320, 480}}" becomes "{{nan, nan}, {nan, nan}}".
        for (QRegularExpressionMatchIterator n = number.globalMatch(string); n.hasNext();) {
            const QRegularExpressionMatch d = n.next();
            replaced += QStringView(string).mid(from, d.capturedStart() - from);
            replaced += nextValue();
            from = d.capturedEnd();
        }
        replaced += QStringView(string).mid(from);
        out += QStringView(reals).mid(last, m.capturedStart() - last);
        out += replaced;
        last = m.capturedEnd();
    }
    out += QStringView(reals).mid(last);
    return out.toUtf8();
}
