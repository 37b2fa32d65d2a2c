/*
 * Builds a figure card: an icon tile beside a word-wrapped label, a mouse-selectable value below,
 * and a note that stays hidden until it has text. The icon takes the card's colour when that
 * colour is valid, otherwise the theme's scheme primary, and applyTheme applies this again on
 * every theme change.
 */
#include "ui/kit/stat_card.h"

#include "ui/kit/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/icon_view.h"
#include "ui/kit/kit_style.h"

StatCard::StatCard(const QString& iconName, const QString& label, const QString& value, const QColor& color,
                   QWidget* parent)
    : Card(parent)
    , m_color(color)
{
    setPadding(18);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    m_icon = new IconView(iconName, 22, color, this);
    m_icon->setTile(44, 0.12, 12);
    m_label = new TextLabel(label, TextStyle::LabelLarge, TextColor::Role::TextSecondary, this);
    m_label->setWordWrap(true);
    top->addWidget(m_icon);
    // Stretch factor 1 gives the label all the width the icon leaves.
    top->addWidget(m_label, 1);
    contentLayout()->addLayout(top);
    m_value = new TextLabel(value, TextStyle::HeadlineSmall, TextColor::Role::TextPrimary, this);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    contentLayout()->addWidget(m_value);
    m_note = new TextLabel(TextStyle::BodySmall, TextColor::Role::TextMuted, this);
    m_note->setWordWrap(true);
    m_note->hide();
    contentLayout()->addWidget(m_note);
    contentLayout()->addStretch(1);
    applyTheme();
    Kit::onThemeChanged(this, [this] { applyTheme(); });
}

void StatCard::setValue(const QString& value)
{
    m_value->setText(value);
}

QString StatCard::value() const
{
    return m_value->text();
}

void StatCard::setLabel(const QString& label)
{
    m_label->setText(label);
}

void StatCard::setNote(const QString& note)
{
    m_note->setText(note);
    // An empty note hides the label, so it takes no space under the value.
    m_note->setVisible(!note.isEmpty());
}

void StatCard::setColor(const QColor& color)
{
    m_color = color;
    // An invalid colour goes to the icon as it is; the primary fallback only applies at the next
    // theme change.
    m_icon->setColor(color);
}

void StatCard::applyTheme()
{
    const auto& theme = Kit::theme();
    m_icon->setColor(m_color.isValid() ? m_color : theme.scheme().primary);
}
