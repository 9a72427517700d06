/*
 * Builds a modal form under a picture of the skin and turns its fields into a SkinDescription.
 * Execute makes the dialog on the stack, runs it and calls description() only after the user has
 * accepted, so a cancelled dialog gives nullopt and no half-filled data. The field widgets are
 * made without a parent; adding them to the layouts hands them to the dialog, which then deletes
 * them.
 */
#include "orbisto/app/skin/skinsavedialog.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFrmSkinSave::TFrmSkinSave(const QImage& capture, QWidget* parent)
    : QDialog(parent),
      name_(new QLineEdit),
      author_(new QLineEdit),
      category_(new QComboBox),
      time_(new QDateTimeEdit(QDateTime::currentDateTime())),
      readme_(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("TFrmSkinSave"));
    setWindowTitle(QStringLiteral("皮肤保存"));
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("imgCapture"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setMinimumSize(320, 200);
    picture->setFrameShape(QFrame::StyledPanel);
    // A null capture leaves the label empty at its minimum size. Any other is fitted into 480 by
    // 300 with its proportions kept: 1200 by 600 becomes 480 by 240.
    if (!capture.isNull())
        picture->setPixmap(
            QPixmap::fromImage(capture.scaled(480, 300, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    name_->setObjectName(QStringLiteral("edSkinName"));
    author_->setObjectName(QStringLiteral("edSkinAuthor"));
    category_->setObjectName(QStringLiteral("cbSkinCategory"));
    category_->addItems(skinCategories());
    // addItems selects the first entry of an empty list; -1 undoes that, so the placeholder shows
    // until the user picks.
    category_->setCurrentIndex(-1);
    category_->setPlaceholderText(QStringLiteral("请选择分类"));
    time_->setObjectName(QStringLiteral("dtSkinTime"));
    time_->setCalendarPopup(true);
    readme_->setObjectName(QStringLiteral("mmSkinReadme"));
    // Tab goes on to the next field instead of being typed into the text.
    readme_->setTabChangesFocus(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("名称"), name_);
    form->addRow(QStringLiteral("作者"), author_);
    form->addRow(QStringLiteral("分类"), category_);
    form->addRow(QStringLiteral("时间"), time_);
    form->addRow(QStringLiteral("说明"), readme_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(form);
    layout->addWidget(buttons);
    name_->setFocus();
}

SkinDescription TFrmSkinSave::description() const
{
    SkinDescription d;
    d.name = name_->text().trimmed();
    d.author = author_->text().trimmed();
    // -1 when no category was picked, else the position in skinCategories().
    d.category = category_->currentIndex();
    d.time = QLocale::system().toString(time_->dateTime(), QLocale::ShortFormat);
    d.readme = readme_->toPlainText();
    return d;
}

std::optional<SkinDescription> TFrmSkinSave::Execute(QWidget* parent, const QImage& capture)
{
    TFrmSkinSave dialog(capture, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.description();
}
