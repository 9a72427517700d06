/*
 * Lists the findings of a check in a table below a summary line, for one of two purposes fixed at
 * construction. The purpose decides the buttons: reviewing emits placeChosen and recheckRequested
 * and leaves the work to whoever is connected, while publishing ends in a yes or no. setReport
 * feeds model_, which the table shows directly, and can be called again with a newer report.
 */
#include "orbisto/app/dialogs/tourcheckdialog.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

TFormTourCheck::TFormTourCheck(Purpose purpose, QWidget* parent) : QDialog(parent), purpose_(purpose), model_(this)
{
    setObjectName(QStringLiteral("frmTourCheck"));
    setWindowTitle(QStringLiteral("检查漫游"));
    resize(1120, 480);
    auto* layout = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("lblCheckSummary"));
    summary_->setWordWrap(true);
    layout->addWidget(summary_);

    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("tvFindings"));
    table_->setModel(&model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Paths keep their scene and file name in view; problems and remedies wrap.
    table_->setTextElideMode(Qt::ElideMiddle);
    table_->setWordWrap(true);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table_, 1);

    auto* buttons = new QDialogButtonBox(this);
    if (purpose == Purpose::Publish) {
        QPushButton* publish = buttons->addButton(QStringLiteral("仍然发布"), QDialogButtonBox::AcceptRole);
        publish->setObjectName(QStringLiteral("btnPublishAnyway"));
        QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("btnCancel"));
        // Enter falls on cancelling, so publishing despite the findings takes a deliberate choice.
        cancel->setDefault(true);
    } else {
        // A button with ActionRole triggers neither accepted nor rejected, so the window stays
        // open for the new report.
        QPushButton* again = buttons->addButton(QStringLiteral("重新检查"), QDialogButtonBox::ActionRole);
        again->setObjectName(QStringLiteral("btnCheckAgain"));
        connect(again, &QPushButton::clicked, this, &TFormTourCheck::recheckRequested);
        QPushButton* close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
        close->setObjectName(QStringLiteral("btnClose"));
        connect(table_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
            // The view's row serves as the finding's index because the table sits on model_ with
            // no proxy between them; with a sorting proxy the row would first have to be mapped
            // back.
            if (index.isValid()) emit placeChosen(findingPlace(model_.finding(index.row()).file));
        });
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TFormTourCheck::setReport(const CheckReport& report)
{
    // The model goes first, as the column widths below are measured from its rows.
    model_.setReport(report);
    QString text = checkReportSummary(report);
    if (purpose_ == Purpose::Publish)
        text = QStringLiteral("发布前的检查发现 %1。发布的漫游在浏览器或手机上可能出错。").arg(text);
    else if (!report.findings.isEmpty())
        text += QStringLiteral("（双击一行转到所在的场景）");
    summary_->setText(text);
    // Short columns fit their text up to a limit; the problem column takes what is left before the
    // remedy. Measured here rather than by the view, which sizes by the rows it shows and shows
    // none before the window is up.
    const QFontMetrics fm(table_->font());
    const int limits[] = {80, 380, 220};
    for (int c = 0; c < 3; ++c) {
        // Starts from the header's own width, grows to the widest text plus 16 and is then held at
        // the limit. Under a narrow header in the second column, a text of 300 gives 316, while
        // one of 450 gives 466 and is cut to 380.
        int width = table_->horizontalHeader()->sectionSizeHint(c);
        for (int row = 0; row < model_.rowCount(); ++row)
            width = std::max(width, fm.horizontalAdvance(model_.index(row, c).data().toString()) + 16);
        table_->setColumnWidth(c, std::min(width, limits[c]));
    }
    // Fixed, while the last section stretches over what remains of the table.
    table_->setColumnWidth(3, 320);
}

// Escape and the window's close button count as rejection and give false, like "取消".
bool TFormTourCheck::askPublishAnyway(QWidget* parent, const CheckReport& report)
{
    TFormTourCheck dialog(Purpose::Publish, parent);
    dialog.setReport(report);
    return dialog.exec() == QDialog::Accepted;
}
