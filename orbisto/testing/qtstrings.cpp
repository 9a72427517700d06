/*
 * GoogleTest finds the PrintTo overloads through argument-dependent lookup in the global
 * namespace; qs and ss convert through UTF-8.
 */
#include "orbisto/testing/qtstrings.h"

void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string ss(const QString& s)
{
    return s.toStdString();
}
