/*
 * Gives the whole application one look from a single call. A proxy style over Fusion changes two
 * values, a palette and a style sheet supply the colours, and an event filter on the application
 * shows widget tool tips itself. The steps build on each other: the palette starts from the style
 * just set, and the filter lives as long as the application.
 */
#include "orbisto/app/style.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <QWidget>

namespace {

// Tool tips appear without delay; the tool bar's overflow arrow is wide enough to hit.
class OrbistoStyle : public QProxyStyle {
public:
    // The proxy takes ownership of the Fusion style it wraps.
    OrbistoStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_ToolBarExtensionExtent) return 22;
        // Every other metric must fall through to Fusion, or the controls would lose their normal
        // sizes.
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay) return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// A widget's own tool tip stays for 60 seconds (item views keep their per-item tips).
class ToolTipDuration : public QObject {
public:
    using QObject::QObject;
    // Installed on the application, so it sees the events of every object in the GUI thread.
    // Returning true ends the event here; false lets it travel on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The widget test comes before the cast below, since events also reach objects that are
        // not widgets, such as windows and timers.
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        // With no text of its own, the widget gets the event and can answer it itself, as an item
        // view does for its items.
        if (w->toolTip().isEmpty()) return false;
        auto* help = static_cast<QHelpEvent*>(event);
        // The empty rectangle ties the tip to no particular area of the widget; the last argument
        // is in milliseconds, so 60000 is one minute.
        QToolTip::showText(help->globalPos(), w->toolTip(), w, QRect(), 60000);
        return true;
    }
};

// The selectors with # match object names, so renaming a widget such as tbMain or vstWorkspace
// silently drops its rules. Selectors without a name reach every widget of that class.
const char kStyleSheet[] = R"(
QToolBar#tbMain { background: #ffffff; border: none; border-bottom: 1px solid #dfe5ee; padding: 2px 6px; spacing: 2px; }
QToolBar#tbMain QToolButton { padding: 3px 6px; border-radius: 4px; color: #26344a; }
QToolBar#tbMain QToolButton:hover { background: #e8f0fc; }
QToolBar#tbMain QToolButton:pressed { background: #d3e3fa; }
QToolBar#tbMain QToolButton:disabled { color: #a9b2bf; }
QToolBar#tbMain QToolBarExtension { padding: 0; }
QToolBar::separator { background: #e3e8ef; width: 1px; margin: 6px 4px; }
QMenuBar { background: #ffffff; border-bottom: 1px solid #eef1f5; }
QMenuBar::item { padding: 4px 10px; background: transparent; }
QMenuBar::item:selected { background: #e8f0fc; border-radius: 3px; }
QTreeView#vstWorkspace { border: none; border-right: 1px solid #dfe5ee; background: #f7f9fc; padding-top: 4px; }
QTreeView#vstWorkspace::item { height: 24px; }
QScrollArea#sbProjectSummary QScrollBar:vertical { width: 8px; background: transparent; margin: 4px 0; }
QScrollArea#sbProjectSummary QScrollBar::handle:vertical { background: #cfd7e3; border-radius: 4px; min-height: 32px; }
QScrollArea#sbProjectSummary QScrollBar::add-line, QScrollArea#sbProjectSummary QScrollBar::sub-line { height: 0; }
QScrollArea#sbProjectSummary QScrollBar::add-page, QScrollArea#sbProjectSummary QScrollBar::sub-page { background: none; }
QTabWidget::pane { border: none; border-top: 1px solid #dfe5ee; }
QTabBar::tab { padding: 7px 22px; margin-right: 2px; color: #4a5668; background: transparent; border: none;
               border-bottom: 2px solid transparent; }
QTabBar::tab:selected { color: #1f5fbf; border-bottom: 2px solid #2f74d0; }
QTabBar::tab:hover:!selected { color: #1f2d44; background: #eef3fa; }
QGroupBox { border: 1px solid #dfe5ee; border-radius: 6px; margin-top: 14px; padding: 12px 10px 10px 10px;
            background: #ffffff; }
QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; color: #1f3b66; font-weight: bold; }
QStatusBar { background: #f3f6fa; border-top: 1px solid #dfe5ee; color: #3d4a5c; }
QStatusBar::item { border: none; }
QProgressBar#pbGauge { border: 1px solid #cfd7e3; border-radius: 6px; background: #ffffff; }
QProgressBar#pbGauge::chunk { background: #2f74d0; border-radius: 5px; }
QPlainTextEdit#memoInfo { font-family: monospace; background: #1f2633; color: #d6deeb; border: none; }
QHeaderView::section { background: #f3f6fa; border: none; border-right: 1px solid #e3e8ef;
                       border-bottom: 1px solid #dfe5ee; padding: 4px 6px; color: #3d4a5c; }
)";

}  // namespace

void applyApplicationStyle(QApplication& app)
{
    // The application takes ownership of the style. It is set first so that the palette below
    // starts from Fusion's own.
    app.setStyle(new OrbistoStyle);
    QPalette p = app.style()->standardPalette();
    p.setColor(QPalette::Window, QColor(0xf3, 0xf6, 0xfa));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xf7, 0xf9, 0xfc));
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x74, 0xd0));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Button, QColor(0xf7, 0xf9, 0xfc));
    p.setColor(QPalette::Text, QColor(0x1f, 0x2d, 0x44));
    p.setColor(QPalette::WindowText, QColor(0x1f, 0x2d, 0x44));
    p.setColor(QPalette::ButtonText, QColor(0x1f, 0x2d, 0x44));
    const QColor disabled(0xa0, 0xa9, 0xb6);
    // Setting a role without a group writes it to all groups, so the disabled colours have to come
    // after the general ones or they would be overwritten.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0xf0, 0xf3, 0xf7));
    app.setPalette(p);

    // The interface is Chinese: prefer a CJK family so that every glyph comes from one font.
    QFont font = app.font();
    const QStringList families = QFontDatabase::families();
    // The order is the preference: the first installed family wins. If none is installed, the
    // family stays as it was and only the size below changes.
    for (const char* family : {"Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei", "Source Han Sans SC"}) {
        if (families.contains(QLatin1String(family))) {
            font.setFamily(QLatin1String(family));
            break;
        }
    }
    font.setPointSizeF(9.5);
    app.setFont(font);
    app.setStyleSheet(QString::fromUtf8(kStyleSheet));
    // Parented to the application, which deletes it. Each call of this function would add another
    // filter.
    app.installEventFilter(new ToolTipDuration(&app));
}
