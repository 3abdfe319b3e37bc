#include "QBTIOSAppDelegateFile.h"

namespace {

QString withoutSpaces(QString text)
{
    text.remove(u' ');
    return text;
}

// The selector of the parameter text: a label before each argument's ":" but the first.
QString selectorOfParameters(const QString& parameters)
{
    QString selector = QStringLiteral(":");
    qsizetype at = 0;
    const qsizetype size = parameters.size();
    bool first = true;
    while (at < size) {
        while (at < size && parameters.at(at).isSpace())
            ++at;
        if (at >= size)
            break;
        if (!first) {
            // the label, up to its ":"
            const qsizetype colon = parameters.indexOf(u':', at);
            if (colon < 0)
                break;
            selector += parameters.mid(at, colon - at).trimmed() + u':';
            at = colon + 1;
            while (at < size && parameters.at(at).isSpace())
                ++at;
        }
        first = false;
        // the type, nested parentheses counted
        if (at < size && parameters.at(at) == u'(') {
            int depth = 0;
            for (; at < size; ++at) {
                if (parameters.at(at) == u'(')
                    ++depth;
                else if (parameters.at(at) == u')' && --depth == 0) {
                    ++at;
                    break;
                }
            }
        }
        // the variable, up to a space, ":" or ";"
        while (at < size && parameters.at(at).isSpace())
            ++at;
        while (at < size && !parameters.at(at).isSpace() && parameters.at(at) != u':' && parameters.at(at) != u';')
            ++at;
    }
    return selector;
}

} // namespace

QVariantMap QBTIOSAppDelegateFile::_parseMethodDeclarationString(const QString& declaration, QString* identifier)
{
    QVariantMap result;
    qsizetype at = 0;
    const qsizetype open = declaration.indexOf(u'(');
    const qsizetype close = open < 0 ? -1 : declaration.indexOf(u')', open);
    if (close >= 0) {
        result.insert(QStringLiteral("returnValue"), withoutSpaces(declaration.mid(open + 1, close - open - 1)));
        at = close + 1;
    } else {
        // No result type: the name follows the "-" or "+" of the declaration.
        while (at < declaration.size() && (declaration.at(at).isSpace() || declaration.at(at) == u'-' ||
                                           declaration.at(at) == u'+'))
            ++at;
    }
    qsizetype end = at;
    while (end < declaration.size() && declaration.at(end) != u':' && declaration.at(end) != u';')
        ++end;
    const QString name = declaration.mid(at, end - at).trimmed();
    result.insert(QStringLiteral("name"), name);
    QString selector = name;
    if (end < declaration.size() && declaration.at(end) == u':') {
        qsizetype stop = declaration.indexOf(u';', end + 1);
        if (stop < 0)
            stop = declaration.size();
        const QString parameters = declaration.mid(end + 1, stop - end - 1).trimmed();
        result.insert(QStringLiteral("parameters"), parameters);
        selector += selectorOfParameters(parameters);
    }
    if (identifier)
        *identifier = selector;
    return result;
}
