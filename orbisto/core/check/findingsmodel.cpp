/*
 * Keeps a copy of one check report and serves it to Qt views as a flat table, one row per finding.
 * setReport swaps the whole report inside a model reset; the views then ask for sizes, cells and
 * titles again.
 */
#include "orbisto/core/check/findingsmodel.h"

#include <QColor>

namespace {

// headerData uses these values as indexes into checkColumnTitles(), so both must keep the same
// order; ColumnCount stays last.
enum Column { Severity, File, Where, Problem, Remedy, ColumnCount };

}  // namespace

// References handed out earlier by finding() must not be used after this call.
void CheckFindingsModel::setReport(const CheckReport& report)
{
    beginResetModel();
    report_ = report;
    endResetModel();
}

int CheckFindingsModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(report_.findings.size());
}

int CheckFindingsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CheckFindingsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const CheckFinding& f = report_.findings.at(index.row());
    if (role == Qt::ForegroundRole && index.column() == Severity)
        return f.severity == CheckSeverity::Error ? QColor(0xc0, 0x20, 0x20) : QColor(0xa0, 0x60, 0x00);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
        case Severity: return severityText(f.severity);
        case File: return f.file;
        case Where: return f.where;
        case Problem: return f.problem;
        case Remedy: return f.remedy;
        default: return {};
    }
}

QVariant CheckFindingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The range is tested first because at() must not get an index outside the list.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount) return {};
    return checkColumnTitles().at(section);
}
