/*
 * Builds a dialog that prints barcode labels for a list of products. Each product gets a card with
 * a variant choice, a copies field and its barcode text. Below the cards sit a size choice, a
 * running label total and a preview of the first product's label. The constructor builds the cards
 * first, then the settings and buttons, then calls refresh and starts loadVariants, which fills
 * every card's variants in one read. output checks every card's copies through checkedItems, then
 * hands all labels to the printer or a PDF file and closes as accepted. open reports that result
 * together with whether createBarcode gave any product a barcode.
 */
#include "ui/screens/stock/label_dialog.h"

#include "core/base/number_input.h"
#include "core/db/areas/catalogue_service.h"
#include "core/settings/settings_service.h"
#include "ui/app/document_output.h"
#include "ui/kit/card.h"
#include "ui/kit/drop_down.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/file_dialogs.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/text_field.h"
#include "ui/kit/text_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <stdexcept>

namespace
{

const QString kTitle = QStringLiteral("طباعة الملصقات");
const QString kAllVariants = QStringLiteral("كل المقاسات");
const QString kNoBarcode = QStringLiteral("بدون باركود: يُطبع الاسم والسعر فقط");
const QString kBarcodePrefix = QStringLiteral("الباركود: ");
const QString kCreateBarcode = QStringLiteral("إنشاء باركود");
const QString kPrint = QStringLiteral("طباعة");
const QString kSavePdf = QStringLiteral("حفظ PDF");
const QString kWrongCopies = QStringLiteral("أدخل عددًا صحيحًا من 1 إلى 999");
const QString kLabelTooSmall = QStringLiteral("تعذر رسم الملصق بهذا المقاس");

// kRowsMaxHeight caps the scrolling column of product cards. kPreviewWidth is both the preview
// label's fixed width and the width the rendered label is scaled to.
constexpr int kRowsMaxHeight = 300;
constexpr int kPreviewWidth = 300;

// Combo text for a preset: its width and height with a multiplication sign and the unit, so a 50
// by 30 layout reads 50 × 30 followed by the unit.
QString sizeText(const LabelLayout& layout)
{
    return QStringLiteral("%1 × %2 مم").arg(layout.widthMm).arg(layout.heightMm);
}

} // namespace

// refresh is reached while the cards are still being built, through the copies field's
// textChanged. It returns early until m_total exists, so the first real total and preview come
// from the explicit refresh after the buttons.
LabelDialog::LabelDialog(const AppContext& context, QList<Product> products, QWidget* parent)
    : KitDialog(kTitle, parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("labelDialog"));
    setContentWidth(560);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("labelRows"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsBox = new QWidget(scroll);
    auto* rowsLayout = new QVBoxLayout(m_rowsBox);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(8);
    scroll->setWidget(m_rowsBox);
    contentLayout()->addWidget(scroll);

    // Every row is appended before any is built. buildRow holds a reference into m_rows, and its
    // handlers find their row later by index, so the list must not grow while cards are built.
    for (Product& product : products)
        m_rows.append(Row{std::move(product), {}, nullptr, nullptr, nullptr, nullptr});
    for (int i = 0; i < m_rows.size(); ++i)
        buildRow(i);
    rowsLayout->addStretch(1);
    // A few products show whole; more scroll. In a low window the list
    // gives way down to its first product.
    scroll->setMaximumHeight(kRowsMaxHeight);
    // With cards whose hints add up to 500 and a first card of 120, the minimum is min(300, 500,
    // 120) = 120. With no products the first-row term is 0.
    const int firstRow = m_rows.isEmpty() ? 0 : m_rowsBox->layout()->itemAt(0)->sizeHint().height();
    scroll->setMinimumHeight(std::min({kRowsMaxHeight, m_rowsBox->sizeHint().height(), firstRow}));

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(16);
    auto* settings = new QVBoxLayout;
    settings->setSpacing(8);
    m_size = new DropDown(QStringLiteral("مقاس الملصق"), QStringLiteral("straighten"), this);
    m_size->setObjectName(QStringLiteral("labelSizeChoice"));
    // Combo entries follow the order of LabelLayout::presets(), which lets layout() map the
    // combo's index straight back to a preset.
    for (const LabelLayout& preset : LabelLayout::presets())
        m_size->addItem(sizeText(preset));
    m_size->comboBox()->setAccessibleName(m_size->label());
    connect(m_size, &DropDown::currentIndexChanged, this, [this] { refresh(); });
    settings->addWidget(m_size);
    m_total = new TextLabel(QString(), TextStyle::TitleSmall, TextColor::Role::TextPrimary, this);
    m_total->setObjectName(QStringLiteral("labelTotal"));
    settings->addWidget(m_total);
    m_problem = new TextLabel(QString(), TextStyle::BodySmall, TextColor::Role::Danger, this);
    m_problem->setObjectName(QStringLiteral("labelProblem"));
    m_problem->setWordWrap(true);
    m_problem->hide();
    settings->addWidget(m_problem);
    settings->addStretch(1);
    bottom->addLayout(settings, 1);

    auto* previewBox = new QVBoxLayout;
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("labelPreview"));
    m_preview->setAccessibleName(QStringLiteral("معاينة الملصق"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFixedWidth(kPreviewWidth);
    previewBox->addWidget(m_preview);
    m_previewProblem = new TextLabel(QString(), TextStyle::BodySmall, TextColor::Role::Danger, this);
    m_previewProblem->setObjectName(QStringLiteral("previewProblem"));
    m_previewProblem->setWordWrap(true);
    m_previewProblem->hide();
    previewBox->addWidget(m_previewProblem);
    bottom->addLayout(previewBox, 0);
    contentLayout()->addLayout(bottom);

    addButton(QStringLiteral("إلغاء"), KitButton::Variant::Text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("cancelButton"));
    // Unlike cancel, these two buttons are given -1 rather than a dialog result. Their clicks go
    // to output, which calls done itself only after labels were handed on.
    m_savePdf = addButton(kSavePdf, KitButton::Variant::Outlined, -1);
    m_savePdf->setObjectName(QStringLiteral("saveLabelsPdfButton"));
    m_savePdf->setAccessibleName(kSavePdf);
    connect(m_savePdf, &QAbstractButton::clicked, this, [this] { output(Output::Pdf); });
    m_print = addButton(kPrint, KitButton::Variant::Filled, -1);
    m_print->setObjectName(QStringLiteral("printLabelsButton"));
    m_print->setAccessibleName(kPrint);
    connect(m_print, &QAbstractButton::clicked, this, [this] { output(Output::Printer); });

    // The first refresh shows the total for each card's default copies and draws the preview. The
    // theme hook redraws it, because the preview's edge takes its colour from the theme palette.
    // loadVariants runs on without being awaited while the dialog is shown.
    refresh();
    Kit::onThemeChanged(this, [this] { refresh(); });
    loadVariants();
}

LabelDialog::~LabelDialog() = default;

void LabelDialog::buildRow(int index)
{
    Row& row = m_rows[index];
    auto* card = new Card(m_rowsBox);
    card->setObjectName(QStringLiteral("labelProductRow"));
    card->setPadding(10);
    card->setRadius(12);
    card->setAccessibleName(row.product.name);
    card->contentLayout()->setSpacing(6);

    auto* name = new TextLabel(row.product.name, TextStyle::TitleSmall, TextColor::Role::TextPrimary, card);
    name->setObjectName(QStringLiteral("labelProductName"));
    name->setElided(true);
    card->contentLayout()->addWidget(name);

    auto* fields = new QHBoxLayout;
    fields->setSpacing(10);
    row.variant = new DropDown(QStringLiteral("المقاس واللون"), QString(), card);
    row.variant->setObjectName(QStringLiteral("labelVariantChoice"));
    row.variant->comboBox()->setAccessibleName(row.variant->label() + QLatin1Char(' ') + row.product.name);
    // Shown once the product's variants are read, and only when it has some.
    row.variant->hide();
    // A new variant choice resets copies to the default for that variant's stock, so the count
    // typed for another variant is replaced.
    connect(row.variant, &DropDown::currentIndexChanged, this, [this, index] {
        resetCopies(index);
        refresh();
    });
    fields->addWidget(row.variant, 2);
    row.copies = new TextField(QStringLiteral("عدد النسخ"), QString(), card);
    row.copies->setObjectName(QStringLiteral("labelCopiesField"));
    row.copies->setKeyboard(TextField::Keyboard::Number);
    row.copies->lineEdit()->setAccessibleName(QStringLiteral("عدد النسخ ") + row.product.name);
    row.copies->lineEdit()->setMaxLength(4);
    // Typing clears any message checkedItems left on this field before the total is recounted.
    connect(row.copies, &TextField::textChanged, this, [this, index] {
        m_rows[index].copies->setValidationMessage(QString());
        refresh();
    });
    fields->addWidget(row.copies, 1);
    card->contentLayout()->addLayout(fields);

    auto* barcodeLine = new QHBoxLayout;
    barcodeLine->setSpacing(10);
    row.barcodeText = new TextLabel(QString(), TextStyle::BodySmall, TextColor::Role::TextSecondary, card);
    row.barcodeText->setObjectName(QStringLiteral("labelBarcodeText"));
    row.barcodeText->setWordWrap(true);
    barcodeLine->addWidget(row.barcodeText, 1);
    // The create button is offered only for a stored product (one with an id) whose barcode is
    // blank after trimming, since createBarcode needs the id.
    if (row.product.barcode.trimmed().isEmpty() && row.product.id) {
        row.create = new KitButton(kCreateBarcode, QStringLiteral("qr_code"), KitButton::Variant::Outlined, card);
        row.create->setObjectName(QStringLiteral("createBarcodeButton"));
        row.create->setAccessibleName(kCreateBarcode);
        row.create->setAccessibleDescription(kCreateBarcode + QLatin1Char(' ') + row.product.name);
        connect(row.create, &QAbstractButton::clicked, this, [this, index] { createBarcode(index); });
        barcodeLine->addWidget(row.create, 0);
    }
    card->contentLayout()->addLayout(barcodeLine);
    m_rowsBox->layout()->addWidget(card);

    showBarcode(index);
    resetCopies(index);
}

// Shows the trimmed barcode, or kNoBarcode when it is blank, and hides the create button once a
// code exists.
void LabelDialog::showBarcode(int index)
{
    const Row& row = m_rows.at(index);
    const QString code = row.product.barcode.trimmed();
    row.barcodeText->setText(code.isEmpty() ? kNoBarcode : kBarcodePrefix + code);
    row.barcodeText->setAccessibleName(row.barcodeText->text());
    if (row.create)
        row.create->setVisible(code.isEmpty());
}

// Combo item data holds the variant's index, with -1 on the all-variants entry. Both that entry
// and any out-of-range value give nullopt, while data 2 with three variants gives 2.
std::optional<qsizetype> LabelDialog::chosenVariant(int index) const
{
    const Row& row = m_rows.at(index);
    if (row.variants.isEmpty())
        return std::nullopt;
    const int chosen = row.variant->currentData().toInt();
    if (chosen < 0 || chosen >= row.variants.size())
        return std::nullopt;
    return chosen;
}

// The stock passed to labels::defaultCopies is the product's quantity when it has no variants. It
// is the chosen variant's quantity when one is picked, and 1 when all variants are chosen.
void LabelDialog::resetCopies(int index)
{
    Row& row = m_rows[index];
    qint64 stock = row.product.quantity;
    if (!row.variants.isEmpty()) {
        const std::optional<qsizetype> variant = chosenVariant(index);
        stock = variant ? row.variants.at(*variant).quantity : 1;
    }
    row.copies->setText(QString::number(labels::defaultCopies(stock)));
}

// currentIndex is -1 on an empty combo; max clamps it to 0, and value falls back to the first
// preset for any index past the end.
LabelLayout LabelDialog::layout() const
{
    const QList<LabelLayout> presets = LabelLayout::presets();
    return presets.value(std::max(0, m_size->currentIndex()), presets.first());
}

// Stops at the first card whose copies do not parse or lie outside 1 to kMaxCopies. It marks and
// focuses that field and returns nullopt, so nothing is printed. Otherwise it returns every card's
// items from labels::itemsFor, in card order.
std::optional<QList<LabelItem>> LabelDialog::checkedItems()
{
    const QString currency = m_context.settings.get(settings::kCurrency);
    QList<LabelItem> items;
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows.at(i);
        const std::optional<qint64> copies = numbers::parseInteger(row.copies->text());
        if (!copies || *copies < 1 || *copies > kMaxCopies) {
            row.copies->setValidationMessage(kWrongCopies);
            row.copies->setFocus();
            return std::nullopt;
        }
        items << labels::itemsFor(row.product, row.variants, chosenVariant(i), int(*copies), currency);
    }
    return items;
}

void LabelDialog::refresh()
{
    // The rows fill their fields before the rest of the dialog is built.
    if (!m_total)
        return;
    int total = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows.at(i);
        const std::optional<qint64> copies = numbers::parseInteger(row.copies->text());
        // A product without variants, or with one chosen, counts one label per copy. All variants
        // counts one per variant, so 3 copies across 4 variants adds 12. Copies are capped at
        // kMaxCopies and non-positive counts add nothing.
        const qsizetype kinds = row.variants.isEmpty() || chosenVariant(i) ? 1 : row.variants.size();
        if (copies && *copies > 0)
            total += int(std::min<qint64>(*copies, kMaxCopies) * kinds);
    }
    m_total->setText(QStringLiteral("عدد الملصقات: ") + QString::number(total));
    m_total->setAccessibleName(m_total->text());

    // The preview shows one copy of the first card's label with its chosen variant and the
    // currency from settings.
    if (m_rows.isEmpty())
        return;
    const Row& first = m_rows.first();
    const QList<LabelItem> items = labels::itemsFor(first.product, first.variants, chosenVariant(0), 1,
                                                    m_context.settings.get(settings::kCurrency));
    try {
        const QImage image = labels::renderLabel(items.first(), layout(), kPreviewDpi);
        // Only the preview is scaled; the labels themselves are drawn at the
        // printer's own dots.
        QImage shown = image.scaledToWidth(kPreviewWidth, Qt::SmoothTransformation);
        // The label's edge, which white paper on a light dialog would hide.
        QPainter edge(&shown);
        edge.setPen(Kit::theme().palette().border);
        edge.drawRect(shown.rect().adjusted(0, 0, -1, -1));
        edge.end();
        m_preview->setPixmap(QPixmap::fromImage(shown));
        m_preview->setFixedHeight(shown.height());
        m_previewProblem->hide();
    } catch (const std::exception& e) {
        failures::logFailure(e, "drawing a label's preview");
        m_preview->clear();
        m_previewProblem->setText(dynamic_cast<const LabelError*>(&e) ? kLabelTooSmall
                                                                      : failures::reasonInArabic(e, "label preview"));
        m_previewProblem->show();
    }
}

// Shows the prefix, which names the action that failed, followed by the reason under the settings
// column. A LabelError is logged here and read as kLabelTooSmall; other errors take their text
// from failures::reasonInArabic.
void LabelDialog::reportFailure(const QString& prefix, const std::exception& e, const char* context)
{
    QString reason;
    if (dynamic_cast<const LabelError*>(&e)) {
        failures::logFailure(e, context);
        reason = kLabelTooSmall;
    } else {
        reason = failures::reasonInArabic(e, context);
    }
    m_problem->setText(prefix + reason);
    m_problem->show();
}

// m_busy makes output and createBarcode return at once while labels are being handed on. The print
// button shows its busy state and the PDF button is disabled.
void LabelDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_print->setBusy(busy);
    m_savePdf->setEnabled(!busy);
}

// Products without an id are left out of the read and keep no variants. The QPointer is checked
// after the await, because the dialog may be gone by then. On failure found stays empty, so every
// card keeps no variants and still prints its product's own label.
QCoro::Task<void> LabelDialog::loadVariants()
{
    QPointer<LabelDialog> self(this);
    CatalogueService& catalogue = m_context.catalogue;
    m_loading = true;
    QList<qint64> ids;
    for (const Row& row : std::as_const(m_rows)) {
        if (row.product.id)
            ids << *row.product.id;
    }
    // Every chosen product's sizes in one round trip.
    QHash<qint64, QList<ProductVariant>> found;
    try {
        auto reading = catalogue.getVariantsFor(ids);
        found = co_await reading;
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        // The labels go without sizes: each product's own label still prints.
        reportFailure(QStringLiteral("تعذر قراءة المقاسات: "), e, "reading products' variants for labels");
    }
    if (!self)
        co_return;
    for (int i = 0; i < m_rows.size(); ++i) {
        const std::optional<qint64> id = m_rows.at(i).product.id;
        if (!id)
            continue;
        const QList<ProductVariant> variants = found.value(*id);
        Row& row = m_rows[i];
        row.variants = variants;
        if (variants.isEmpty())
            continue;
        {
            // The blocker stops each added item from firing resetCopies and refresh. One
            // resetCopies for the card and one refresh at the end follow instead.
            const QSignalBlocker block(row.variant);
            row.variant->clear();
            // Entry 0 is all variants with data -1; each further entry carries its variant's
            // index, which chosenVariant reads back.
            row.variant->addItem(kAllVariants + QStringLiteral(" (%1)").arg(variants.size()), -1);
            for (int v = 0; v < variants.size(); ++v) {
                row.variant->addItem(variants.at(v).label() + QStringLiteral(" — %1 قطعة").arg(variants.at(v).quantity),
                                     v);
            }
            row.variant->setCurrentIndex(0);
        }
        row.variant->show();
        resetCopies(i);
    }
    m_loading = false;
    refresh();
}

// Ignored for an invalid index, a product without an id, or while output is busy. The card's
// create button stays busy during the request and is released on both success and failure.
QCoro::Task<void> LabelDialog::createBarcode(int index)
{
    if (index < 0 || index >= m_rows.size() || !m_rows.at(index).product.id || m_busy)
        co_return;
    QPointer<LabelDialog> self(this);
    CatalogueService& catalogue = m_context.catalogue;
    KitButton* button = m_rows.at(index).create;
    if (button)
        button->setBusy(true);
    QString code;
    try {
        auto assigning = catalogue.assignInStoreBarcode(*m_rows.at(index).product.id);
        code = co_await assigning;
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        if (button)
            button->setBusy(false);
        reportFailure(QStringLiteral("تعذر إنشاء الباركود: "), e, "giving a product an in-store barcode");
        co_return;
    }
    if (!self)
        co_return;
    if (button)
        button->setBusy(false);
    // m_assigned lets open report barcodesAssigned, so the caller can read the list again even
    // when nothing was printed. The new code goes into the card's product so checkedItems and the
    // preview use it.
    m_assigned = true;
    m_rows[index].product.barcode = code;
    showBarcode(index);
    m_rows.at(index).copies->setFocus();
    refresh();
}

// Runs only after every card's copies check out. Any failure in drawing, printing or saving is
// shown with a prefix naming the action, and the dialog stays open.
QCoro::Task<void> LabelDialog::output(Output to)
{
    if (m_busy)
        co_return;
    const std::optional<QList<LabelItem>> items = checkedItems();
    if (!items)
        co_return;
    QPointer<LabelDialog> self(this);
    const LabelLayout size = layout();
    setBusy(true);
    m_problem->hide();
    bool handed = false;
    try {
        // Drawn once before a dialog opens, so a label that cannot be made is
        // reported before the user picks a printer or a file.
        labels::renderLabel(items->first(), size, kPreviewDpi);
        // The printer path takes the label size only, while the PDF path also gets kPdfDpi.
        auto handing = to == Output::Printer ? DocumentOutput::printLabels(this, *items, size)
                                             : DocumentOutput::saveLabelsPdf(this, *items, size, kPdfDpi);
        handed = co_await handing;
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        setBusy(false);
        if (to == Output::Printer)
            reportFailure(QStringLiteral("تعذرت طباعة الملصقات: "), e, "printing labels");
        else
            reportFailure(QStringLiteral("تعذر حفظ الملصقات: "), e, "saving labels as PDF");
        co_return;
    }
    if (!self)
        co_return;
    setBusy(false);
    // When nothing was handed on, the dialog stays open with its fields as they were.
    if (!handed)
        co_return;
    // The message goes to the parent when there is one, since this dialog closes right after.
    showMessage(parentWidget() ? parentWidget() : this,
                to == Output::Printer ? QStringLiteral("تم إرسال الملصقات إلى الطابعة")
                                      : QStringLiteral("تم حفظ الملصقات"));
    done(QDialog::Accepted);
}

// Runs the dialog through Dialogs::run and awaits its result. If the dialog was destroyed
// meanwhile, a default Outcome is returned. Otherwise printed is true only for an accepted result,
// and the dialog is hidden and deleted later rather than at once.
QCoro::Task<LabelDialog::Outcome> LabelDialog::open(AppContext context, QWidget* parent, QList<Product> products)
{
    QPointer<LabelDialog> dialog = new LabelDialog(context, std::move(products), parent);
    auto running = Dialogs::run(dialog);
    const int result = co_await running;
    Outcome outcome;
    if (dialog) {
        outcome.printed = result == QDialog::Accepted;
        outcome.barcodesAssigned = dialog->barcodesAssigned();
        dialog->hide();
        dialog->deleteLater();
    }
    co_return outcome;
}
