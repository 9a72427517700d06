/*
 * Shows the application settings in a form and hands back an edited copy. The constructor fills
 * the widgets from the settings it is given, and settings() reads them out again. Nothing is
 * stored or applied here: OK and Cancel only set the dialog's result, so the caller checks that
 * before it uses settings().
 */
#include "orbisto/app/settingsdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

TFormSettings::TFormSettings(const AppSettings& current, QWidget* parent)
    : QDialog(parent),
      current_(current),
      webMapKey_(new QLineEdit(this)),
      showTip_(new QCheckBox(QStringLiteral("启用操作提示"), this)),
      showTipTime_(new QSpinBox(this)),
      engName_(new QCheckBox(QStringLiteral("编辑器中使用原始属性名(英文)"), this)),
      port_(new QSpinBox(this))
{
    setWindowTitle(QStringLiteral("系统设置"));
    setObjectName(QStringLiteral("FormSettings"));
    webMapKey_->setObjectName(QStringLiteral("edWebMapKey"));
    showTip_->setObjectName(QStringLiteral("cbShowTip"));
    showTipTime_->setObjectName(QStringLiteral("seShowTipTime"));
    engName_->setObjectName(QStringLiteral("cbEngName"));
    port_->setObjectName(QStringLiteral("sePort"));

    webMapKey_->setText(current.webMapKey);
    webMapKey_->setMinimumWidth(260);
    showTip_->setChecked(current.showTip);
    // The range must come before the value. A spin box starts with 0 to 99 and clamps what it is
    // given, so a stored 300 would turn into 99.
    showTipTime_->setRange(0, 3600);
    showTipTime_->setValue(current.showTipTime);
    engName_->setChecked(current.engName);
    // Port 0 is left out. A stored value outside the range is clamped on loading, so a 0 shows as
    // 1, and settings() then returns 1.
    port_->setRange(1, 65535);
    port_->setValue(current.webServerPort);

    auto* general = new QWidget;
    auto* form = new QFormLayout(general);
    form->setContentsMargins(16, 16, 16, 16);
    form->setVerticalSpacing(12);
    form->addRow(QStringLiteral("在线地图Key"), webMapKey_);
    form->addRow(QString(), showTip_);
    auto* time = new QHBoxLayout;
    time->addWidget(showTipTime_);
    time->addWidget(new QLabel(QStringLiteral("秒，后自动消失")));
    // Takes up the spare width, so that the unit label stays next to the spin box.
    time->addStretch();
    form->addRow(QStringLiteral("提示时长"), time);
    form->addRow(QString(), engName_);
    // Ports below 1024 need root on Linux, so the preview server's port is a setting too.
    form->addRow(QStringLiteral("本地服务端口"), port_);

    auto* tabs = new QTabWidget;
    tabs->addTab(general, QStringLiteral("常规"));

    auto* buttons = new QDialogButtonBox;
    // The role, not the caption, decides which signal of the button box a click raises, and with
    // it whether the dialog is accepted or rejected.
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter in the key field presses this button.
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
}

AppSettings TFormSettings::settings() const
{
    // Starting from the copy made in the constructor keeps the fields that have no widget here; a
    // blank AppSettings would reset them.
    AppSettings s = current_;
    // Blanks picked up when a key is pasted are cut off at both ends: " abc " is returned as
    // "abc".
    s.webMapKey = webMapKey_->text().trimmed();
    s.showTip = showTip_->isChecked();
    s.showTipTime = showTipTime_->value();
    s.engName = engName_->isChecked();
    s.webServerPort = port_->value();
    return s;
}
