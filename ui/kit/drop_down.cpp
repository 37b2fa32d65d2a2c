/*
 * Wraps a QComboBox subclass in a margin-free column so the drop-down has the text field's height,
 * padding and floating label. DropDown passes its item and selection calls straight to that box
 * and re-emits its currentIndexChanged. The label and icon name are stored on the box, which
 * paints them over the combo's own drawing. Each change to the label, icon or theme goes through
 * applyTheme, which rebuilds the style sheet so the text padding leaves room for them.
 */
#include "ui/kit/drop_down.h"

#include <QComboBox>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/theme/icons.h"
#include "ui/kit/field_box.h"
#include "ui/kit/kit_style.h"

namespace
{
// Where the chosen item's text starts under the label: centred, with the
// border, where the text field's typed text is.
constexpr int kTextTopWithLabel = 20;
} // namespace

// The box of a drop-down: the label above the chosen item and the icon
// before it, painted inside the border as the text field paints its own.
// The wheel changes the choice only while the box has the keyboard: over a
// box the pointer merely passes on its way down a page, the page scrolls.
class DropDownBox : public QComboBox
{
public:
    explicit DropDownBox(QWidget* parent)
        : QComboBox(parent)
    {
        // Without wheel focus, a wheel turn over an unfocused box cannot give it the keyboard, so
        // the focus check in wheelEvent holds.
        setFocusPolicy(Qt::StrongFocus);
    }

    QString label;
    QString iconName;

    // With the FieldBox measures this is 16 without an icon and 16 + 20 + 10 = 46 with one.
    int textLeft() const { return FieldBox::textLeft(!iconName.isEmpty()); }

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        if (!hasFocus()) {
            // An ignored wheel event goes on to the parent, so a scroll area holding the form
            // scrolls instead.
            event->ignore();
            return;
        }
        QComboBox::wheelEvent(event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        // The combo draws its frame, text and arrow first. The icon and label go on top, in the
        // space the style sheet's padding leaves free.
        QComboBox::paintEvent(event);
        const QColor muted = Kit::theme().palette().textMuted;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!iconName.isEmpty()) {
            // At the fixed height of 56, the 20-pixel icon is centred at y = 18, just inside the
            // left padding.
            const qreal side = FieldBox::kIconSize;
            Icons::paint(p, QRectF(FieldBox::kPadX, (height() - side) / 2.0, side, side), iconName, IconStyle::Round,
                         muted);
        }
        if (!label.isEmpty())
            FieldBox::paintFloatingLabel(p, width(), textLeft(), label, muted);
    }
};

DropDown::DropDown(const QString& label, const QString& iconName, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_combo = new DropDownBox(this);
    m_combo->label = label;
    m_combo->iconName = iconName;
    // The label is painted rather than being a widget, so it is also given to assistive tools as
    // the box's name.
    m_combo->setAccessibleName(label);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Keeps room for at least eight characters plus an icon, so an empty or short list still has a
    // usable width.
    m_combo->setMinimumContentsLength(8);
    m_combo->setFixedHeight(FieldBox::kSingleLineHeight);
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_combo);
    // Focus given to the DropDown, by Tab or setFocus, lands on the box that handles keys and the
    // wheel.
    setFocusProxy(m_combo);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    connect(m_combo, &QComboBox::currentIndexChanged, this, &DropDown::currentIndexChanged);
    applyTheme();
    Kit::onThemeChanged(this, [this] { applyTheme(); });
}

void DropDown::setLabel(const QString& label)
{
    m_combo->label = label;
    m_combo->setAccessibleName(label);
    // Whether a label is present changes the top padding, so the style sheet must be rebuilt.
    applyTheme();
}

QString DropDown::label() const
{
    return m_combo->label;
}

void DropDown::setIconName(const QString& name)
{
    m_combo->iconName = name;
    // Whether an icon is present changes the left text padding (textLeft).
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
    // The search is linear and the first match wins among duplicates. When nothing matches, the
    // current selection stays as it was.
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
    // The text is pushed below the floating label, which sits at top 6 with size 12. With no
    // label, the text stays centred.
    const int top = m_combo->label.isEmpty() ? 0 : kTextTopWithLabel;
    // QString::arg fills the lowest remaining placeholders. The five-argument call fills %1 to %5,
    // then %6 takes the top, %7 the left padding and %8 the radius. With a label and an icon, the
    // padding becomes 20px 16px 0px 46px.
    m_combo->setStyleSheet(
        QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: %8px;"
                       " padding: %6px 16px 0px %7px; font-family: Cairo; font-size: 16px; font-weight: 400; }"
                       "QComboBox:focus { border: 1.5px solid %4; }"
                       "QComboBox::drop-down { border: none; width: 32px; }"
                       "QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %3;"
                       " selection-background-color: %5; selection-color: %2; outline: none; }")
            .arg(pal.surface.name(), pal.textPrimary.name(), pal.border.name(), theme.scheme().primary.name(),
                 Kit::withAlpha(theme.scheme().primary, 0.15).name(QColor::HexArgb))
            .arg(top)
            .arg(m_combo->textLeft())
            .arg(FieldBox::kRadius));
    // Repaints so that the painted icon and label match the new state.
    m_combo->update();
}
