/*
 * Shows a band across its window, starting at m_top, while DatabaseService reports that it is
 * offline, and hides the band otherwise. follow changes state only on a real change. When the band
 * appears, follow positions it at the current width and raises it. On each change it emits
 * offlineChanged. Resizes of the window reach the band through the event filter, and setTop moves
 * it below another band.
 */
#include "ui/shell/offline_band.h"

#include "core/db/database_service.h"
#include "core/theme/theme.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/text_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

OfflineBand::OfflineBand(QWidget* window, DatabaseService& db)
    : QWidget(window)
{
    setObjectName(QStringLiteral("offlineBand"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(10);
    m_icon = new IconView(QStringLiteral("error_outline"), 22, QColor(), this);
    row->addWidget(m_icon);
    m_text = new TextLabel(text(), TextStyle::TitleSmall, TextColor::Role::TextPrimary, this);
    m_text->setObjectName(QStringLiteral("offlineBandText"));
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    // Elided, so the long message is cut short on a narrow window instead of widening the band.
    m_text->setElided(true);
    row->addWidget(m_text, 1);
    setAccessibleName(text());
    applyTheme();
    Kit::onThemeChanged(this, [this] { applyTheme(); });
    window->installEventFilter(this);
    // Hidden before the first follow: m_offline starts false, so follow(true) returns early and
    // the band stays hidden, while follow(false) shows it.
    hide();
    connect(&db, &DatabaseService::onlineChanged, this, &OfflineBand::follow);
    follow(db.isOnline());
}

QString OfflineBand::text()
{
    return QStringLiteral("لا اتصال بخادم قاعدة البيانات — السلة محفوظة، ويعود البيع عند عودة الاتصال");
}

void OfflineBand::follow(bool online)
{
    // No change, no work. For example, if m_offline is false and online is true, the call returns
    // without emitting, so repeated signals with the same value emit nothing.
    if (m_offline == !online)
        return;
    m_offline = !online;
    if (m_offline) {
        // Placed before showing, so the band appears at the window's current width and at m_top.
        // raise then puts it above its siblings.
        place();
        show();
        raise();
    } else {
        hide();
    }
    Q_EMIT offlineChanged(m_offline);
}

void OfflineBand::setTop(int top)
{
    m_top = top;
    // The band is placed even while hidden, so its geometry is already correct the next time it
    // shows.
    place();
}

void OfflineBand::place()
{
    setGeometry(0, m_top, parentWidget()->width(), sizeHint().height());
}

bool OfflineBand::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void OfflineBand::applyTheme()
{
    m_icon->setColor(Kit::theme().danger());
    update();
}

void OfflineBand::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Kit::theme().soldOutBackground());
    painter.fillRect(QRect(0, height() - 1, width(), 1), Kit::theme().danger());
}
