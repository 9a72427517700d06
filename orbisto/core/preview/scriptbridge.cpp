/*
 * Builds the script text that calls a page function, and reads the load state through the bridge
 * to tell whether a browser is busy.
 */
#include "orbisto/core/preview/scriptbridge.h"

#include <QJsonArray>
#include <QJsonDocument>

bool isLoadingState(const QString& loadState)
{
    return loadState == QStringLiteral("Loading");
}

bool browserIsLoading(ScriptBridge& bridge, Browser browser)
{
    return isLoadingState(bridge.JS_GetValue(browser, QString::fromLatin1(kLoadStateVariable)));
}

QString bridgeScript(const QString& function, const QStringList& args)
{
    // The name and the arguments travel as JSON string literals, so no value can change the script.
    const QString name = QString::fromUtf8(QJsonDocument(QJsonArray{function}).toJson(QJsonDocument::Compact));
    const QString values =
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(args)).toJson(QJsonDocument::Compact));
    // Both values go in with one arg call, which fills %1 and %2 in a single pass; chained calls
    // would also replace a "%2" inside the name. The name arrives as a one-element array, hence
    // the [0].
    return QStringLiteral(
               "(function () {"
               " try {"
               "  var f = window[%1[0]];"
               "  if (typeof f !== 'function') return '';"
               "  var r = f.apply(window, %2);"
               "  return r === undefined || r === null ? '' : String(r);"
               " } catch (e) { return ''; }"
               "})()")
        .arg(name, values);
}
