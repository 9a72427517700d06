/*
 * Gives each test its own application folder with the real tools, and wires an import context to
 * them, so that jobs really run while what they show lands in a recording host.
 */
#include "orbisto/core/import/tests/importfixture.h"

#include <libexif/exif-data.h>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cmath>
#include <cstdlib>
#include <cstring>

void layOutCommandFolder(const QString& target)
{
    const QString source = qs(app_dir()) + QStringLiteral("/Command/");
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (it.fileName() == QStringLiteral("tmp.config")) continue;  // a scratch file of another run
        // source ends in "/", so the rest is a relative path such as xml/tpl_gigaimage.xml, and
        // target has to end in "/" too.
        const QString to = target + file.mid(source.size());
        QDir().mkpath(QFileInfo(to).path());
        if (QFileInfo(file).isExecutable())
            QFile::link(file, to);
        else
            QFile::copy(file, to);
    }
}

void ImportTest::SetUp()
{
    // dir and project are inherited, so the base is set up before they are used.
    ProjectTest::SetUp();
    appDir = qs(dir / "app/");
    layOutCommandFolder(appDir + QStringLiteral("Command/"));
    runner = std::make_unique<ToolRunner>(appDir, &host);
    ctx.appDir = appDir;
    ctx.projectDir = project;
    ctx.runner = runner.get();
    ctx.host = &host;
    ctx.itemRecorded = [this](const QString& name) { recorded.append(name); };
}
