/*
 * Builds the size/colour picker: each variant gets one Card row from buildRow, in list order, and
 * a click on a row stores that variant in m_chosen and accepts the dialog. Whether a row can be
 * chosen is decided once, in buildRow; the constructor reads it back only through isEnabled.
 * RowFocus drives keyboard movement through three callbacks over m_rows, and showEvent asks it for
 * row 0 once the event loop turns. pick runs the dialog as a coroutine, reads chosen() only on
 * Accepted, then hides and disposes of it.
 */
#include "ui/screens/selling/variant_picker_dialog.h"

#include "ui/kit/card.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/row_focus.h"
#include "ui/kit/text_label.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

constexpr int kWidth = 320;

QString inStockText(qint64 quantity)
{
    return QStringLiteral("المتوفر: ") + QString::number(quantity) + QStringLiteral(" قطعة");
}

QString deliveryStockText(qint64 quantity)
{
    return QStringLiteral("المتوفر: ") + QString::number(quantity);
}

// One variant: its label, what is in stock, and an add mark or "نفد".
Card* buildRow(const ProductVariant& variant, VariantPickerDialog::Mode mode, QWidget* parent)
{
    const bool delivery = mode == VariantPickerDialog::Mode::Delivery;
    // Delivery rows are always available; sale rows only with quantity above zero, so a quantity
    // of 0 or -2 gives a row that cannot be taken.
    const bool available = delivery || variant.quantity > 0;
    // Both texts print the raw quantity; the sale one adds the unit word, the delivery one does
    // not.
    const QString stockText = delivery ? deliveryStockText(variant.quantity) : inStockText(variant.quantity);
    auto* row = new Card(parent);
    row->setObjectName(QStringLiteral("variantRow"));
    row->setPadding(12);
    row->setRadius(12);
    row->setClickable(available);
    // An unavailable row is neither clickable, enabled nor reachable by keyboard focus, so neither
    // a click nor Enter can pick it.
    row->setEnabled(available);
    row->setFocusPolicy(available ? Qt::StrongFocus : Qt::NoFocus);
    row->setAccessibleName(variant.label());
    // Screen readers get the same stock text that the row shows under the label.
    row->setAccessibleDescription(stockText);

    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    row->contentLayout()->addLayout(line);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new TextLabel(variant.label(), TextStyle::TitleSmall, TextColor::Role::TextPrimary, row);
    title->setObjectName(QStringLiteral("variantLabel"));
    texts->addWidget(title);
    auto* stock = new TextLabel(stockText, TextStyle::BodySmall, TextColor::Role::TextSecondary, row);
    stock->setObjectName(QStringLiteral("variantStock"));
    texts->addWidget(stock);
    line->addLayout(texts, 1);
    // Each row gets exactly one trailing mark: the add icon when it can be taken, the sold-out
    // word otherwise.
    if (available) {
        auto* add = new IconView(QStringLiteral("add_circle"), 22, Kit::theme().highlight(), row);
        add->setObjectName(QStringLiteral("variantAdd"));
        line->addWidget(add, 0, Qt::AlignVCenter);
    } else {
        auto* none = new TextLabel(QStringLiteral("نفد"), TextStyle::LabelLarge, TextColor::Role::SoldOut, row);
        none->setObjectName(QStringLiteral("variantSoldOut"));
        line->addWidget(none, 0, Qt::AlignVCenter);
    }
    return row;
}

} // namespace

VariantPickerDialog::VariantPickerDialog(const Product& product, const QList<ProductVariant>& variants, QWidget* parent,
                                         Mode mode)
    : KitDialog(mode == Mode::Delivery ? QStringLiteral("اختر المقاس - ") + product.name : product.name, parent)
    , m_variants(variants)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("variantPicker"));
    setContentWidth(kWidth);
    contentLayout()->setSpacing(8);
    // Taken from isEnabled so the availability rule lives in buildRow alone.
    bool anyAvailable = false;
    for (int i = 0; i < m_variants.size(); ++i) {
        Card* row = buildRow(m_variants.at(i), m_mode, this);
        anyAvailable = anyAvailable || row->isEnabled();
        // The slot captures the index, not the variant, and reads m_variants when clicked;
        // m_variants is the dialog's own list, so the index stays valid for the dialog's life.
        connect(row, &Card::clicked, this, [this, i] {
            m_chosen = m_variants.at(i);
            accept();
        });
        contentLayout()->addWidget(row);
        m_rows.append(row);
    }
    // Shown when no row is enabled: in sale mode when every variant is out of stock or the list is
    // empty, in delivery mode only when the list is empty.
    if (!anyAvailable) {
        auto* none = new TextLabel(QStringLiteral("لا يوجد مخزون متاح لأي مقاس"), TextStyle::BodyMedium,
                                   TextColor::Role::SoldOut, this);
        none->setObjectName(QStringLiteral("noVariantInStock"));
        none->setWordWrap(true);
        contentLayout()->addWidget(none);
    }
    addButton(QStringLiteral("إلغاء"), KitButton::Variant::Text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("variantCancel"));

    // Up and Down move among the rows that can be chosen; Enter takes one.
    RowFocus::Rows rows;
    rows.count = [this] { return static_cast<int>(m_rows.size()); };
    rows.show = [this](int index) -> QWidget* { return m_rows.at(index); };
    // Linear search; a widget that is not one of the rows gives -1.
    rows.indexOf = [this](const QWidget* widget) {
        for (int i = 0; i < m_rows.size(); ++i) {
            if (m_rows.at(i) == widget)
                return i;
        }
        return -1;
    };
    m_focus = new RowFocus(rows, this);
    // Every row is handed to RowFocus, including disabled ones; they still count in the indices
    // the callbacks report.
    for (Card* row : std::as_const(m_rows))
        m_focus->watch(row);
}

void VariantPickerDialog::showEvent(QShowEvent* event)
{
    KitDialog::showEvent(event);
    // A scanned product with sizes: Enter takes the first size in stock.
    QPointer<VariantPickerDialog> self(this);
    // The single-shot runs after the show event has been handled; the QPointer makes the lambda do
    // nothing if the dialog is gone by then.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_focus->focusRow(0);
    });
}

QCoro::Task<std::optional<ProductVariant>> VariantPickerDialog::pick(QWidget* parent, Product product,
                                                                     QList<ProductVariant> variants, Mode mode)
{
    // The QPointer turns null if the dialog is destroyed while the coroutine waits; then no
    // variant is returned even if the result was Accepted.
    QPointer<VariantPickerDialog> dialog = new VariantPickerDialog(product, variants, parent, mode);
    auto running = Dialogs::run(dialog);
    const int result = co_await running;
    std::optional<ProductVariant> chosen;
    // Cleanup runs only while the dialog still exists; deleteLater defers the deletion to the
    // event loop instead of deleting at once.
    if (dialog) {
        if (result == QDialog::Accepted)
            chosen = dialog->chosen();
        dialog->hide();
        dialog->deleteLater();
    }
    co_return chosen;
}
