// Looks up paths inside one folder as a static web server on a case-sensitive file system sees
// them: letter for letter, and names a file that exists only in another letter case. Folder
// listings are read once and kept for the object's life. Not thread-safe.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class ExactFiles {
public:
    enum class Match { Exact, OtherCase, Missing };
    struct Found {
        Match match = Match::Missing;
        QString onDisk;  // the relative path as spelled on disk (OtherCase and Exact)
    };

    explicit ExactFiles(const QString& root);  // root with or without a trailing "/"

    // relPath: "/"-separated, relative to the root, no "." or ".." (a path that climbs out is Missing).
    Found find(const QString& relPath);
    bool isFile(const QString& relPath) { return find(relPath).match == Match::Exact; }
    QString absolute(const QString& relPath) const { return root_ + relPath; }

private:
    struct Listing {
        QHash<QString, bool> names;       // exact name -> is a folder
        QHash<QString, QString> lowered;  // lower-case name -> a name on disk
    };
    const Listing& listing(const QString& relFolder);

    QString root_;  // with "/"
    QHash<QString, Listing> listings_;
};

// "a/./b/../c" -> "a/c"; empty when the path climbs above its start or is empty.
QString normalizedRelPath(const QString& path);
