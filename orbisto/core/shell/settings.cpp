/*
 * Moves AppSettings between memory and an ini file. Reading starts from a default-constructed
 * struct, and the helpers overwrite a field only when its key holds a usable value, so defaults
 * survive missing or malformed entries. Writing stores flags and numbers as text, the form readInt
 * accepts.
 */
#include "orbisto/core/shell/settings.h"

#include <QSettings>

namespace {

// Integer keys accept decimal text only: "5", " 7 ", "-1"; anything else keeps the default.
bool readInt(const QSettings& ini, const QString& key, int* value)
{
    const QVariant v = ini.value(key);
    // A missing key gives an invalid variant, and an unquoted "5,6" a string list; both are turned
    // down here.
    if (!v.isValid() || v.userType() != QMetaType::QString) return false;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    // Text that overflows int also clears ok, so the caller's value stays untouched.
    if (ok) *value = n;
    return ok;
}

// Booleans are integers (0 false, any other number true), as they are written; the words
// true/false that other tools write are taken too.
void readBool(const QSettings& ini, const QString& key, bool* value)
{
    int n = 0;
    if (readInt(ini, key, &n)) {
        *value = n != 0;
        return;
    }
    // Reached only when the value is no integer. Another word, such as "yes", matches neither test
    // and keeps the default.
    const QString word = ini.value(key).toString().trimmed().toLower();
    if (word == QLatin1String("true")) *value = true;
    if (word == QLatin1String("false")) *value = false;
}

// An unquoted value with commas comes back as a list: it is still the one text.
void readString(const QSettings& ini, const QString& key, QString* value)
{
    const QVariant v = ini.value(key);
    if (v.userType() == QMetaType::QString) *value = v.toString();
    if (v.userType() == QMetaType::QStringList) *value = v.toStringList().join(QLatin1Char(','));
}

QString boolText(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

QString settingsPath(const QString& appDir)
{
    QString dir = appDir;
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir + QStringLiteral("Config.ini");
}

AppSettings readSettings(const QString& iniPath)
{
    AppSettings s;
    const QSettings ini(iniPath, QSettings::IniFormat);
    readBool(ini, QStringLiteral("Config/ShowTip"), &s.showTip);
    readInt(ini, QStringLiteral("Config/ShowTipTime"), &s.showTipTime);
    readString(ini, QStringLiteral("WebMap/xWebMap"), &s.xWebMap);
    readString(ini, QStringLiteral("WebMap/WebMapKey"), &s.webMapKey);
    readBool(ini, QStringLiteral("Editor/EngName"), &s.engName);
    readString(ini, QStringLiteral("WebMap/TileUrl"), &s.webMapTiles);
    readString(ini, QStringLiteral("SkinSite/Address"), &s.skinSiteAddress);
    // The port goes through a local so that a number out of range, such as 70000, never reaches
    // the struct and 81 stays.
    int port = s.webServerPort;
    if (readInt(ini, QStringLiteral("WebServer/Port"), &port) && port > 0 && port < 65536) s.webServerPort = port;
    return s;
}

bool writeSettings(const QString& iniPath, const AppSettings& s, QString* error)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    // QSettings objects on one file share unsaved values within a process, so an int stored here
    // could come back as an int, which readInt rejects.
    ini.setValue(QStringLiteral("Config/ShowTip"), boolText(s.showTip));
    ini.setValue(QStringLiteral("Config/ShowTipTime"), QString::number(s.showTipTime));
    ini.setValue(QStringLiteral("WebMap/xWebMap"), s.xWebMap);
    ini.setValue(QStringLiteral("WebMap/WebMapKey"), s.webMapKey);
    ini.setValue(QStringLiteral("Editor/EngName"), boolText(s.engName));
    ini.setValue(QStringLiteral("WebServer/Port"), QString::number(s.webServerPort));
    // setValue changes memory only; sync does the writing, so status must be asked after it to
    // catch a failed write.
    ini.sync();
    if (ini.status() == QSettings::NoError) return true;
    if (error) *error = QStringLiteral("Cannot write the settings file \"%1\"").arg(iniPath);
    return false;
}
