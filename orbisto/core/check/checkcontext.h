// Shared state of one run of the tour check (private to the check). Not thread-safe.
#pragma once

#include "orbisto/core/check/exactfiles.h"
#include "orbisto/core/check/finding.h"

#include <QSet>
#include <QString>
#include <pugixml.hpp>

struct CheckContext {
    explicit CheckContext(const QString& folder) : files(folder) {}

    ExactFiles files;
    CheckReport report;
    QSet<QString> tourActions;  // lower-case names of the actions every scene can call
    QSet<QString> tourScenes;   // lower-case names of the scene elements loadscene can load

    void add(CheckSeverity s, const QString& file, const QString& where, const QString& problem, const QString& remedy)
    {
        report.findings.append({s, file, where, problem, remedy});
    }
    // Checks that the file a document or page refers to is there, letter for letter; false (and a
    // finding) when it is not. what names the reference in the message ("图片", "场景文档").
    bool expectFile(const QString& relPath, const QString& file, const QString& where, const QString& what);
};

// "hotspot name="spot1"": how an element is named in a finding.
QString elementLabel(pugi::xml_node node);
// One viewer document: the files its URLs name, its pictures and pyramids, unique element names,
// the actions and scenes its scripts call. docFolder relative to the root ("" for the root);
// ownActions: actions the document itself defines (lower case).
void checkDocument(CheckContext& ctx, const QString& relPath, pugi::xml_node root, bool isScene);
// Bytes the image element needs before the first view: a plain image's pictures, else the
// smallest level of the pyramid (frame 1); missing files count nothing.
qint64 firstViewBytes(CheckContext& ctx, const QString& docFolder, pugi::xml_node image);
