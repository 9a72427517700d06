// TCedit: the single-line box of text, number and key-code rows. Keys and mouse drags go through
// the input rules of the editors library; the box shows their texts and passes their messages on.
// Silver while it has no focus, white with it; all text selected when the focus enters. UI thread.
#pragma once

#include "orbisto/editors/framework/tcedit.h"

#include <QLineEdit>
#include <functional>

class TCedit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCedit(QWidget* parent = nullptr);

    TState State() const { return settings_.State; }
    void setState(TState state) { settings_.State = state; }
    void setDefaultText(const QString& text) { settings_.DefaultText = text; }
    void setBounds(double minInput, double maxInput);
    const TCeditSettings& settings() const { return settings_; }
    // The initial text: also sets the text and the tooltip; the first key typed replaces it.
    void setHintText(const QString& text);
    // Where the rules' messages go (the format and range messages); a message box by default.
    void setMessageSink(std::function<void(const QString&)> sink) { sink_ = std::move(sink); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void paintFocus(bool focused);
    void showMessage(const QString& message);

    TCeditSettings settings_;
    TCeditDrag drag_;
    std::function<void(const QString&)> sink_;
};
