// What the tour check found: one row per finding, and the report as a console table or as JSON
// for scripts. Plain values.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

enum class CheckSeverity { Error, Warning };

struct CheckFinding {
    CheckSeverity severity = CheckSeverity::Error;
    QString file;     // relative to the checked folder, "/"-separated
    QString where;    // the element or line inside the file; may be empty
    QString problem;  // what is wrong
    QString remedy;   // how to mend it
};

struct CheckReport {
    QString folder;  // the checked folder, with "/"
    QList<CheckFinding> findings;
    int count(CheckSeverity s) const;
    bool hasErrors() const { return count(CheckSeverity::Error) > 0; }
};

// "错误" or "警告".
QString severityText(CheckSeverity s);
// The titles of the five columns: severity, file, element or line, problem, remedy.
QStringList checkColumnTitles();
// "N 个错误，M 个警告", or "未发现问题。" when there is nothing to report.
QString checkReportSummary(const CheckReport& report);
// A table with a header line, columns padded for the console (wide characters count twice), and a
// closing line with the counts; "未发现问题。" when there is nothing to report.
QString checkReportTable(const CheckReport& report);
// {"folder": ..., "errors": n, "warnings": n, "findings": [{"severity": "error"|"warning", "file",
// "where", "problem", "remedy"}]}, UTF-8, indented.
QByteArray checkReportJson(const CheckReport& report);
