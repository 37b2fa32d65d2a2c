/*
 * Runs the last step of a sale for a list of cart lines. Lines are shown on one side; on the other
 * are customer search and choice, payment method, seller, quick and manual discounts, and the
 * amount paid, above a totals pane with the confirm button. Every control writes its text into
 * m_amounts and calls refresh, which redraws totals, lit chip, field messages and button states
 * from those amounts alone. confirm stores the sale, switches the stacked view to the success
 * view, prints or opens the drawer, remembers the seller and pushes a receipt page. m_storing
 * blocks input while a store runs, and m_done blocks confirm and the shortcuts once it has ended;
 * applyWidth switches between a side-by-side and a stacked layout.
 */
#include "ui/screens/selling/checkout_screen.h"

#include "core/base/helpers.h"
#include "core/db/areas/catalogue_service.h"
#include "core/db/areas/sales_service.h"
#include "core/db/data_problem.h"
#include "core/db/database_service.h"
#include "core/settings/settings_service.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/chip.h"
#include "ui/kit/drop_down.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/search_field.h"
#include "ui/kit/text_field.h"
#include "ui/kit/text_label.h"
#include "ui/screens/selling/found_more_note.h"
#include "ui/screens/selling/receipt_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// Pages wider than kWideLayout pixels put the summary beside the lines at kSummaryWidth; narrower
// ones stack it under them. A customer search lists at most kCustomerLimit matches.
constexpr int kWideLayout = 900;
constexpr int kSummaryWidth = 360;
constexpr int kCustomerLimit = 50;
// The index of "no discount" in the chip row: after the percentages.
constexpr int kNoDiscountChip = int(std::size(CheckoutAmounts::kQuickPercents));

// With AlignAbsolute, left and right mean the physical sides whatever the layout direction, so
// leading is always the left edge and trailing the right.
constexpr Qt::Alignment kLeading = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
constexpr Qt::Alignment kTrailing = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;

TextLabel* text(const QString& value, TextStyle style, QWidget* parent, TextColor color = {},
                Qt::Alignment alignment = kLeading)
{
    auto* label = new TextLabel(value, style, color, parent);
    label->setAlignment(alignment);
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    return line;
}

// The content follows the area's width and horizontal scrolling is off, so the cards always fit
// the column's width.
QScrollArea* scrollOver(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

// FieldProblem::None gives an empty string; refresh passes that string to the field as its
// validation message.
QString problemText(CheckoutAmounts::FieldProblem problem)
{
    switch (problem) {
    case CheckoutAmounts::FieldProblem::Negative:
        return QStringLiteral("لا يقبل مبلغاً سالباً");
    case CheckoutAmounts::FieldProblem::NotFinite:
        return QStringLiteral("المبلغ كبير جداً");
    case CheckoutAmounts::FieldProblem::TotalNotAbove0:
        return QStringLiteral("الخصم أكبر من قيمة الفاتورة");
    case CheckoutAmounts::FieldProblem::NotANumber:
        return QStringLiteral("اكتب المبلغ بالأرقام");
    case CheckoutAmounts::FieldProblem::BelowTotal:
        return QStringLiteral("المبلغ أقل من الإجمالي");
    case CheckoutAmounts::FieldProblem::None:
        break;
    }
    return QString();
}

// The shop's server does not answer: nothing was stored, and the cart waits
// for the connection to come back.
const QString kOffline =
    QStringLiteral("لا اتصال بخادم قاعدة البيانات، فلم يُحفظ البيع؛ السلة محفوظة، فأكّد البيع عند عودة الاتصال");

// Under the paid field, across the summary, when less than the total is
// typed and nobody is to owe the rest: what the cashier can do.
const QString kBelowTotalAdvice =
    QStringLiteral("حصّل المبلغ كاملاً أو امسح الحقل، أو اختر عميلاً ليُسجَّل المتبقي ديناً عليه");

// One line of the sale: name, variant, quantity × price, and the line total.
Card* lineCard(const SaleItem& line, const QString& currency, QWidget* parent)
{
    auto* card = new Card(parent);
    card->setObjectName(QStringLiteral("checkoutLine"));
    card->setPadding(14);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    card->contentLayout()->addLayout(row);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    TextLabel* name = text(line.productName, TextStyle::TitleSmall, card);
    name->setObjectName(QStringLiteral("lineName"));
    texts->addWidget(name);
    // The variant row is added only when the line has a variant label.
    const QString variant = line.variantLabel();
    if (!variant.isEmpty()) {
        TextLabel* label = text(variant, TextStyle::BodySmall, card, TextColor::Role::Highlight);
        label->setObjectName(QStringLiteral("lineVariant"));
        texts->addWidget(label);
    }
    TextLabel* quantity =
        text(QString::number(line.quantity) + QStringLiteral(" × ") + helpers::formatCurrency(line.unitPrice, currency),
             TextStyle::BodySmall, card, TextColor::Role::TextSecondary);
    quantity->setObjectName(QStringLiteral("lineQuantity"));
    texts->addWidget(quantity);
    row->addLayout(texts, 1);
    // The line total comes in cents and goes through money::fromCents before formatting. The unit
    // price above is passed to formatCurrency as it is.
    TextLabel* amount = text(helpers::formatCurrency(money::fromCents(line.total()), currency), TextStyle::TitleSmall,
                             card, TextColor::Role::TextPrimary, kTrailing);
    amount->setObjectName(QStringLiteral("lineAmount"));
    row->addWidget(amount);
    card->setAccessibleName(line.productName);
    return card;
}

} // namespace

QStringList CheckoutScreen::paymentMethods()
{
    // Order matters: printStoredSale treats the first method as cash when deciding whether to open
    // the drawer.
    return {QStringLiteral("نقدي"), QStringLiteral("بطاقة"), QStringLiteral("تحويل بنكي"), QStringLiteral("آجل")};
}

// m_amounts is built from m_lines, the list moved into this page, not from the parameter, which
// has been moved from. The tax rate is read from settings once, here.
CheckoutScreen::CheckoutScreen(const AppContext& context, QList<SaleItem> lines, QWidget* parent)
    : Page(QStringLiteral("إنهاء البيع"), parent)
    , m_context(context)
    , m_lines(std::move(lines))
    , m_amounts(SaleItem::totalOf(m_lines), context.settings.get(settings::kTaxRate))
{
    setObjectName(QStringLiteral("checkout_screen"));

    m_views = new QStackedWidget;
    m_views->setAttribute(Qt::WA_StyledBackground, true);
    m_views->setProperty("page", true);
    // View 0 is the form and view 1 the success view; confirm switches to 1 once the sale is
    // stored.
    m_views->addWidget(buildForm());
    m_views->addWidget(buildSuccess());
    setBody(m_views);

    // In the title bar: always in sight, before the sale and after it (a
    // receipt whose printing failed has not opened the drawer either).
    m_drawer =
        new KitButton(QStringLiteral("فتح الدرج"), QStringLiteral("point_of_sale"), KitButton::Variant::Outlined, this);
    m_drawer->setObjectName(QStringLiteral("openDrawerButton"));
    m_drawer->setDense(true);
    m_drawer->setAccessibleName(QStringLiteral("فتح الدرج"));
    connect(m_drawer, &QAbstractButton::clicked, this, [this] { openDrawer(); });
    addAction(m_drawer);

    // Both the main Return and the keypad Enter keys confirm. Every shortcut goes through
    // addShortcut, so none of them acts after the sale is done.
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { confirm(); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), [this] { confirm(); });
    addShortcut(QKeySequence(Qt::Key_F8), [this] { payExactTotal(); });
    // As in the till, F3 goes to the search: here the customer's.
    addShortcut(QKeySequence(Qt::Key_F3), [this] {
        m_customerSearch->setFocus();
        m_customerSearch->lineEdit()->selectAll();
        keepCustomerInSight();
    });
    // Alt+0 picks percent 0, the same as the last chip, "no discount". Alt+1, Alt+2, … map to
    // kQuickPercents in order: Alt+2 picks kQuickPercents[1]. This relies on Qt's digit keys
    // having consecutive codes.
    addShortcut(QKeySequence(Qt::ALT | Qt::Key_0), [this] { chooseQuickDiscount(0); });
    for (int i = 0; i < kNoDiscountChip; ++i) {
        const int percent = CheckoutAmounts::kQuickPercents[i];
        addShortcut(QKeySequence(Qt::ALT | (Qt::Key_1 + i)), [this, percent] { chooseQuickDiscount(percent); });
    }

    // Any settings change reruns refresh, which reads the currency and the printer setup again;
    // the tax rate read above is not read again.
    connect(&m_context.settings, &SettingsService::changed, this, [this] { refresh(); });
    refresh();
    applyWidth();
    // The task is started and not awaited; it fills the customer list with the first matches for
    // an empty search.
    loadCustomers(QString());
}

void CheckoutScreen::addShortcut(const QKeySequence& keys, std::function<void()> action)
{
    auto* shortcut = new QShortcut(keys, this);
    // The shortcuts fire only while focus is inside this page, so other pages on the stack keep
    // these keys.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, action] {
        if (!m_done)
            action();
    });
}

QWidget* CheckoutScreen::buildForm()
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("checkoutForm"));
    // The direction set here is only a start; applyWidth sets it from the page's width on every
    // resize.
    m_split = new QBoxLayout(QBoxLayout::LeftToRight, form);
    m_split->setContentsMargins(0, 0, 0, 0);
    m_split->setSpacing(0);

    QWidget* linesPanel = buildLines(form);
    m_linesScroll = scrollOver(linesPanel, form);
    m_linesScroll->setObjectName(QStringLiteral("checkoutLines"));
    m_split->addWidget(m_linesScroll, 1);

    // The summary: its fields scroll, the totals and the confirm button stay
    // in sight under them whatever the window's height.
    m_summaryColumn = new QWidget(form);
    m_summaryColumn->setObjectName(QStringLiteral("summaryColumn"));
    auto* summaryLayout = new QVBoxLayout(m_summaryColumn);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    summaryLayout->setSpacing(0);
    QWidget* summary = buildSummary(m_summaryColumn);
    m_summaryScroll = scrollOver(summary, m_summaryColumn);
    m_summaryScroll->setObjectName(QStringLiteral("checkoutSummary"));
    summaryLayout->addWidget(m_summaryScroll, 1);
    summaryLayout->addWidget(buildTotals(m_summaryColumn));
    m_split->addWidget(m_summaryColumn);
    return form;
}

QWidget* CheckoutScreen::buildLines(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setProperty("page", true);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    const QString currency = m_context.settings.get(settings::kCurrency);
    for (const SaleItem& line : m_lines)
        column->addWidget(lineCard(line, currency, panel));
    column->addStretch(1);
    return panel;
}

CheckoutScreen::TotalRow CheckoutScreen::addTotalRow(QBoxLayout* layout, QWidget* parent, const char* name,
                                                     TextStyle style)
{
    // Label and amount start empty. The caller sets fixed labels, and refresh fills in amounts and
    // any labels that change.
    TotalRow row;
    row.row = new QWidget(parent);
    row.row->setObjectName(QString::fromLatin1(name));
    auto* line = new QHBoxLayout(row.row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    row.label = text(QString(), style, row.row, TextColor::Role::TextSecondary);
    row.label->setObjectName(QStringLiteral("rowLabel"));
    line->addWidget(row.label, 1);
    row.amount = text(QString(), style, row.row, TextColor::Role::TextPrimary, kTrailing);
    row.amount->setObjectName(QStringLiteral("rowAmount"));
    line->addWidget(row.amount);
    layout->addWidget(row.row);
    return row;
}

QWidget* CheckoutScreen::buildSummary(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("summaryPanel"));
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setProperty("page", true);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    column->addWidget(text(QStringLiteral("تفاصيل الفاتورة"), TextStyle::TitleMedium, panel));

    // The customer: a search over the customers, then the choice among those found.
    m_customerSearch = new SearchField(QStringLiteral("ابحث عن عميل..."), panel);
    m_customerSearch->setObjectName(QStringLiteral("customerSearch"));
    m_customerSearch->setToolTip(QStringLiteral("ابحث عن عميل... (F3)"));
    column->addWidget(m_customerSearch);
    // Each keystroke starts a new search; loadCustomers drops the answers of all but the latest
    // one.
    connect(m_customerSearch, &TextField::textChanged, this, [this](const QString& value) { loadCustomers(value); });
    // The filter lets Up, Down and Enter in the search box act on the customer list and the paid
    // field (see eventFilter).
    m_customerSearch->lineEdit()->installEventFilter(this);
    m_customer = new DropDown(QStringLiteral("العميل (اختياري)"), QStringLiteral("person_outline"), panel);
    m_customer->setObjectName(QStringLiteral("customerChoice"));
    // This item has no data, which chooseCustomerAt reads as no customer.
    m_customer->addItem(QStringLiteral("بدون عميل"));
    column->addWidget(m_customer);
    connect(m_customer, &DropDown::currentIndexChanged, this, [this](int index) {
        // While loadCustomers rebuilds the list, index changes are ignored; it applies the final
        // choice itself once at the end.
        if (!m_fillingCustomers)
            chooseCustomerAt(index);
    });
    m_customerNote = text(QString(), TextStyle::BodySmall, panel, TextColor::Role::TextSecondary);
    m_customerNote->setObjectName(QStringLiteral("customerNote"));
    m_customerNote->setWordWrap(true);
    m_customerNote->hide();
    column->addWidget(m_customerNote);

    m_method = new DropDown(QStringLiteral("طريقة الدفع"), QStringLiteral("payment"), panel);
    m_method->setObjectName(QStringLiteral("paymentMethod"));
    for (const QString& method : paymentMethods())
        m_method->addItem(method, method);
    column->addWidget(m_method);

    m_seller = new TextField(QStringLiteral("اسم البائع (اختياري)"), QStringLiteral("person"), panel);
    m_seller->setObjectName(QStringLiteral("sellerField"));
    // Prefilled with the seller of the last confirmed sale, which confirm saves under the same
    // key.
    m_seller->setText(m_context.settings.get(settings::kLastSeller));
    column->addWidget(m_seller);

    column->addWidget(text(QStringLiteral("خصم سريع"), TextStyle::TitleSmall, panel));
    m_chips = new ChipRow(panel);
    m_chips->setObjectName(QStringLiteral("quickDiscounts"));
    m_chips->setScrollable(false);
    m_chips->setSelectedColor(Kit::theme().highlight());
    QStringList labels;
    for (int percent : CheckoutAmounts::kQuickPercents)
        labels << QString::number(percent) + QLatin1Char('%');
    labels << QStringLiteral("بدون خصم");
    // No chip is lit at first; refresh lights the one that matches the discount.
    m_chips->setItems(labels, -1);
    for (int i = 0; i < m_chips->count(); ++i) {
        // Chips before kNoDiscountChip carry their percentage and the last chip carries 0. The
        // object name and the Alt digit in the tooltip match the shortcuts: chip i shows
        // Alt+(i+1), and the last chip is discountChip0 with Alt+0.
        const int percent = i < kNoDiscountChip ? CheckoutAmounts::kQuickPercents[i] : 0;
        Chip* chip = m_chips->chip(i);
        chip->setObjectName(QStringLiteral("discountChip%1").arg(percent));
        chip->setToolTip(labels.at(i) + QStringLiteral(" (Alt+%1)").arg(i < kNoDiscountChip ? i + 1 : 0));
        connect(chip, &QAbstractButton::clicked, this, [this, percent] { chooseQuickDiscount(percent); });
    }
    // The selected color is taken from the theme again whenever the theme changes.
    Kit::onThemeChanged(m_chips, [chips = m_chips] { chips->setSelectedColor(Kit::theme().highlight()); });
    column->addWidget(m_chips);

    m_discount = new TextField(QStringLiteral("خصم يدوي (اختياري)"), QStringLiteral("discount"), panel);
    m_discount->setObjectName(QStringLiteral("discountField"));
    m_discount->setKeyboard(TextField::Keyboard::Number);
    column->addWidget(m_discount);
    connect(m_discount, &TextField::textChanged, this, [this](const QString& value) {
        // The raw text goes to m_amounts, which parses it and judges it; refresh then shows the
        // result and any problem.
        m_amounts.setManualDiscountText(value);
        refresh();
    });

    auto* paidRow = new QHBoxLayout;
    paidRow->setSpacing(8);
    m_paid = new TextField(QStringLiteral("المبلغ المدفوع"), QStringLiteral("payments"), panel);
    m_paid->setObjectName(QStringLiteral("paidField"));
    m_paid->setKeyboard(TextField::Keyboard::Number);
    paidRow->addWidget(m_paid, 1);
    // Typing a paid amount also scrolls it into sight, since the advice under it may have just
    // appeared.
    connect(m_paid, &TextField::textChanged, this, [this](const QString& value) {
        m_amounts.setPaidText(value);
        refresh();
        keepPaymentInSight();
    });
    m_exact = new KitButton(QStringLiteral("المبلغ بالضبط"), KitButton::Variant::Outlined, panel);
    m_exact->setObjectName(QStringLiteral("exactTotalButton"));
    m_exact->setDense(true);
    m_exact->setToolTip(QStringLiteral("المبلغ بالضبط (F8)"));
    paidRow->addWidget(m_exact, 0, Qt::AlignTop);
    connect(m_exact, &QAbstractButton::clicked, this, [this] { payExactTotal(); });
    column->addLayout(paidRow);
    // Hidden until refresh finds the paid amount below the total with no customer to owe the rest.
    m_paidAdvice = text(QString(), TextStyle::BodySmall, panel, TextColor::Role::Danger);
    m_paidAdvice->setObjectName(QStringLiteral("paidAdvice"));
    m_paidAdvice->setWordWrap(true);
    m_paidAdvice->hide();
    column->addWidget(m_paidAdvice);

    column->addStretch(1);
    return panel;
}

QWidget* CheckoutScreen::buildTotals(QWidget* parent)
{
    auto* pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("totalsPane"));
    pane->setAttribute(Qt::WA_StyledBackground, true);
    pane->setProperty("page", true);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(20, 0, 20, 16);
    column->setSpacing(10);
    column->addWidget(divider(pane));

    auto* totals = new Card(pane);
    totals->setObjectName(QStringLiteral("totalsBox"));
    totals->setPadding(12);
    QVBoxLayout* box = totals->contentLayout();
    box->setSpacing(6);
    m_subtotalRow = addTotalRow(box, totals, "subtotalRow", TextStyle::BodyLarge);
    m_subtotalRow.label->setText(QStringLiteral("الإجمالي الفرعي"));
    m_taxRow = addTotalRow(box, totals, "taxRow", TextStyle::BodyLarge);
    m_discountRow = addTotalRow(box, totals, "discountRow", TextStyle::BodyLarge);
    m_discountRow.label->setText(QStringLiteral("الخصم"));
    // The amount is shown in the danger color, and refresh puts "- " in front of it.
    m_discountRow.amount->setTextColor(TextColor::Role::Danger);
    box->addWidget(divider(totals));
    m_totalRow = addTotalRow(box, totals, "totalRow", TextStyle::TitleLarge);
    m_totalRow.label->setText(QStringLiteral("الإجمالي"));
    m_totalRow.label->setTextColor(TextColor::Role::TextPrimary);
    // This row's label is set in refresh, as change or amount owed depending on the sign of the
    // change.
    m_paymentRow = addTotalRow(box, totals, "paymentRow", TextStyle::BodyLarge);
    column->addWidget(totals);

    m_confirm = new KitButton(QStringLiteral("تأكيد البيع"), QStringLiteral("check"), KitButton::Variant::Filled, pane);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setFixedHeight(50);
    m_confirm->setToolTip(QStringLiteral("تأكيد البيع (Enter)"));
    connect(m_confirm, &QAbstractButton::clicked, this, [this] { confirm(); });
    column->addWidget(m_confirm);
    return pane;
}

QWidget* CheckoutScreen::buildSuccess()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("successView"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addStretch(1);
    auto* check = new IconView(QStringLiteral("check_circle"), 96, Kit::theme().available(), view);
    check->setObjectName(QStringLiteral("successMark"));
    Kit::onThemeChanged(check, [check] { check->setColor(Kit::theme().available()); });
    column->addWidget(check, 0, Qt::AlignHCenter);
    column->addWidget(text(QStringLiteral("تمت العملية بنجاح!"), TextStyle::HeadlineSmall, view, {}, Qt::AlignCenter));
    m_successTotal = text(QString(), TextStyle::TitleLarge, view, TextColor::Role::Highlight, Qt::AlignCenter);
    m_successTotal->setObjectName(QStringLiteral("successTotal"));
    column->addWidget(m_successTotal);
    auto* done = new KitButton(QStringLiteral("تم"), QStringLiteral("check"), KitButton::Variant::Filled, view);
    done->setObjectName(QStringLiteral("successDoneButton"));
    done->setMinimumWidth(200);
    // Ends the page with result true, just as the receipt page does when it returns true.
    connect(done, &QAbstractButton::clicked, this, [this] { finish(true); });
    column->addWidget(done, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return view;
}

QString CheckoutScreen::amountText(money::Cents cents) const
{
    // The currency is read on every call, so a settings change shows at the next refresh.
    return helpers::formatCurrency(money::fromCents(cents), m_context.settings.get(settings::kCurrency));
}

void CheckoutScreen::refresh()
{
    m_subtotalRow.amount->setText(amountText(m_amounts.subtotal()));

    // The tax and discount rows show only when their amount is above zero.
    m_taxRow.row->setVisible(m_amounts.tax() > 0);
    m_taxRow.label->setText(QStringLiteral("الضريبة (") + QString::number(m_amounts.taxRate(), 'f', 1)
                            + QStringLiteral("%)"));
    m_taxRow.amount->setText(amountText(m_amounts.tax()));

    m_discountRow.row->setVisible(m_amounts.discount() > 0);
    m_discountRow.amount->setText(QStringLiteral("- ") + amountText(m_amounts.discount()));

    m_totalRow.amount->setText(amountText(m_amounts.total()));

    m_paymentRow.row->setVisible(m_amounts.showsPaymentRow());
    // A change of zero or more shows "change" in the available color. A negative one shows the
    // amount due instead, in the danger color.
    const bool change = m_amounts.change() >= 0;
    m_paymentRow.label->setText(change ? QStringLiteral("الباقي") : QStringLiteral("المتبقي عليه"));
    m_paymentRow.amount->setText(amountText(change ? m_amounts.change() : m_amounts.due()));
    m_paymentRow.amount->setTextColor(change ? TextColor::Role::Available : TextColor::Role::Danger);

    // The lit chip follows the discount, whichever control set it.
    const std::optional<int> lit = m_amounts.litPercent();
    int index = -1;
    if (lit == 0) {
        index = kNoDiscountChip;
    } else if (lit) {
        for (int i = 0; i < kNoDiscountChip; ++i) {
            if (CheckoutAmounts::kQuickPercents[i] == *lit)
                index = i;
        }
    }
    m_chips->setCurrentIndex(index);

    m_discount->setValidationMessage(problemText(m_amounts.discountProblem()));
    m_paid->setValidationMessage(problemText(m_amounts.paidProblem()));
    const bool belowTotal = m_amounts.paidProblem() == CheckoutAmounts::FieldProblem::BelowTotal;
    m_paidAdvice->setText(belowTotal ? kBelowTotalAdvice : QString());
    m_paidAdvice->setVisible(belowTotal);
    // Confirm stays off while a store runs even when the amounts allow it, so one press cannot
    // store twice.
    m_confirm->setEnabled(m_amounts.canConfirm() && !m_storing);
    m_exact->setEnabled(m_amounts.total() > 0);
    // The drawer button works only when a receipt printer is set and no drawer opening is running;
    // its tooltip tells why when no printer is set.
    const bool printerSet = m_context.settings.printer().kind != PrinterConfig::Kind::None;
    m_drawer->setEnabled(printerSet && !m_drawerRunning);
    m_drawer->setToolTip(printerSet ? QStringLiteral("فتح الدرج")
                                    : QStringLiteral("لم تُحدَّد طابعة إيصالات في الإعدادات"));
}

void CheckoutScreen::keepPaymentInSight()
{
    // On a short screen the summary is taller than the window and the
    // amount paid sits low in it: what the cashier types, what it leaves owed
    // and why it cannot be taken must never be below the visible area.
    QTimer::singleShot(0, this, [this] {
        if (m_done)
            return;
        if (m_customerSearch->lineEdit()->hasFocus()) {
            // Typing a customer's name: the box and the match it picks stay
            // in sight; the totals below show what the customer owes.
            keepCustomerInSight();
            return;
        }
        // The advice is brought into view first and the paid field last, so when both cannot fit,
        // the field being typed in wins.
        if (m_paidAdvice->isVisibleTo(m_summaryScroll))
            m_summaryScroll->ensureWidgetVisible(m_paidAdvice, 0, 12);
        m_summaryScroll->ensureWidgetVisible(m_paid, 0, 12);
    });
}

void CheckoutScreen::keepCustomerInSight()
{
    // The search box goes last, so it is the one sure to be in view.
    m_summaryScroll->ensureWidgetVisible(m_customer, 0, 12);
    m_summaryScroll->ensureWidgetVisible(m_customerSearch, 0, 12);
}

void CheckoutScreen::chooseQuickDiscount(int percent)
{
    // Ignored while a store runs, so the stored sale matches the amounts that were confirmed.
    if (m_storing)
        return;
    m_amounts.chooseQuickDiscount(percent);
    refresh();
}

void CheckoutScreen::payExactTotal()
{
    // Setting the text fires textChanged, which feeds m_amounts and calls refresh. No change is
    // made while storing or when there is nothing to pay.
    if (m_storing || m_amounts.total() <= 0)
        return;
    m_paid->setText(QString::number(money::fromCents(m_amounts.total()), 'f', 2));
    m_paid->setFocus();
}

void CheckoutScreen::chooseCustomerAt(int index)
{
    // Customer items carry their id as data. The "no customer" item, or index -1 on an empty list,
    // gives an invalid QVariant and clears the choice.
    const QVariant data = m_customer->itemData(index);
    if (data.isValid()) {
        m_customerId = data.toLongLong();
        m_customerName = m_customer->itemText(index);
    } else {
        m_customerId.reset();
        m_customerName.clear();
    }
    // m_amounts is told whether someone is chosen; the advice text says a chosen customer lets the
    // rest of an underpayment stand as debt.
    m_amounts.setCustomerChosen(m_customerId.has_value());
    refresh();
    keepPaymentInSight();
}

std::optional<qint64> CheckoutScreen::chosenCustomer() const
{
    return m_customerId;
}

QCoro::Task<void> CheckoutScreen::loadCustomers(QString search)
{
    // Each await is followed by a check that the page still exists and that this is still the
    // latest search.
    QPointer<CheckoutScreen> self(this);
    CatalogueService& catalogue = m_context.catalogue;
    const int run = ++m_customerSearchRun;
    QList<Customer> found;
    const QString typed = search.trimmed();
    try {
        // One more than are shown tells whether the list is cut.
        auto loading = catalogue.searchCustomers(typed, kCustomerLimit + 1);
        found = co_await loading;
    } catch (const std::exception& e) {
        const QString reason = failures::reasonInArabic(e, "searching customers");
        // A failed search shows its reason only if no later search has started; the list stays as
        // it was.
        if (self && run == m_customerSearchRun)
            showMessage(this, reason);
        co_return;
    }
    // A later search has started meanwhile: its answer is the one to show.
    if (!self || run != m_customerSearchRun)
        co_return;

    const bool cut = found.size() > kCustomerLimit;
    if (cut)
        found.resize(kCustomerLimit);
    // What is typed picks its best match, so the cashier sees whom the sale
    // goes to without opening the list; Down and Up in the box go through
    // the others. An empty box keeps the choice.
    if (!typed.isEmpty() && !found.isEmpty() && found.constFirst().id) {
        m_customerId = *found.constFirst().id;
        m_customerName = found.constFirst().name;
    }

    m_fillingCustomers = true;
    m_customer->clear();
    m_customer->addItem(QStringLiteral("بدون عميل"));
    bool chosenListed = false;
    // If the chosen customer is not among the results, they are added right after "no customer",
    // so the choice never drops out of the list.
    for (const Customer& customer : found)
        chosenListed = chosenListed || (m_customerId && customer.id == m_customerId);
    // The chosen customer stays on offer, whatever the search finds.
    if (m_customerId && !chosenListed)
        m_customer->addItem(m_customerName, QVariant::fromValue(*m_customerId));
    for (const Customer& customer : found) {
        if (customer.id)
            m_customer->addItem(customer.name, QVariant::fromValue(*customer.id));
    }
    // The list is set to the chosen customer's id, or to index 0, "no customer", when none is
    // chosen.
    if (m_customerId)
        m_customer->setCurrentData(QVariant::fromValue(*m_customerId));
    else
        m_customer->setCurrentIndex(0);
    m_fillingCustomers = false;
    // The single call that applies the final choice to m_amounts and scrolls the payment into
    // sight.
    chooseCustomerAt(m_customer->currentIndex());

    // One note at most: no match for the text typed, else the cut-list note, else nothing, and the
    // label is hidden.
    if (!typed.isEmpty() && found.isEmpty())
        m_customerNote->setText(QStringLiteral("لا يوجد عميل بهذا الاسم"));
    else if (cut)
        m_customerNote->setText(selling::foundMoreNote(kCustomerLimit));
    else
        m_customerNote->clear();
    m_customerNote->setVisible(!m_customerNote->text().isEmpty());
}

QCoro::Task<void> CheckoutScreen::confirm()
{
    // A second press while storing, or after the sale is done, does nothing.
    if (m_storing || m_done)
        co_return;
    if (!m_amounts.canConfirm()) {
        // Focus to the field that holds the reason, if one does.
        if (!m_discount->validationMessage().isEmpty())
            m_discount->setFocus();
        else if (!m_paid->validationMessage().isEmpty())
            m_paid->setFocus();
        keepPaymentInSight();
        co_return;
    }
    // Checked before anything changes: the form and the cart stay as they are, and the cashier can
    // confirm again once the connection is back.
    if (!m_context.db.isOnline()) {
        showMessage(this, kOffline);
        co_return;
    }
    QPointer<CheckoutScreen> self(this);
    SalesService& sales = m_context.sales;
    SettingsService& settings = m_context.settings;

    // One press, one sale: nothing confirms or leaves until the store ends.
    m_storing = true;
    setBackEnabled(false);
    m_confirm->setBusy(true);
    refresh();

    const std::optional<qint64> customerId = chosenCustomer();
    const QString seller = m_seller->text().trimmed();
    Sale sale = m_amounts.buildSale(customerId, m_method->currentText(), seller, QDateTime::currentDateTime());
    // Every confirmation of this page carries the same id: a sale whose answer
    // was lost on the way is not stored again when confirmed again.
    sale.uuid = m_saleUuid;
    // Only a chosen customer can owe; without one, unpaid is always 0.
    const double unpaid = customerId ? money::fromCents(m_amounts.unpaid()) : 0.0;
    // The lines are copied before the await, so the store works on the list as it was at confirm
    // time.
    const QList<SaleItem> lines = m_lines;
    Sale stored;
    try {
        auto storing = sales.storeSale(sale, lines, customerId, unpaid);
        stored = co_await storing;
    } catch (const std::exception& e) {
        const QString reason = failures::reasonInArabic(e, "storing a sale");
        if (!self)
            co_return;
        // Nothing was stored: the form stays as it was and may be confirmed again.
        m_storing = false;
        setBackEnabled(true);
        m_confirm->setBusy(false);
        refresh();
        if (classifyDataProblem(e) == DataProblem::ServerUnreachable)
            showMessage(this, kOffline);
        else
            showMessage(this, QStringLiteral("فشل حفظ البيع: ") + reason);
        co_return;
    }
    if (!self)
        co_return;

    // The sale is stored: every way out of this page now empties the cart.
    setBackResult(true);
    m_storing = false;
    m_done = true;
    setBackEnabled(true);
    m_confirm->setBusy(false);
    m_successTotal->setText(helpers::formatCurrency(stored.totalAmount, settings.get(settings::kCurrency)));
    setTitle(QStringLiteral("تم البيع"));
    // The success view replaces the form, and focus moves to its done button, so Enter finishes
    // the page.
    m_views->setCurrentIndex(1);
    if (QWidget* done = findChild<QWidget*>(QStringLiteral("successDoneButton")))
        done->setFocus();
    // Printing does not wait, so the receipt page opens at once.
    printStoredSale(stored);

    // The seller is saved only when one was typed; a failure to save is just logged.
    if (!seller.isEmpty()) {
        // Best effort: the sale stands whether or not the name is kept.
        try {
            settings.set(settings::kLastSeller, seller);
        } catch (const std::exception& e) {
            failures::logFailure(e, "remembering the seller");
        }
    }
    // The receipt page is pushed by a task that confirm starts and does not await.
    showReceipt(stored);
}

void CheckoutScreen::printStoredSale(const Sale& sale)
{
    const PrinterConfig config = m_context.settings.printer();
    if (config.kind == PrinterConfig::Kind::None)
        return;
    // Cash is the first entry of paymentMethods. With auto-print the printer is told whether to
    // open the drawer. Without it, the drawer opens on its own only for a cash sale set to open
    // it.
    const bool cash = sale.paymentMethod == paymentMethods().constFirst();
    const bool drawer = cash && config.drawerForCash;
    // Neither waits: the printer's answer comes to the window's message bar.
    if (config.autoPrint) {
        ReceiptScreen::printOnReceiptPrinter(m_context, this, sale, m_lines, drawer);
    } else if (drawer) {
        openDrawer();
    }
}

QCoro::Task<void> CheckoutScreen::openDrawer()
{
    // Nothing happens without a printer or while an opening runs. m_drawerRunning turns the button
    // off until the opening ends, and if the page is destroyed meanwhile, nothing is touched after
    // the await.
    if (m_context.settings.printer().kind == PrinterConfig::Kind::None || m_drawerRunning)
        co_return;
    QPointer<CheckoutScreen> self(this);
    m_drawerRunning = true;
    refresh();
    auto opening = ReceiptScreen::openCashDrawer(m_context, this);
    co_await opening;
    if (!self)
        co_return;
    m_drawerRunning = false;
    refresh();
}

QCoro::Task<void> CheckoutScreen::showReceipt(Sale sale)
{
    QPointer<CheckoutScreen> self(this);
    // The receipt shows the stored sale with this page's lines. Only a result of true ends this
    // page; any other result leaves the success view up.
    auto* receipt = new ReceiptScreen(m_context, sale, m_lines);
    auto showing = PageStack::push(this, receipt);
    const std::optional<bool> result = co_await showing;
    if (!self)
        co_return;
    if (result == true)
        finish(true);
}

bool CheckoutScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_customerSearch->lineEdit() && event->type() == QEvent::KeyPress) {
        // In the customer search: Down and Up go through the customers found,
        // Enter takes the one shown and goes on to the amount paid.
        auto* press = static_cast<QKeyEvent*>(event);
        // The keypad modifier is masked out, so the number pad's arrows and Enter count as plain
        // keys.
        const bool plain = (press->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        const int key = press->key();
        if (plain && (key == Qt::Key_Down || key == Qt::Key_Up)) {
            // At either end of the list nothing moves, but the key is still consumed. A move fires
            // currentIndexChanged, which chooses that customer.
            const int next = m_customer->currentIndex() + (key == Qt::Key_Down ? 1 : -1);
            if (next >= 0 && next < m_customer->count())
                m_customer->setCurrentIndex(next);
            return true;
        }
        if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // The paid text is selected so that the next digits replace it.
            m_paid->setFocus();
            m_paid->lineEdit()->selectAll();
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

void CheckoutScreen::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Reached only by an Enter that no focused control consumed; once the sale is done it goes to
    // Page as usual.
    if (enter && modifiers == Qt::NoModifier && !m_done) {
        // An Enter no focused control took (a focused button presses itself)
        // confirms.
        confirm();
        event->accept();
        return;
    }
    Page::keyPressEvent(event);
}

void CheckoutScreen::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    applyWidth();
}

void CheckoutScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // The cashier types the amount paid first; everything else has a default.
    QPointer<TextField> paid = m_paid;
    QPointer<CheckoutScreen> self(this);
    // Deferred until the show has finished. Both pointers guard against the page or the field
    // being gone, and focus moves only when nothing inside the page holds it yet.
    QTimer::singleShot(0, this, [self, paid] {
        if (!self || !paid || self->m_done)
            return;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus == self || !self->isAncestorOf(focus))
            paid->setFocus();
        self->keepPaymentInSight();
    });
}

void CheckoutScreen::applyWidth()
{
    // m_split is null until buildForm has run.
    if (!m_split)
        return;
    // For example, a width of 1000 gives the side-by-side layout with a 360-pixel summary; 900 or
    // less stacks them.
    const bool wide = width() > kWideLayout;
    m_split->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (wide) {
        // setFixedWidth sets both the minimum and the maximum, so the stacked branch resets both.
        m_summaryColumn->setFixedWidth(kSummaryWidth);
        m_linesScroll->setMaximumHeight(QWIDGETSIZE_MAX);
        m_split->setStretchFactor(m_linesScroll, 1);
        m_split->setStretchFactor(m_summaryColumn, 0);
    } else {
        m_summaryColumn->setMinimumWidth(0);
        m_summaryColumn->setMaximumWidth(QWIDGETSIZE_MAX);
        // Above the summary the lines take what they need, up to a third of the page.
        const int needed = m_linesScroll->widget()->sizeHint().height() + 2;
        m_linesScroll->setMaximumHeight(std::max(120, std::min(needed, height() / 3)));
        m_split->setStretchFactor(m_linesScroll, 0);
        m_split->setStretchFactor(m_summaryColumn, 1);
    }
}
