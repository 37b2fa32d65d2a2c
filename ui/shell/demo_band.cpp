#include "ui/shell/demo_band.h"

#include "core/theme/theme.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/text_label.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

DemoBand::DemoBand(QWidget* parent)
    : QWidget(parent)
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
    painter.fillRect(QRect(0, height() - 1, width(), 1), Kit::theme().lowStock());
}
