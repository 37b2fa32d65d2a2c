#pragma once
// A product being entered or changed in the product form: its texts as typed,
// its picture, and, for a garment, its size/colour rows. The draft checks what
// was typed, says what a save would take away, and builds the records to
// store.
//
// Each row remembers the id of the variant it was read from, so a save keeps
// that variant (and every past sale, return and delivery line that points at
// it); rows added in the form have no id and become new variants; variants
// whose rows were removed are deleted.
//
// A changed product's stock is saved as the change the user typed (typed −
// read), never as the figure typed: a sale made while the form is open stays
// sold.
#include "core/records/product.h"
#include "core/records/product_variant.h"
#include "core/records/variant_change.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One size/colour row of the form.
struct VariantRow
{
    std::optional<qint64> id; // the variant it was read from; none for a new row
    QString size; // as typed
    QString color; // as typed
    QString quantity = QStringLiteral("0"); // as typed
    qint64 storedQuantity = 0; // pieces the variant held when read; 0 for a new row
};

// Where a problem of the draft is shown.
enum class DraftField
{
    Name,
    Price,
    Cost,
    Quantity, // the product's own quantity (variants off)
    Variants, // the variants panel as a whole
    VariantRow, // one row; see DraftProblem::row
};

struct DraftProblem
{
    DraftField field;
    int row = -1; // the row's index for DraftField::VariantRow, else -1
    QString message;
    bool operator==(const DraftProblem&) const = default;
};

// The texts of the form's plain fields.
struct ProductTexts
{
    QString name;
    QString price;
    QString cost;
    QString quantity = QStringLiteral("0");
    QString category;
    QString barcode;
    QString description;
    bool operator==(const ProductTexts&) const = default;
};

class ProductDraft
{
public:
    // The preset sizes offered by every row's size field, in order.
    static const QStringList& presetSizes();

    // A new product: empty texts, quantity "0", no picture, variants off.
    ProductDraft();
    // Changing `product` (which has an id): the texts start from its record,
    // the price and cost in shortest decimal form with a fraction part
    // ("150.0", "12.5", "0.0"), the quantity as a whole number. The draft is
    // not loaded until setStoredVariants().
    explicit ProductDraft(Product product);

    bool isEditing() const { return m_original.has_value(); }
    // The product being changed, as it was read.
    const std::optional<Product>& original() const { return m_original; }
    // A new product is loaded at once; a changed one once its variants were
    // read. Only a loaded draft can be saved.
    bool isLoaded() const { return m_loaded; }
    // The product's variants as read, in order: one row each, and variants
    // on when there is at least one.
    void setStoredVariants(const QList<ProductVariant>& variants);

    ProductTexts texts;
    std::optional<QString> imagePath;

    bool variantsOn() const { return m_variantsOn; }
    // On with no row yet adds one empty row; off keeps the rows, hidden.
    void setVariantsOn(bool on);
    const QList<VariantRow>& rows() const { return m_rows; }
    void setRowSize(int row, const QString& text);
    void setRowColor(int row, const QString& text);
    void setRowQuantity(int row, const QString& text);
    // Appends an empty row (size and colour empty, quantity "0").
    void addRow();
    void removeRow(int row);
    // Adds a row of quantity 0 for every size × colour pair (sizes outer,
    // each trimmed; blank entries and repeats skipped) that no row has yet,
    // after the existing rows; gives the number of rows added. Variants are
    // switched on. With no colours, one row per size; with no sizes, one
    // row per colour.
    int addCombinations(const QStringList& sizes, const QStringList& colors);

    // The rows as a size × colour table, when they form one: every row has a
    // size and a colour, no pair repeats, and there are at least two rows.
    // Sizes and colours (trimmed) in the order they first occur.
    bool isGrid() const;
    QStringList gridSizes() const;
    QStringList gridColors() const;
    // The row holding (size, colour), or -1.
    int rowAt(const QString& size, const QString& color) const;

    // The stored variants a save would delete: rows read from the file and
    // removed since, or all of them when variants are switched off.
    int variantsRemoved() const;
    // The pieces those variants hold (as read; only positive quantities count).
    qint64 piecesRemoved() const;
    // The pieces the row holds as read, when it was read from the file and
    // holds some; 0 otherwise. The form asks before removing such a row.
    qint64 piecesInRow(int row) const;

    // Every problem of what was typed, in the order of the form; empty when
    // the draft can be saved (texts are trimmed where the form trims them).
    //   name blank                      -> Name "أدخل اسم المنتج"
    //   price not a number, < 0         -> Price "سعر غير صالح"
    //   cost not a number, < 0 (blank=0)-> Cost "سعر غير صالح"
    //   quantity (variants off) not a whole number (blank=0; negative is
    //     accepted: stock may be below 0 after sales)
    //                                   -> Quantity "كمية غير صالحة"
    //   variants on, no usable row      -> Variants "أضف مقاسًا أو لونًا واحدًا على الأقل"
    //   a row's quantity not whole      -> VariantRow "كمية غير صالحة"
    //   a row repeating an earlier row's size and colour (trimmed, exact)
    //                                   -> VariantRow "هذا المقاس واللون مكرران"
    // A usable row has a size, a colour or a quantity other than 0; blank
    // rows with quantity 0 are dropped silently when others are usable.
    QList<DraftProblem> problems() const;

    // The records to store; only for a loaded draft without problems. The
    // product keeps the id and creation time of the one read; its quantity
    // is the sum of the variants when variants are on.
    Product buildProduct() const;
    // The usable rows, in order, with their ids (empty when variants are off).
    QList<ProductVariant> buildVariants() const;

    // A changed product's save, only for a loaded draft without problems.
    // The pieces the user added to the product's own stock (variants off):
    // the quantity typed minus the one read; 0 for a new product.
    qint64 quantityChange() const;
    // The usable rows, in order, each with the change typed on it (typed
    // minus read; a new row's whole quantity), then the stored variants the
    // save deletes, marked removed (all of them when variants are off).
    QList<VariantChange> buildChanges() const;

private:
    std::optional<Product> m_original;
    bool m_loaded = true;
    bool m_variantsOn = false;
    QList<VariantRow> m_rows;
    QList<ProductVariant> m_stored;
};
