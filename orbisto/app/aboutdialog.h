// The dialog "关于软件": one picture with the program's name and version.
#pragma once

#include <QDialog>

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(const QString& version, QWidget* parent = nullptr);

    static QPixmap picture(const QString& version);
};
