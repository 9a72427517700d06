// The window "检查漫游": the findings of the tour check as a table (severity, file, element or
// line, problem, remedy) with their counts. Opened by the command, it stays beside the main
// window, checks again on request and goes to a finding's scene on a double click; before
// publishing it asks whether to publish anyway. UI thread only.
#pragma once

#include "orbisto/core/check/findingplace.h"
#include "orbisto/core/check/findingsmodel.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

class TFormTourCheck : public QDialog {
    Q_OBJECT
public:
    enum class Purpose { Review, Publish };
    TFormTourCheck(Purpose purpose, QWidget* parent = nullptr);

    void setReport(const CheckReport& report);
    const CheckReport& report() const { return model_.report(); }
    QTableView* table() const { return table_; }

    // The findings before publishing, modal: true when the user chose "仍然发布".
    static bool askPublishAnyway(QWidget* parent, const CheckReport& report);

signals:
    // A finding was double-clicked (review only); its place may be FindingArea::None.
    void placeChosen(const FindingPlace& place);
    void recheckRequested();

private:
    Purpose purpose_;
    CheckFindingsModel model_;
    QLabel* summary_;
    QTableView* table_;
};
