/*
 * A header row holding a title and subtitle column, then the leading widgets, then a stretch, then
 * the trailing actions. Because of the stretch, leading widgets stay beside the text while actions
 * sit at the far end. An empty subtitle is hidden, both at construction and on each setSubtitle(),
 * so it takes no height under the title.
 */
#include "ui/kit/section_header.h"

#include "ui/kit/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/kit_style.h"

SectionHeader::SectionHeader(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The empty braces pick TextLabel's default colour for the title.
    m_title = new TextLabel(title, TextStyle::HeadlineSmall, {}, this);
    m_subtitle = new TextLabel(subtitle, TextStyle::BodyMedium, TextColor::Role::TextMuted, this);
    m_subtitle->setVisible(!subtitle.isEmpty());
    // Arabic text starts at the leading (left) edge like every row of the
    // screen; without AlignAbsolute Qt would flip it to the right.
    for (QLabel* label : {m_title, m_subtitle})
        label->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts);
    m_leading = new QHBoxLayout;
    m_leading->setSpacing(8);
    row->addLayout(m_leading);
    // The stretch takes all spare width, which pushes the actions layout to the far end.
    row->addStretch(1);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(8);
    row->addLayout(m_actions);
}

void SectionHeader::setTitle(const QString& title)
{
    m_title->setText(title);
}

void SectionHeader::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    // Hidden when empty, so the spacing of the text column does not leave a gap under the title.
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QLabel* SectionHeader::titleLabel() const
{
    return m_title;
}

QLabel* SectionHeader::subtitleLabel() const
{
    return m_subtitle;
}

void SectionHeader::addLeading(QWidget* widget)
{
    m_leading->addWidget(widget, 0, Qt::AlignVCenter);
}

void SectionHeader::addAction(QWidget* widget)
{
    m_actions->addWidget(widget, 0, Qt::AlignVCenter);
}
