/*
 * Loads the catalogue from Qt's translations folder into a translator owned by app, and deletes it
 * if loading or installing fails.
 */
#include "orbisto/app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installChineseTranslations(QCoreApplication& app)
{
    auto* qtbase = new QTranslator(&app);
    if (qtbase->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(qtbase))
        return true;
    delete qtbase;
    return false;
}
