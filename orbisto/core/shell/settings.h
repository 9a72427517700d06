// The application's settings in <app>Config.ini: defaults, reading each key on its own (a bad
// value only costs that key its default) and writing booleans as 1/0. Reentrant.
#pragma once

#include <QString>

struct AppSettings {
    bool showTip = true;     // [Config] ShowTip: show the one-time tips
    int showTipTime = 5;     // [Config] ShowTipTime: seconds a tip stays on screen
    QString xWebMap;         // [WebMap] xWebMap: online map provider put into new projects
    QString webMapKey;       // [WebMap] WebMapKey: key of the online map service
    bool engName = false;    // [Editor] EngName: property editors show raw attribute names
    int webServerPort = 81;  // [WebServer] Port: port of the local preview server
    // Set by hand in the file and never written back by the settings dialog:
    QString webMapTiles;      // [WebMap] TileUrl: the web map's tile URL template ({z}/{x}/{y}); empty: OpenStreetMap
    QString skinSiteAddress;  // [SkinSite] Address: the page of the "网络资源" tab; empty: a local hint page
};

// "<appDir>Config.ini".
QString settingsPath(const QString& appDir);

// The settings in the file; every key that is missing or unreadable keeps its default.
AppSettings readSettings(const QString& iniPath);

// Writes every key (booleans as 1/0), keeping other keys of the file. False with error when the
// file could not be written; the old file then stays as it was.
bool writeSettings(const QString& iniPath, const AppSettings& settings, QString* error);
