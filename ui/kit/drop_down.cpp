#include "ui/kit/drop_down.h"

#include "ui/kit/text_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/icons.h"
#include "ui/kit/kit_style.h"

DropDown::DropDown(const QString& label, const QString& iconName, QWidget* parent)
    : QWidget(parent)
    , m_iconName(iconName)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_label = new TextLabel(label, TextStyle::LabelLarge, TextColor::Role::TextMuted, this);
    m_label->setVisible(!label.isEmpty());
    column->addWidget(m_label);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_icon = new QLabel(this);
    m_icon->setVisible(!iconName.isEmpty());
    m_combo = new QComboBox(this);
    m_combo->setAccessibleName(label);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(8);
    m_combo->setMinimumHeight(56);
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->setSpacing(8);
    row->addWidget(m_icon);
    row->addWidget(m_combo, 1);
    column->addLayout(row);
    m_label->setBuddy(m_combo);
    setFocusProxy(m_combo);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    connect(m_combo, &QComboBox::currentIndexChanged, this, &DropDown::currentIndexChanged);
    applyTheme();
    Kit::onThemeChanged(this, [this] { applyTheme(); });
}

void DropDown::setLabel(const QString& label)
{
    m_label->setText(label);
    m_label->setVisible(!label.isEmpty());
    m_combo->setAccessibleName(label);
}

QString DropDown::label() const
{
    return m_label->text();
}

void DropDown::setIconName(const QString& name)
{
    m_iconName = name;
    applyTheme();
}

void DropDown::addItem(const QString& text, const QVariant& data)
{
    m_combo->addItem(text, data);
}

void DropDown::clear()
{
    m_combo->clear();
}

int DropDown::count() const
{
    return m_combo->count();
}

QString DropDown::itemText(int index) const
{
    return m_combo->itemText(index);
}

QVariant DropDown::itemData(int index) const
{
    return m_combo->itemData(index);
}

int DropDown::currentIndex() const
{
    return m_combo->currentIndex();
}

void DropDown::setCurrentIndex(int index)
{
    m_combo->setCurrentIndex(index);
}

QVariant DropDown::currentData() const
{
    return m_combo->currentData();
}

QString DropDown::currentText() const
{
    return m_combo->currentText();
}

bool DropDown::setCurrentData(const QVariant& data)
{
    for (int i = 0; i < m_combo->count(); ++i) {
        if (m_combo->itemData(i) == data) {
            m_combo->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

QComboBox* DropDown::comboBox() const
{
    return m_combo;
}

void DropDown::applyTheme()
{
    const auto& theme = Kit::theme();
    const auto& pal = theme.palette();
    m_combo->setFont(Kit::font(TextStyle::BodyLarge));
    m_combo->setStyleSheet(
        QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
                       " padding: 10px 16px; font-family: Cairo; font-size: 16px; font-weight: 400; }"
                       "QComboBox:focus { border: 1.5px solid %4; }"
                       "QComboBox::drop-down { border: none; width: 32px; }"
                       "QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %3;"
                       " selection-background-color: %5; selection-color: %2; outline: none; }")
            .arg(pal.surface.name(), pal.textPrimary.name(), pal.border.name(), theme.scheme().primary.name(),
                 Kit::withAlpha(theme.scheme().primary, 0.15).name(QColor::HexArgb)));
    m_icon->setVisible(!m_iconName.isEmpty());
    if (!m_iconName.isEmpty()) {
        m_icon->setPixmap(Icons::pixmap(m_iconName, IconStyle::Round, 22, pal.textMuted, devicePixelRatioF()));
    }
}
