// The progress dialog "处理中..." shown while the project template is unpacked: an overall bar, a
// per-file bar and the sizes. Stays on top; repaints and lets the window breathe after each step.
#pragma once

#include "orbisto/core/project/templatearchive.h"

#include <QDialog>

class QLabel;
class QProgressBar;

class TFormProgress : public QDialog {
    Q_OBJECT
public:
    explicit TFormProgress(QWidget* parent = nullptr);

    void setProgress(const UnpackProgress& progress);

private:
    QProgressBar* archive_;
    QProgressBar* file_;
    QLabel* label_;
};
