// Qt strings in GoogleTest: readable failure messages and short conversions for the test code.
#pragma once

#include <QString>
#include <QStringList>
#include <ostream>
#include <string>

void PrintTo(const QString& s, std::ostream* os);
void PrintTo(const QStringList& list, std::ostream* os);

QString qs(const std::string& s);
std::string ss(const QString& s);
