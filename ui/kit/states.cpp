/*
 * Provides the views a list shows instead of its rows: a centred spinner while loading, and an
 * empty state whose icon and texts can give way to a first step with an action button. EmptyState
 * keeps its own texts and the step apart. Whenever either one or the shown flag changes, showTexts
 * rebuilds what is visible. showLoadView picks, from three flags, which of four widgets a stacked
 * widget shows.
 */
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
    // The stretches above and below centre the spinner vertically.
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
    , m_ownIcon(iconName)
    , m_ownTitle(title)
    , m_ownSubtitle(subtitle)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    // The invalid colour is replaced by applyTheme at the end of the constructor.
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
    m_ownIcon = name;
    showTexts();
}

void EmptyState::setTitle(const QString& title)
{
    m_ownTitle = title;
    showTexts();
}

QString EmptyState::title() const
{
    return m_title->text();
}

void EmptyState::setSubtitle(const QString& subtitle)
{
    m_ownSubtitle = subtitle;
    showTexts();
}

QString EmptyState::subtitle() const
{
    return m_subtitle->text();
}

void EmptyState::setFirstStep(FirstStep step)
{
    m_step = std::move(step);
    // The button is created once, on the first call; later calls only change its text, icon and
    // accessible name.
    if (!m_action) {
        auto* layout = static_cast<QVBoxLayout*>(this->layout());
        m_action = new KitButton(QString(), QString(), KitButton::Variant::Filled, this);
        m_action->setObjectName(QStringLiteral("firstStepButton"));
        // count() - 1 places the button before the bottom stretch, under the subtitle.
        layout->insertWidget(layout->count() - 1, m_action, 0, Qt::AlignCenter);
        connect(m_action, &QAbstractButton::clicked, this, [this] {
            // The lambda reads m_step at click time, so a later setFirstStep changes what the same
            // button runs.
            if (m_step.run)
                m_step.run();
        });
    }
    m_action->setText(m_step.action);
    m_action->setIconName(m_step.actionIcon);
    m_action->setAccessibleName(m_step.action);
    showTexts();
}

void EmptyState::showFirstStep(bool shown)
{
    if (shown == m_stepShown)
        return;
    m_stepShown = shown;
    showTexts();
}

bool EmptyState::isFirstStepShown() const
{
    // A showFirstStep(true) made before any setFirstStep is stored, but it shows nothing until a
    // button exists.
    return m_stepShown && m_action;
}

KitButton* EmptyState::action() const
{
    return m_action;
}

void EmptyState::showTexts()
{
    const bool step = isFirstStepShown();
    // An empty step icon falls back to the state's own icon. An empty step title or subtitle is
    // shown as empty.
    m_icon->setIconName(step && !m_step.icon.isEmpty() ? m_step.icon : m_ownIcon);
    m_title->setText(step ? m_step.title : m_ownTitle);
    const QString subtitle = step ? m_step.subtitle : m_ownSubtitle;
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    if (m_action)
        m_action->setVisible(step);
}

void EmptyState::applyTheme()
{
    const auto& pal = Kit::theme().palette();
    m_icon->setColor(Kit::withAlpha(pal.textMuted, 0.7));
}

LoadView showLoadView(QStackedWidget* stack, const LoadViews& views, bool failed, bool loading, bool empty)
{
    // Order settles ties: failed beats loading, and loading beats empty. For example,
    // failed=false, loading=true, empty=true gives Loading.
    const LoadView view = failed ? LoadView::Problem
        : loading                ? LoadView::Loading
        : empty                  ? LoadView::Empty
                                 : LoadView::List;
    // The array order must match the LoadView enumerators, because the enum value indexes it.
    QWidget* const shown[] = {views.problem, views.loading, views.empty, views.list};
    stack->setCurrentWidget(shown[static_cast<int>(view)]);
    return view;
}
