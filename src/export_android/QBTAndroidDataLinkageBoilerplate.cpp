/*
 * Supplies two pieces that the Android screen-class writing shares: the fixed list of fragment
 * lifecycle method names, and the Java text that reads one data-sheet column out of a row. The
 * boilerplate is plain text concatenation; the caller pastes it into a method that has `row` and
 * `val` in scope, then closes the block it opens.
 */
#include "QBTAndroidFragmentBehaviourWriting.h"

#include "QBTCodeGenHelpers.h"
#include "ZWStringFormat.h"

const QStringList& QBTAndroidFragmentLifecycleMethodNames()
{
    // A function-local static, so the list is built once on the first call and the returned
    // reference stays valid afterwards.
    static const QStringList names = {QStringLiteral("onActivityResult"), QStringLiteral("onStart"),
                                      QStringLiteral("onResume"),         QStringLiteral("onPause"),
                                      QStringLiteral("onStop"),           QStringLiteral("onDestroy"),
                                      QStringLiteral("onLowMemory")};
    return names;
}

QString QBTAndroidDataLinkageBoilerplate(const QString& path)
{
    // Splitting never yields an empty list, so first() is always valid; an empty path reads the
    // column "". Example: "price.amount" gives column "price" and the key walk "amount".
    const QStringList components = path.split(QLatin1Char('.'));
    const QString column = components.first();
    QString code = ZWFormat(QStringLiteral("val = row.get(\"%@\");\n"), QBTJavaStringLiteralText(column));
    const QString lower = column.toLower();
    // The fallback lookup is written only when lower-casing changes the name: "Price" also tries
    // "price", while "price" gets a single lookup.
    if (lower != column)
        code += ZWFormat(QStringLiteral("if (val == null) val = row.get(\"%@\");  // check lowercase version too\n"),
                         QBTJavaStringLiteralText(lower));
    code += QStringLiteral("if (val != null) {\n"
                           "    Object value = val.get(\"value\");\n"
                           "    String type = (String) val.get(\"type\");\n");
    // With a dotted path, each later component becomes one quoted Java key. A missing key or a
    // non-object value along the walk ends in "" with type "text".
    if (components.size() > 1) {
        QStringList keys;
        for (qsizetype i = 1; i < components.size(); ++i)
            keys.append(QLatin1Char('"') + QBTJavaStringLiteralText(components.at(i)) + QLatin1Char('"'));
        code += ZWFormat(QStringLiteral("    if (\"json\".equals(type) && value instanceof org.json.JSONObject) {\n"
                                        "        try {\n"
                                        "            for (String key : new String[]{%@}) {\n"
                                        "                value = ((org.json.JSONObject) value).get(key);\n"
                                        "            }\n"
                                        "        } catch (Exception e) {\n"
                                        "            value = null;\n"
                                        "        }\n"
                                        "        if (value == null) value = \"\";\n"
                                        "        type = \"text\";\n"
                                        "    }\n"),
                         keys.join(QStringLiteral(", ")));
    }
    return code;
}
