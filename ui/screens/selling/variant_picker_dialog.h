#pragma once
// Which size/colour of a product to take: one row per variant with what is in
// stock. For the cart, rows without stock are shown but cannot be chosen; for
// a delivery every row can be chosen, whatever its stock, and the title names
// the product after "اختر المقاس - ". The first row that can be chosen has the
// focus, Up/Down move it, Enter takes it and Escape cancels.
#include "core/records/product.h"
#include "core/records/product_variant.h"
#include "ui/kit/dialogs.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class Card;
class RowFocus;

class VariantPickerDialog : public KitDialog
{
    Q_OBJECT
public:
    enum class Mode
    {
        Sale, // pieces leave the shop: only variants in stock
        Delivery, // pieces come in: any variant
    };

    VariantPickerDialog(const Product& product, const QList<ProductVariant>& variants, QWidget* parent = nullptr,
                        Mode mode = Mode::Sale);

    Mode mode() const { return m_mode; }

    // The rows in the order of the variants.
    const QList<Card*>& rows() const { return m_rows; }
    // The variant taken, once the dialog is accepted.
    std::optional<ProductVariant> chosen() const { return m_chosen; }

    // Opens the picker over `parent` and gives back the variant taken, or
    // none when it was cancelled or dismissed.
    static QCoro::Task<std::optional<ProductVariant>> pick(QWidget* parent, Product product,
                                                           QList<ProductVariant> variants, Mode mode = Mode::Sale);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<ProductVariant> m_variants;
    Mode m_mode = Mode::Sale;
    QList<Card*> m_rows;
    RowFocus* m_focus = nullptr;
    std::optional<ProductVariant> m_chosen;
};
