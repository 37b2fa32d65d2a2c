#pragma once
// The column of a settings form: headings with their cards, rows of a setting
// with its title and note, and fields that join the form. The settings page
// and the first start's set-up are built of it.
#include "ui/kit/card.h"
#include "ui/kit/form.h"
#include "ui/kit/text_field.h"
#include "ui/kit/text_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// Puts the page's cards in the form's column, each under its heading, and
// the rows and fields the cards hold.
class SettingsColumn
{
public:
    // Arabic texts start at the leading (left) edge of their row like the rest of the layout.
    static constexpr Qt::Alignment kLeadingEdge = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;

    explicit SettingsColumn(KitForm* form)
        : m_form(form)
        , m_host(form->columnWidget())
        , m_column(form->column())
    { }

    QWidget* host() const { return m_host; }
    KitForm* form() const { return m_form; }
    QVBoxLayout* layout() const { return m_column; }

    // A heading and the card under it.
    Card* section(const QString& title)
    {
        auto* label = new TextLabel(title, TextStyle::TitleMedium, TextColor::Role::TextPrimary, m_host);
        label->setAlignment(kLeadingEdge);
        m_column->addSpacing(++m_headings > 1 ? 12 : 0);
        m_column->addWidget(label);
        auto* card = new Card(m_host);
        card->contentLayout()->setSpacing(14);
        m_column->addWidget(card);
        return card;
    }

    // A row with a leading widget, a title with an optional note, and
    // (added by the caller) trailing widgets.
    static QHBoxLayout* settingRow(Card* owner, QWidget* leading, const QString& title, const QString& note)
    {
        auto* row = new QHBoxLayout;
        row->setSpacing(14);
        if (leading)
            row->addWidget(leading);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* titleLabel = new TextLabel(title, TextStyle::TitleSmall, TextColor::Role::TextPrimary, owner);
        titleLabel->setAlignment(kLeadingEdge);
        texts->addWidget(titleLabel);
        if (!note.isEmpty()) {
            auto* noteLabel = new TextLabel(note, TextStyle::BodySmall, TextColor::Role::TextMuted, owner);
            noteLabel->setAlignment(kLeadingEdge);
            texts->addWidget(noteLabel);
        }
        row->addLayout(texts, 1);
        owner->contentLayout()->addLayout(row);
        return row;
    }

    TextField* field(Card* owner, const QString& label, const QString& icon, const char* name)
    {
        auto* f = new TextField(label, icon, owner);
        f->setObjectName(QString::fromLatin1(name));
        owner->contentLayout()->addWidget(f);
        m_form->addField(f);
        return f;
    }

private:
    KitForm* m_form;
    QWidget* m_host;
    QVBoxLayout* m_column;
    int m_headings = 0;
};
