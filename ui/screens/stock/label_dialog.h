#pragma once
// Barcode labels for one or several products: for each, which of its sizes
// and colours (all of them or one) and how many copies, and a barcode made
// for a product that has none; then the label size, a preview of the first
// label, and "طباعة" through the system's print dialog on pages of the
// label's size, or "حفظ PDF". A product left without a barcode is printed
// with its name and price only, and the dialog says so.
//
// Copies start at one label per piece in stock (of the chosen variant, or
// of the product without variants), between 1 and labels::kMaxDefaultCopies;
// with all variants chosen they count per variant and start at 1.
#include "core/printing/label_sheet.h"
#include "core/records/product.h"
#include "core/records/product_variant.h"
#include "ui/app/app_context.h"
#include "ui/kit/dialogs.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class DropDown;
class QLabel;
class TextField;
class TextLabel;

class LabelDialog : public KitDialog
{
    Q_OBJECT
public:
    LabelDialog(const AppContext& context, QList<Product> products, QWidget* parent = nullptr);
    ~LabelDialog() override;

    struct Outcome
    {
        // The labels went to a printer or a file.
        bool printed = false;
        // A product was given a barcode: the caller reads its list again.
        bool barcodesAssigned = false;
    };

    // Opens the dialog over `parent` for the products and completes once it
    // is closed.
    static QCoro::Task<Outcome> open(AppContext context, QWidget* parent, QList<Product> products);

    // The products' variants are being read.
    bool isLoading() const { return m_loading; }
    int productCount() const { return int(m_rows.size()); }
    // The product of row `row` as the dialog knows it (with a barcode made here).
    const Product& product(int row) const { return m_rows.at(row).product; }
    // None for a product without variants.
    DropDown* variantChoice(int row) const { return m_rows.at(row).variant; }
    TextField* copiesField(int row) const { return m_rows.at(row).copies; }
    // None for a product that has a barcode.
    KitButton* createBarcodeButton(int row) const { return m_rows.at(row).create; }
    TextLabel* barcodeText(int row) const { return m_rows.at(row).barcodeText; }
    DropDown* sizeChoice() const { return m_size; }
    QLabel* preview() const { return m_preview; }
    TextLabel* totalText() const { return m_total; }
    KitButton* printButton() const { return m_print; }
    KitButton* savePdfButton() const { return m_savePdf; }
    bool barcodesAssigned() const { return m_assigned; }

    LabelLayout layout() const;
    // Every label as the fields stand, or none when a copies field holds no
    // whole number from 1 to kMaxCopies (the field then says so and takes
    // the focus).
    std::optional<QList<LabelItem>> checkedItems();

    QCoro::Task<void> loadVariants();
    // Gives row `row`'s product an in-store barcode and shows it.
    QCoro::Task<void> createBarcode(int row);
    enum class Output
    {
        Printer,
        Pdf
    };
    // The print dialog, then the labels on the printer chosen; or the file
    // dialog, then the labels as a PDF of one page per label.
    QCoro::Task<void> output(Output to);

    // The most copies one field takes.
    static constexpr int kMaxCopies = 999;
    // A PDF's resolution: its bars are whole dots of it.
    static constexpr int kPdfDpi = 600;
    // The preview's resolution, a common label printer's.
    static constexpr int kPreviewDpi = 203;

private:
    struct Row
    {
        Product product;
        QList<ProductVariant> variants;
        DropDown* variant = nullptr;
        TextField* copies = nullptr;
        TextLabel* barcodeText = nullptr;
        KitButton* create = nullptr;
    };

    void buildRow(int index);
    void showBarcode(int index);
    // The variant index chosen in row `index`; none for all or no variants.
    std::optional<qsizetype> chosenVariant(int index) const;
    void resetCopies(int index);
    void refresh();
    void reportFailure(const QString& prefix, const std::exception& e, const char* context);
    void setBusy(bool busy);

    AppContext m_context;
    QList<Row> m_rows;
    QWidget* m_rowsBox = nullptr;
    DropDown* m_size = nullptr;
    QLabel* m_preview = nullptr;
    TextLabel* m_previewProblem = nullptr;
    TextLabel* m_total = nullptr;
    TextLabel* m_problem = nullptr;
    KitButton* m_print = nullptr;
    KitButton* m_savePdf = nullptr;
    bool m_loading = false;
    bool m_busy = false;
    bool m_assigned = false;
};
