/*
 * Turns the findings of a report into a summary line, a console table and JSON. The table and the
 * JSON go through the findings in their stored order, without sorting or merging. The table ends
 * with the summary, and the totals in each form come from CheckReport::count, so they agree for
 * the same report.
 */
#include "orbisto/core/check/finding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {

// Columns a console gives the text: East Asian wide and full-width characters take two.
int displayWidth(const QString& text)
{
    // "a图" has width 3. A character outside the basic plane is two code units of width 1 each, so
    // it also takes 2.
    int width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                          (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6);
        width += wide ? 2 : 1;
    }
    return width;
}

QString padded(const QString& text, int width)
{
    // Text already wider than width comes back unchanged.
    return text + QString(std::max(0, width - displayWidth(text)), QLatin1Char(' '));
}

}  // namespace

// Counted anew at each call, so findings may be added at any time.
int CheckReport::count(CheckSeverity s) const
{
    return static_cast<int>(
        std::count_if(findings.begin(), findings.end(), [s](const CheckFinding& f) { return f.severity == s; }));
}

QString severityText(CheckSeverity s)
{
    return s == CheckSeverity::Error ? QStringLiteral("错误") : QStringLiteral("警告");
}

QStringList checkColumnTitles()
{
    // checkReportTable fills its rows by position, so this order must match the cells there.
    return {QStringLiteral("级别"), QStringLiteral("文件"), QStringLiteral("位置"), QStringLiteral("问题"),
            QStringLiteral("修正")};
}

QString checkReportSummary(const CheckReport& report)
{
    if (report.findings.isEmpty()) return QStringLiteral("未发现问题。");
    return QStringLiteral("%1 个错误，%2 个警告")
        .arg(report.count(CheckSeverity::Error))
        .arg(report.count(CheckSeverity::Warning));
}

QString checkReportTable(const CheckReport& report)
{
    if (report.findings.isEmpty()) return checkReportSummary(report) + QLatin1Char('\n');
    // The titles are the first row and so take part in the widths.
    QList<QStringList> rows = {checkColumnTitles()};
    for (const CheckFinding& f : report.findings)
        rows.append({severityText(f.severity), f.file, f.where, f.problem, f.remedy});
    // The last column is not padded; the others as wide as their widest cell.
    QList<int> widths(4, 0);
    for (const QStringList& r : rows)
        for (int c = 0; c < 4; ++c) widths[c] = std::max(widths[c], displayWidth(r[c]));
    QString out;
    for (const QStringList& r : rows) {
        QString line;
        // With a widest cell of 20 columns, a cell of 8 gets 12 blanks and then the two that
        // separate the columns.
        for (int c = 0; c < 4; ++c) line += padded(r[c], widths[c]) + QStringLiteral("  ");
        out += line + r[4] + QLatin1Char('\n');
    }
    return out + checkReportSummary(report) + QLatin1Char('\n');
}

QByteArray checkReportJson(const CheckReport& report)
{
    // Without findings this stays an empty array and is still written.
    QJsonArray findings;
    for (const CheckFinding& f : report.findings)
        findings.append(
            QJsonObject{{QStringLiteral("severity"),
                         f.severity == CheckSeverity::Error ? QStringLiteral("error") : QStringLiteral("warning")},
                        {QStringLiteral("file"), f.file},
                        {QStringLiteral("where"), f.where},
                        {QStringLiteral("problem"), f.problem},
                        {QStringLiteral("remedy"), f.remedy}});
    // QJsonObject sorts its keys, so the output does not follow the order written here.
    const QJsonObject root{{QStringLiteral("folder"), report.folder},
                           {QStringLiteral("errors"), report.count(CheckSeverity::Error)},
                           {QStringLiteral("warnings"), report.count(CheckSeverity::Warning)},
                           {QStringLiteral("findings"), findings}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
