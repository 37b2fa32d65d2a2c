#include "ui/kit/states.h"

#include "ui/kit/text_label.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/kit/buttons.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/spinner.h"

LoadingState::LoadingState(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_spinner = new Spinner(40, this);
    layout->addStretch(1);
    layout->addWidget(m_spinner, 0, Qt::AlignCenter);
    layout->addStretch(1);
}

Spinner* LoadingState::spinner() const
{
    return m_spinner;
}

EmptyState::EmptyState(const QString& iconName, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    m_icon = new IconView(iconName, 72, QColor(), this);
    m_title = new TextLabel(title, TextStyle::TitleMedium, TextColor::Role::TextMuted, this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_subtitle = new TextLabel(subtitle, TextStyle::BodyMedium, TextColor::Role::TextMuted, this);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    m_subtitle->setVisible(!subtitle.isEmpty());
    layout->addStretch(1);
    layout->addWidget(m_icon, 0, Qt::AlignCenter);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    layout->addStretch(1);
    applyTheme();
    Kit::onThemeChanged(this, [this] { applyTheme(); });
}

void EmptyState::setIconName(const QString& name)
{
    m_icon->setIconName(name);
}

void EmptyState::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString EmptyState::title() const
{
    return m_title->text();
}

void EmptyState::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

KitButton* EmptyState::setAction(const QString& text, const QString& iconName)
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (m_action) {
        layout->removeWidget(m_action);
        delete m_action;
    }
    m_action = new KitButton(text, iconName, KitButton::Variant::Filled, this);
    layout->insertWidget(layout->count() - 1, m_action, 0, Qt::AlignCenter);
    return m_action;
}

KitButton* EmptyState::action() const
{
    return m_action;
}

void EmptyState::applyTheme()
{
    const auto& pal = Kit::theme().palette();
    m_icon->setColor(Kit::withAlpha(pal.textMuted, 0.7));
}

LoadView showLoadView(QStackedWidget* stack, const LoadViews& views, bool failed, bool loading, bool empty)
{
    const LoadView view = failed ? LoadView::Problem
        : loading                ? LoadView::Loading
        : empty                  ? LoadView::Empty
                                 : LoadView::List;
    QWidget* const shown[] = {views.problem, views.loading, views.empty, views.list};
    stack->setCurrentWidget(shown[static_cast<int>(view)]);
    return view;
}
