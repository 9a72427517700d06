// The settings dialog "系统设置": shows the settings it is given and returns what the user set.
// Writing Config.ini is the caller's. UI thread only.
#pragma once

#include "orbisto/core/shell/settings.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

class TFormSettings : public QDialog {
    Q_OBJECT
public:
    explicit TFormSettings(const AppSettings& current, QWidget* parent = nullptr);

    // The settings as the controls hold them (the map key trimmed); other fields as given.
    AppSettings settings() const;

private:
    AppSettings current_;
    QLineEdit* webMapKey_;
    QCheckBox* showTip_;
    QSpinBox* showTipTime_;
    QCheckBox* engName_;
    QSpinBox* port_;
};
