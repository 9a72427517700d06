// What the viewer script and documents refer to: URLs with the path placeholders expanded, and
// the calls a piece of script makes. Pure.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The file a URL written in a document names, relative to the tour's root folder ("/"-separated,
// "." and ".." resolved). docFolder: the document's folder relative to the root ("" for the
// root). %FIRSTXML%, %SWFPATH%, %VIEWERPATH% and %HTMLPATH% are the root (the viewer script sits
// beside the tour document), %CURRENTXML% the document's folder. Empty for URLs on other servers
// (a scheme or "//"), data URLs, URLs that climb out of the root and empty values.
QString viewerUrlPath(const QString& url, const QString& docFolder);

struct ScriptCall {
    QString name;      // as written
    QStringList args;  // top-level arguments, trimmed, quotes kept
};
// The calls of a script ("set(a,1); if(x, foo(2));"): every plain identifier followed by "(",
// nested calls too, in order. Calls on objects ("layer[a].onclick()") and text inside quotes
// are left out.
QList<ScriptCall> scriptCalls(const QString& code);
// The actions the viewer itself knows (case-insensitive, lower case).
bool isBuiltinAction(const QString& name);
