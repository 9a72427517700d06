/*
 * Asks the user to pick one resource category from a column of radio buttons. The buttons are
 * built from resourceCategories(), and each button's id is its index in that list, which is how
 * the choice is turned back into a category. ask() runs the dialog modally and reads the choice
 * only after it was accepted.
 */
#include "orbisto/app/categorydialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFormSelectCategory::TFormSelectCategory(QWidget* parent) : QDialog(parent), choices_(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("FormSelectCategory"));
    setWindowTitle(QStringLiteral("请选择分类"));
    auto* box = new QGroupBox(QStringLiteral("拖入到..."));
    box->setObjectName(QStringLiteral("rgCategory"));
    auto* boxLayout = new QVBoxLayout(box);
    const QList<ResourceCategoryInfo>& categories = resourceCategories();
    for (int i = 0; i < categories.size(); ++i) {
        auto* radio = new QRadioButton(categories[i].caption);
        choices_->addButton(radio, i);
        boxLayout->addWidget(radio);
    }
    // The first category is the preset choice, so the list must hold at least one entry: button(0)
    // is null for an empty group.
    choices_->button(0)->setChecked(true);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btnOK"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(buttons);
}

ResourceCategory TFormSelectCategory::category() const
{
    // checkedId() is -1 when nothing is checked; that counts as index 0. value() gives a default
    // entry rather than failing when the index is out of range.
    return resourceCategories().value(std::max(0, choices_->checkedId())).category;
}

std::optional<ResourceCategory> TFormSelectCategory::ask(QWidget* parent)
{
    TFormSelectCategory dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.category();
}
