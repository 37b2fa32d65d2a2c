/*
 * Lays a themed band across the top of its window while the demo shop is open: an info icon, the
 * notice text, and a leave button whose click is re-emitted as leaveRequested. The band watches
 * its window's resize events to stay full width. It asks PageStack to keep its height clear at the
 * top when it is built, and sets that height back to zero when it is destroyed.
 */
#include "ui/shell/demo_band.h"

#include "core/theme/theme.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/text_label.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

DemoBand::DemoBand(QWidget* window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("demoBand"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(10);
    m_icon = new IconView(QStringLiteral("info"), 22, QColor(), this);
    row->addWidget(m_icon);
    m_text = new TextLabel(QStringLiteral("متجر تجريبي: كل ما فيه من نسج الخيال، وبيانات محلك لا تُمس"),
                           TextStyle::TitleSmall, TextColor::Role::TextPrimary, this);
    m_text->setObjectName(QStringLiteral("demoBandText"));
    // AlignAbsolute makes AlignLeft mean the physical left edge, even when the layout direction is
    // right-to-left.
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    row->addWidget(m_text, 1);
    m_leave = new KitButton(QStringLiteral("الخروج من المتجر التجريبي"), QStringLiteral("logout"),
                            KitButton::Variant::Outlined, this);
    m_leave->setObjectName(QStringLiteral("leaveDemoButton"));
    row->addWidget(m_leave);
    connect(m_leave, &QAbstractButton::clicked, this, &DemoBand::leaveRequested);
    setAccessibleName(m_text->text());
    applyTheme();
    Kit::onThemeChanged(this, [this] { applyTheme(); });
    window->installEventFilter(this);
    place();
    // This puts the band above sibling widgets that already exist; widgets created later would
    // cover it unless it is raised again.
    raise();
    // The height passed is the one set by place() just above. Later changes to the band's height
    // are not passed on.
    PageStack::keepTopClear(window, height());
}

DemoBand::~DemoBand()
{
    if (QWidget* window = parentWidget())
        PageStack::keepTopClear(window, 0);
}

void DemoBand::place()
{
    // The height comes from sizeHint, so the band takes the height its row of contents asks for.
    setGeometry(0, 0, parentWidget()->width(), sizeHint().height());
}

bool DemoBand::eventFilter(QObject* watched, QEvent* event)
{
    // Only the window's resizes are handled. The event is still passed on to the base filter, so
    // the window handles it as usual.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void DemoBand::applyTheme()
{
    m_icon->setColor(Kit::theme().lowStock());
    update();
}

void DemoBand::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Kit::theme().lowStockBackground());
    // A one-pixel rule in the lowStock colour along the bottom edge.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Kit::theme().lowStock());
}
