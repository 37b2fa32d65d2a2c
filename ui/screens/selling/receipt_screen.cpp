/*
 * Shows a finished sale as a white receipt card, with actions to print it, save it as PDF, print
 * it on a receipt printer and open the cash drawer. The constructor builds the actions and
 * shortcuts, then rebuildCard fills the scroll area and refreshPrinterAction shows the thermal and
 * drawer buttons only when a printer kind is set. Both run again on every settings change. print
 * and savePdf share m_outputRunning, so only one of them runs at a time, and openDrawer guards
 * itself with m_drawerRunning. printOnReceiptPrinter and openCashDrawer take everything by value
 * and need no screen object, so they can report a failure and offer a retry after the screen is
 * gone.
 */
#include "ui/screens/selling/receipt_screen.h"

#include "core/base/helpers.h"
#include "core/base/money.h"
#include "core/documents/pdf_service.h"
#include "core/printing/printer_service.h"
#include "core/printing/thermal_receipt.h"
#include "core/settings/settings_service.h"
#include "ui/app/document_output.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/text_label.h"

#include <QAbstractButton>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

constexpr int kCardWidth = 360;
constexpr int kLogoSize = 80;

// AlignAbsolute keeps left and right physical, so in every row of the card the label stays on the
// left and the amount on the right, even under a right-to-left layout.
constexpr Qt::Alignment kLeading = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
constexpr Qt::Alignment kTrailing = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;

// The card is white in both looks, so its texts keep their paper colours.
TextColor ink()
{
    return TextColor::fixed(QColor(0x21, 0x21, 0x21));
}

TextColor grey()
{
    return TextColor::fixed(QColor(0x75, 0x75, 0x75));
}

TextColor purple()
{
    return TextColor::fixed(QColor(0x6C, 0x5C, 0xE7), QColor(0x8B, 0x7B, 0xFF));
}

// Every label made here word-wraps and is leading-aligned unless told otherwise. Long shop names,
// addresses and product names therefore grow the card downward rather than widening it.
TextLabel* text(const QString& value, TextStyle style, TextColor color, QWidget* parent,
                Qt::Alignment alignment = kLeading)
{
    auto* label = new TextLabel(value, style, color, parent);
    label->setAlignment(alignment);
    label->setWordWrap(true);
    return label;
}

// A thin rule on the paper, painted in the same grey in both looks.
class PaperRule : public QWidget
{
public:
    explicit PaperRule(QWidget* parent)
        : QWidget(parent)
    {
        // The rule is drawn at height()/2, so with a height of 9 the 1 px line sits at y=4 with 4
        // px of space above it and 4 px below.
        setFixedHeight(9);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() / 2, width(), 1), QColor(0xE0, 0xE0, 0xE0));
    }
};

// A row with a text at each end.
QWidget* endsRow(QWidget* parent, const char* name, TextLabel* start, TextLabel* end)
{
    // The start label gets stretch factor 1 and takes the spare width, while the end label keeps
    // its own width at the trailing edge. Both labels are reparented into the row, and every row
    // gives them the same object names, so rows are told apart by the row's name.
    auto* row = new QWidget(parent);
    row->setObjectName(QString::fromLatin1(name));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    start->setParent(row);
    start->setObjectName(QStringLiteral("rowLabel"));
    start->setAlignment(kLeading);
    line->addWidget(start, 1);
    end->setParent(row);
    end->setObjectName(QStringLiteral("rowAmount"));
    end->setAlignment(kTrailing);
    line->addWidget(end);
    return row;
}

} // namespace

ReceiptScreen::ReceiptScreen(const AppContext& context, Sale sale, QList<SaleItem> items, QWidget* parent)
    : Page(QStringLiteral("الفاتورة"), parent)
    , m_context(context)
    , m_sale(std::move(sale))
    , m_items(std::move(items))
{
    setObjectName(QStringLiteral("receipt_screen"));

    auto* printButton = new IconButton(QStringLiteral("print"), QStringLiteral("طباعة (Ctrl+P)"), this);
    printButton->setObjectName(QStringLiteral("printButton"));
    printButton->setAccessibleName(QStringLiteral("طباعة"));
    connect(printButton, &QAbstractButton::clicked, this, [this] { print(); });
    addAction(printButton);

    auto* saveButton = new IconButton(QStringLiteral("picture_as_pdf"), QStringLiteral("حفظ PDF (Ctrl+S)"), this);
    saveButton->setObjectName(QStringLiteral("savePdfButton"));
    saveButton->setAccessibleName(QStringLiteral("حفظ PDF"));
    connect(saveButton, &QAbstractButton::clicked, this, [this] { savePdf(); });
    addAction(saveButton);

    auto* thermalButton = new IconButton(QStringLiteral("receipt_long"), QStringLiteral("طباعة إيصال"), this);
    thermalButton->setObjectName(QStringLiteral("thermalPrintButton"));
    thermalButton->setAccessibleName(QStringLiteral("طباعة إيصال"));
    connect(thermalButton, &QAbstractButton::clicked, this, [this] { printThermal(); });
    addAction(thermalButton);
    // The thermal and drawer buttons are kept so that refreshPrinterAction can show, hide and
    // enable them later.
    m_thermalButton = thermalButton;

    auto* drawerButton = new IconButton(QStringLiteral("point_of_sale"), QStringLiteral("فتح الدرج"), this);
    drawerButton->setObjectName(QStringLiteral("openDrawerButton"));
    drawerButton->setAccessibleName(QStringLiteral("فتح الدرج"));
    connect(drawerButton, &QAbstractButton::clicked, this, [this] { openDrawer(); });
    addAction(drawerButton);
    m_drawerButton = drawerButton;

    auto* done = new KitButton(QStringLiteral("تم"), QStringLiteral("check"), KitButton::Variant::Filled, this);
    done->setObjectName(QStringLiteral("doneButton"));
    done->setDense(true);
    done->setToolTip(QStringLiteral("تم (Enter)"));
    connect(done, &QAbstractButton::clicked, this, [this] { finish(true); });
    addAction(done);
    m_doneButton = done;

    // WidgetWithChildrenShortcut makes Ctrl+P and Ctrl+S fire only while focus is inside this
    // screen, not elsewhere in the window.
    auto shortcut = [this](const QKeySequence& keys, auto action) {
        auto* key = new QShortcut(keys, this);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { print(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { savePdf(); });

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("receiptScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBody(m_scroll);
    // rebuildCard needs m_scroll, and refreshPrinterAction needs both printer buttons, so these
    // calls come after both are set.
    rebuildCard();
    refreshPrinterAction();
    // Any settings change rebuilds the whole card, so a new shop name, logo, currency or printer
    // shows at once.
    connect(&m_context.settings, &SettingsService::changed, this, [this] {
        rebuildCard();
        refreshPrinterAction();
    });
}

void ReceiptScreen::refreshPrinterAction()
{
    const bool printerSet = m_context.settings.printer().kind != PrinterConfig::Kind::None;
    m_thermalButton->setVisible(printerSet);
    m_drawerButton->setVisible(printerSet);
    // The drawer button stays disabled while an opening is in progress, so repeated clicks cannot
    // stack further drawer requests.
    m_drawerButton->setEnabled(!m_drawerRunning);
}

QCoro::Task<void> ReceiptScreen::openDrawer()
{
    if (m_drawerRunning)
        co_return;
    QPointer<ReceiptScreen> self(this);
    m_drawerRunning = true;
    refreshPrinterAction();
    // openCashDrawer reports its own failures and does not throw them on, so nothing is caught
    // here.
    auto opening = openCashDrawer(m_context, this);
    co_await opening;
    if (!self)
        co_return;
    // The flag is reset only if the screen still exists; otherwise the members are gone.
    m_drawerRunning = false;
    refreshPrinterAction();
}

void ReceiptScreen::rebuildCard()
{
    const SettingsService& settings = m_context.settings;
    const QString currency = settings.get(settings::kCurrency);

    auto* paper = new QWidget;
    // WA_StyledBackground lets a style sheet paint the background of this plain QWidget.
    paper->setAttribute(Qt::WA_StyledBackground, true);
    paper->setProperty("page", true);
    auto* around = new QHBoxLayout(paper);
    around->setContentsMargins(16, 24, 16, 24);
    // The stretches on both sides centre the fixed-width card, and AlignTop keeps it at its
    // natural height instead of filling the page.
    around->addStretch(1);

    auto* card = new Card(paper);
    card->setObjectName(QStringLiteral("receiptCard"));
    card->setBackgroundColor(Qt::white);
    card->setBorderColor(QColor(0xE0, 0xE0, 0xE0));
    card->setPadding(20);
    card->setFixedWidth(kCardWidth);
    card->setAccessibleName(QStringLiteral("الفاتورة"));
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(6);
    around->addWidget(card, 0, Qt::AlignTop);
    around->addStretch(1);

    // The heading: logo, shop name, phone and address.
    const std::optional<QString> logoPath = settings.get(settings::kStoreLogo);
    // The logo is added only when the setting holds a non-empty path to an existing file that
    // loads as an image. Otherwise the heading simply starts at the shop name.
    if (logoPath && !logoPath->isEmpty() && QFile::exists(*logoPath)) {
        const QPixmap logo(*logoPath);
        if (!logo.isNull()) {
            auto* picture = new QLabel(card);
            picture->setObjectName(QStringLiteral("receiptLogo"));
            // Scaled to fit within 80x80 while keeping its shape. For example, a 400x200 image
            // becomes 80x40.
            picture->setPixmap(logo.scaled(kLogoSize, kLogoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            picture->setAlignment(Qt::AlignCenter);
            column->addWidget(picture, 0, Qt::AlignHCenter);
        }
    }
    TextLabel* storeName =
        text(settings.get(settings::kStoreName), TextStyle::HeadlineSmall, ink(), card, Qt::AlignCenter);
    storeName->setObjectName(QStringLiteral("receiptStoreName"));
    column->addWidget(storeName);
    // The phone and address lines are left out when empty, while the shop name line is always
    // added.
    if (!settings.get(settings::kStorePhone).isEmpty())
        column->addWidget(
            text(settings.get(settings::kStorePhone), TextStyle::BodyMedium, grey(), card, Qt::AlignCenter));
    if (!settings.get(settings::kStoreAddress).isEmpty())
        column->addWidget(
            text(settings.get(settings::kStoreAddress), TextStyle::BodyMedium, grey(), card, Qt::AlignCenter));
    column->addWidget(new PaperRule(card));

    // Number, payment method, date and seller.
    column->addWidget(
        endsRow(card, "receiptNumberRow",
                text(QStringLiteral("فاتورة ") + m_sale.shownNumber(), TextStyle::TitleSmall, ink(), card),
                text(m_sale.paymentMethod, TextStyle::BodySmall, grey(), card)));
    column->addWidget(endsRow(card, "receiptDateRow",
                              text(QStringLiteral("تاريخ الإصدار"), TextStyle::BodyMedium, grey(), card),
                              text(helpers::formatDateTime(m_sale.createdAt), TextStyle::BodyMedium, ink(), card)));
    // The seller row appears only when the sale carries a seller name.
    if (!m_sale.sellerName.isEmpty()) {
        column->addWidget(endsRow(card, "receiptSellerRow",
                                  text(QStringLiteral("البائع"), TextStyle::BodyMedium, grey(), card),
                                  text(m_sale.sellerName, TextStyle::BodyMedium, ink(), card)));
    }
    column->addWidget(new PaperRule(card));

    // The lines.
    for (const SaleItem& item : m_items) {
        // Each line block shows the product name, its variant label when there is one, and a row
        // of quantity × unit price against the line total. The total goes through money::fromCents
        // before formatting, while unitPrice is formatted as it stands.
        auto* block = new QWidget(card);
        block->setObjectName(QStringLiteral("receiptLine"));
        auto* lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 2, 0, 2);
        lines->setSpacing(1);
        TextLabel* name = text(item.productName, TextStyle::TitleSmall, ink(), block);
        name->setObjectName(QStringLiteral("lineName"));
        lines->addWidget(name);
        const QString variant = item.variantLabel();
        if (!variant.isEmpty()) {
            TextLabel* label = text(variant, TextStyle::BodySmall, purple(), block);
            label->setObjectName(QStringLiteral("lineVariant"));
            lines->addWidget(label);
        }
        lines->addWidget(endsRow(block, "receiptLineAmounts",
                                 text(QString::number(item.quantity) + QStringLiteral(" × ")
                                          + helpers::formatCurrency(item.unitPrice, currency),
                                      TextStyle::BodySmall, grey(), block),
                                 text(helpers::formatCurrency(money::fromCents(item.total()), currency),
                                      TextStyle::BodyMedium, ink(), block)));
        column->addWidget(block);
    }
    column->addWidget(new PaperRule(card));

    // The totals: discount (no minus sign here) and tax only when there are any.
    if (m_sale.discount > 0) {
        column->addWidget(
            endsRow(card, "receiptDiscountRow", text(QStringLiteral("الخصم"), TextStyle::BodyMedium, grey(), card),
                    text(helpers::formatCurrency(m_sale.discount, currency), TextStyle::BodyMedium, ink(), card)));
    }
    if (m_sale.tax > 0) {
        column->addWidget(
            endsRow(card, "receiptTaxRow", text(QStringLiteral("الضريبة"), TextStyle::BodyMedium, grey(), card),
                    text(helpers::formatCurrency(m_sale.tax, currency), TextStyle::BodyMedium, ink(), card)));
    }
    // The total row is always shown, in a larger style than the rest.
    column->addWidget(
        endsRow(card, "receiptTotalRow", text(QStringLiteral("الإجمالي"), TextStyle::TitleLarge, ink(), card),
                text(helpers::formatCurrency(m_sale.totalAmount, currency), TextStyle::TitleLarge, ink(), card)));
    // What was handed over and the change, when the cashier typed an amount.
    const QList<SalePaymentRow> payments = m_sale.paymentRows();
    // The first payment row is named receiptPaidRow and every later one receiptChangeRow. A sale
    // with two payment rows shows paid, then change.
    for (qsizetype i = 0; i < payments.size(); ++i) {
        column->addWidget(
            endsRow(card, i == 0 ? "receiptPaidRow" : "receiptChangeRow",
                    text(payments[i].label, TextStyle::BodyMedium, grey(), card),
                    text(helpers::formatCurrency(payments[i].amount, currency), TextStyle::BodyMedium, ink(), card)));
    }
    column->addWidget(new PaperRule(card));
    column->addWidget(text(QStringLiteral("شكراً لتسوقكم معنا!"), TextStyle::BodyMedium, grey(), card, Qt::AlignCenter));

    // takeWidget hands back the previous paper, which is null on the first build, where delete
    // does nothing. Deleting it frees the old card and its labels before the new paper goes in.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(paper);
}

QCoro::Task<void> ReceiptScreen::print()
{
    // m_outputRunning is shared with savePdf, so a second print or save request is ignored while
    // either is running.
    if (m_outputRunning)
        co_return;
    QPointer<ReceiptScreen> self(this);
    m_outputRunning = true;
    try {
        auto printing = DocumentOutput::printReceipt(m_context, this, m_sale, m_items);
        co_await printing;
    } catch (const std::exception& e) {
        const QString reason = failures::reasonInArabic(e, "printing a receipt");
        if (self)
            showMessage(this, QStringLiteral("تعذرت الطباعة: ") + reason);
    }
    // The flag is reset after both success and failure, but only if the screen still exists.
    if (self)
        m_outputRunning = false;
}

QCoro::Task<void> ReceiptScreen::savePdf()
{
    if (m_outputRunning)
        co_return;
    QPointer<ReceiptScreen> self(this);
    m_outputRunning = true;
    try {
        auto saving = DocumentOutput::saveReceiptPdf(m_context, this, m_sale, m_items);
        co_await saving;
    } catch (const std::exception& e) {
        const QString reason = failures::reasonInArabic(e, "saving a receipt");
        if (self)
            showMessage(this, QStringLiteral("تعذر حفظ الملف: ") + reason);
    }
    if (self)
        m_outputRunning = false;
}

QCoro::Task<void> ReceiptScreen::printThermal()
{
    // Thermal printing from the screen never asks for a drawer pulse. The task is returned as it
    // is, without waiting for it here.
    return printOnReceiptPrinter(m_context, this, m_sale, m_items, false);
}

QCoro::Task<void> ReceiptScreen::printOnReceiptPrinter(AppContext context, QPointer<QWidget> anchor, Sale sale,
                                                       QList<SaleItem> items, bool openDrawer)
{
    // The printer configuration is read when the call is made. With no printer kind set, nothing
    // is printed and no message is shown.
    const PrinterConfig config = context.settings.printer();
    if (config.kind == PrinterConfig::Kind::None)
        co_return;
    // The message belongs to the window: the page that started the print may
    // be gone when the printer answers.
    QPointer<QWidget> window = anchor ? anchor->window() : nullptr;
    const ReceiptShop shop = ReceiptShop::fromSettings(context.settings);
    ThermalOptions options;
    options.widthDots = config.widthDots;
    options.cut = config.cut;
    options.openDrawer = openDrawer;
    options.drawerPin = config.drawerPin;
    QString reason;
    try {
        // The job is built inside a callable that holds its own copies of sale, items, shop and
        // options, so it does not depend on the screen.
        auto printing = context.printer.print(
            config, [sale, items, shop, options] { return ThermalReceipt::job(sale, items, shop, options); });
        co_await printing;
        // Success returns at once, so the message below is reached only after a failure.
        co_return;
    } catch (const PrinterNotReadyError& e) {
        // The receipt was refused before a byte of it went out, its drawer
        // pulse with it; the cash still has to go in, so the pulse goes alone.
        reason = failures::reasonInArabic(e, "printing a receipt");
        if (openDrawer)
            openCashDrawer(context, window);
    } catch (const std::exception& e) {
        // Any other failure gets only the message. No separate drawer pulse is sent.
        reason = failures::reasonInArabic(e, "printing a receipt");
    }
    // If the window is gone, the failure is dropped without a message.
    if (!window)
        co_return;
    // Stays until answered: the cashier may be busy with the next customer.
    showMessage(window, QStringLiteral("تعذرت طباعة الإيصال: ") + reason, MessageLife::UntilDismissed,
                MessageAction{QStringLiteral("إعادة الطباعة"), [context, window, sale, items] {
                                  printOnReceiptPrinter(context, window, sale, items, false);
                              }});
}

QCoro::Task<void> ReceiptScreen::openCashDrawer(AppContext context, QPointer<QWidget> anchor)
{
    const PrinterConfig config = context.settings.printer();
    if (config.kind == PrinterConfig::Kind::None)
        co_return;
    // As with printing, the message goes to the window of the anchor, and is skipped if that
    // window has been destroyed by the time the printer answers.
    QPointer<QWidget> window = anchor ? anchor->window() : nullptr;
    QString reason;
    try {
        auto opening = context.printer.openDrawer(config);
        co_await opening;
        co_return;
    } catch (const std::exception& e) {
        reason = failures::reasonInArabic(e, "opening the cash drawer");
    }
    if (window)
        showMessage(window, QStringLiteral("تعذر فتح الدرج: ") + reason);
}

void ReceiptScreen::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // KeypadModifier is masked off so keypad Enter counts like Return, while Enter with Ctrl,
    // Shift or Alt is passed on to Page.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier) {
        // An Enter no focused action took (a focused button presses itself)
        // is "done".
        finish(true);
        event->accept();
        return;
    }
    Page::keyPressEvent(event);
}

void ReceiptScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    QPointer<QWidget> done = m_doneButton;
    // Focus moves to Done on the next event loop turn, after the screen has finished showing, so a
    // plain Enter presses it. The QPointer check skips this if the button is gone.
    QTimer::singleShot(0, this, [done] {
        if (done)
            done->setFocus();
    });
}
