// The findings of a tour check as a table: severity, file, element or line, problem, remedy;
// errors in red. UI thread only.
#pragma once

#include "orbisto/core/check/finding.h"

#include <QAbstractTableModel>

class CheckFindingsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setReport(const CheckReport& report);
    const CheckReport& report() const { return report_; }
    const CheckFinding& finding(int row) const { return report_.findings.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    CheckReport report_;
};
