/*
 * Builds the page that records a delivery of goods. The supplier list is read first; products are
 * then picked through dialogs into the draft m_draft, each draft line is shown as a LineCard, and
 * confirm() stores the whole delivery through the purchases service and closes the page. The flags
 * m_loading, m_adding, m_storing and m_done guard the entry points against overlapping steps, such
 * as a second picker, a second store, or edits while or after a delivery is stored. Cards are
 * rebuilt from the draft after every change, so a card's place in m_cards is its line's index in
 * the draft.
 */
#include "ui/screens/buying/purchase_screen.h"

#include "core/base/helpers.h"
#include "core/db/areas/catalogue_service.h"
#include "core/db/areas/purchases_service.h"
#include "core/db/data_problem.h"
#include "core/settings/settings_service.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/drop_down.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/states.h"
#include "ui/kit/text_field.h"
#include "ui/kit/text_label.h"
#include "ui/screens/selling/product_picker_dialog.h"
#include "ui/screens/selling/variant_picker_dialog.h"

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

namespace
{

// AlignAbsolute makes left and right the physical sides, even in a right-to-left layout.
constexpr Qt::Alignment kLeading = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
constexpr Qt::Alignment kTrailing = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
// The page keeps to a readable column on a wide window.
constexpr int kColumnWidth = 820;
constexpr int kQuantityWidth = 90;
constexpr int kCostWidth = 110;

const QString kConfirmText = QStringLiteral("تأكيد الاستلام");
const QString kNotStored = QStringLiteral("لم يُحفظ الاستلام: ");

// Makes a label owned by parent; without an alignment it sits at the left edge, centred
// vertically.
TextLabel* text(const QString& value, TextStyle style, QWidget* parent, TextColor color = {},
                Qt::Alignment alignment = kLeading)
{
    auto* label = new TextLabel(value, style, color, parent);
    label->setAlignment(alignment);
    return label;
}

// Holds `widget` in the middle of a row, at most the column's width.
QHBoxLayout* centred(QWidget* widget, int left, int top, int right, int bottom)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(left, top, right, bottom);
    widget->setMaximumWidth(kColumnWidth);
    row->addStretch(1);
    row->addWidget(widget, 100);
    row->addStretch(1);
    return row;
}

// Gives "label (keys)", used for the confirming button's tooltip.
QString withKey(const QString& label, const QString& keys)
{
    return label + QStringLiteral(" (") + keys + QLatin1Char(')');
}

} // namespace

namespace purchase
{

// One line of the delivery: the product (and its variant), the pieces and
// the cost per piece as typed, and a button that takes the line away.
class LineCard : public Card
{
public:
    // The fields start from the line's quantity and cost as text; the screen connects their
    // signals. The title, product name plus " - " and the variant when there is one, names the
    // card and describes each control, so assistive technology tells which line a field belongs
    // to.
    LineCard(const DeliveryLine& line, QWidget* parent)
        : Card(parent)
    {
        setObjectName(QStringLiteral("purchaseLine"));
        setPadding(14);
        const QString variant = line.variant ? line.variant->label() : QString();
        const QString title =
            variant.isEmpty() ? line.product.name : line.product.name + QStringLiteral(" - ") + variant;
        setAccessibleName(title);

        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        contentLayout()->addLayout(row);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addStretch(1);
        TextLabel* name = text(line.product.name, TextStyle::TitleSmall, this, TextColor::Role::TextPrimary);
        name->setObjectName(QStringLiteral("lineName"));
        // Elided so a long product name never pushes the fields out of the row.
        name->setElided(true);
        texts->addWidget(name);
        if (!variant.isEmpty()) {
            TextLabel* label = text(variant, TextStyle::BodySmall, this, TextColor::Role::Primary);
            label->setObjectName(QStringLiteral("lineVariant"));
            texts->addWidget(label);
        }
        texts->addStretch(1);
        row->addLayout(texts, 1);

        m_quantity = new TextField(QStringLiteral("الكمية"), QString(), this);
        m_quantity->setObjectName(QStringLiteral("quantityField"));
        m_quantity->setKeyboard(TextField::Keyboard::Number);
        // Fixed widths keep the fields of every line in the same columns.
        m_quantity->setFixedWidth(kQuantityWidth);
        m_quantity->setText(line.quantity);
        m_quantity->lineEdit()->setAccessibleDescription(title);
        row->addWidget(m_quantity, 0, Qt::AlignTop);

        m_cost = new TextField(QStringLiteral("سعر الشراء"), QString(), this);
        m_cost->setObjectName(QStringLiteral("unitCostField"));
        m_cost->setKeyboard(TextField::Keyboard::Number);
        m_cost->setFixedWidth(kCostWidth);
        m_cost->setText(line.unitCost);
        m_cost->lineEdit()->setAccessibleDescription(title);
        row->addWidget(m_cost, 0, Qt::AlignTop);

        m_remove = new IconButton(QStringLiteral("close"), QStringLiteral("حذف"), this);
        m_remove->setObjectName(QStringLiteral("removeLineButton"));
        m_remove->setAccessibleName(QStringLiteral("حذف"));
        m_remove->setAccessibleDescription(title);
        m_remove->setFocusPolicy(Qt::StrongFocus);
        row->addWidget(m_remove, 0, Qt::AlignVCenter);
        applyTheme();
        Kit::onThemeChanged(this, [this] { applyTheme(); });
    }

    TextField* quantity() const { return m_quantity; }
    TextField* cost() const { return m_cost; }
    IconButton* removeButton() const { return m_remove; }

private:
    // Called again on each theme change so the remove icon keeps the look's danger colour.
    void applyTheme() { m_remove->setColor(Kit::theme().danger()); }

    TextField* m_quantity = nullptr;
    TextField* m_cost = nullptr;
    IconButton* m_remove = nullptr;
};

} // namespace purchase

using purchase::LineCard;

// Three pages share one stack: loading while suppliers are read, a problem state with retry when
// reading fails, and the content once they are in. The content is built once; only the supplier
// list is refilled on retry.
PurchaseScreen::PurchaseScreen(const AppContext& context, std::optional<Supplier> supplier, QWidget* parent)
    : Page(QStringLiteral("استلام بضاعة"), parent)
    , m_context(context)
    , m_supplier(std::move(supplier))
{
    setObjectName(QStringLiteral("purchase_screen"));

    m_stack = new QStackedWidget;
    m_stack->setAttribute(Qt::WA_StyledBackground, true);
    m_stack->setProperty("page", true);
    m_loadingView = new LoadingState(m_stack);
    m_stack->addWidget(m_loadingView);
    m_problemState = new ProblemState(DataProblem::Other, m_stack);
    m_problemState->setObjectName(QStringLiteral("purchaseProblem"));
    connect(m_problemState, &ProblemState::retryRequested, this, [this] { loadSuppliers(); });
    m_stack->addWidget(m_problemState);
    m_content = buildContent();
    m_stack->addWidget(m_content);
    setBody(m_stack);

    // Both the main Return key and the keypad Enter confirm when held with Ctrl;
    // WidgetWithChildrenShortcut limits them to focus inside this page.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { confirm(); });
    }

    // A settings change formats the total again, since the currency comes from settings.
    connect(&m_context.settings, &SettingsService::changed, this, [this] { refresh(); });
    refresh();
    loadSuppliers();
}

QWidget* PurchaseScreen::buildContent()
{
    auto* content = new QWidget(m_stack);
    content->setObjectName(QStringLiteral("purchaseContent"));
    content->setAttribute(Qt::WA_StyledBackground, true);
    content->setProperty("page", true);
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The supplier and the button that adds a line.
    auto* top = new QWidget(content);
    top->setObjectName(QStringLiteral("purchaseTop"));
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(12);
    m_supplierChoice = new DropDown(QStringLiteral("المورد"), QStringLiteral("local_shipping"), top);
    m_supplierChoice->setObjectName(QStringLiteral("supplierChoice"));
    // The first entry carries no data, which chosenSupplier() reads as no supplier.
    m_supplierChoice->addItem(QStringLiteral("بدون مورد"));
    topRow->addWidget(m_supplierChoice, 1);
    m_add = new KitButton(QStringLiteral("إضافة منتج"), QStringLiteral("add"), KitButton::Variant::Filled, top);
    m_add->setObjectName(QStringLiteral("addProductButton"));
    m_add->setAccessibleName(QStringLiteral("إضافة منتج"));
    connect(m_add, &QAbstractButton::clicked, this, [this] { addProductLine(); });
    topRow->addWidget(m_add, 0, Qt::AlignVCenter);
    outer->addLayout(centred(top, 20, 20, 20, 8));

    // The lines, or what to do while there are none.
    m_body = new QStackedWidget(content);
    auto* empty =
        new EmptyState(QStringLiteral("inventory_2"), QStringLiteral("أضف منتجات للاستلام"), QString(), m_body);
    empty->setObjectName(QStringLiteral("purchaseEmpty"));
    m_emptyState = empty;
    m_body->addWidget(m_emptyState);
    auto* linesPanel = new QWidget;
    linesPanel->setObjectName(QStringLiteral("purchaseLinesPanel"));
    linesPanel->setAttribute(Qt::WA_StyledBackground, true);
    linesPanel->setProperty("page", true);
    auto* linesRow = new QHBoxLayout(linesPanel);
    linesRow->setContentsMargins(20, 8, 20, 12);
    auto* column = new QWidget(linesPanel);
    column->setMaximumWidth(kColumnWidth);
    m_linesLayout = new QVBoxLayout(column);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(10);
    // The trailing stretch keeps the cards stacked at the top of the column; rebuildLines()
    // inserts cards before it.
    m_linesLayout->addStretch(1);
    linesRow->addStretch(1);
    linesRow->addWidget(column, 100);
    linesRow->addStretch(1);
    m_linesScroll = new QScrollArea(m_body);
    m_linesScroll->setObjectName(QStringLiteral("purchaseLines"));
    m_linesScroll->setFocusPolicy(Qt::NoFocus);
    m_linesScroll->setFrameShape(QFrame::NoFrame);
    // The panel is resized to the scroll area's width, so the column can centre itself and only
    // vertical scrolling is needed.
    m_linesScroll->setWidgetResizable(true);
    m_linesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_linesScroll->setWidget(linesPanel);
    m_body->addWidget(m_linesScroll);
    outer->addWidget(m_body, 1);

    // The footer: the total and the confirming button.
    auto* footer = new Card(content);
    footer->setObjectName(QStringLiteral("purchaseFooter"));
    footer->contentLayout()->setSpacing(12);
    auto* totalRow = new QHBoxLayout;
    totalRow->setSpacing(12);
    totalRow->addWidget(
        text(QStringLiteral("إجمالي الاستلام"), TextStyle::TitleMedium, footer, TextColor::Role::TextPrimary), 1);
    m_total = text(QString(), TextStyle::HeadlineSmall, footer, TextColor::Role::Primary, kTrailing);
    m_total->setObjectName(QStringLiteral("purchaseTotal"));
    totalRow->addWidget(m_total);
    footer->contentLayout()->addLayout(totalRow);
    m_confirm = new KitButton(kConfirmText, QStringLiteral("check"), KitButton::Variant::Filled, footer);
    m_confirm->setObjectName(QStringLiteral("confirmPurchaseButton"));
    m_confirm->setFixedHeight(50);
    m_confirm->setToolTip(withKey(kConfirmText, QStringLiteral("Ctrl+Enter")));
    connect(m_confirm, &QAbstractButton::clicked, this, [this] { confirm(); });
    footer->contentLayout()->addWidget(m_confirm);
    outer->addLayout(centred(footer, 20, 8, 20, 20));
    return content;
}

std::optional<qint64> PurchaseScreen::chosenSupplier() const
{
    // The first entry holds no data and gives an invalid QVariant; the others hold a supplier's
    // id.
    const QVariant data = m_supplierChoice->currentData();
    if (!data.isValid())
        return std::nullopt;
    return data.toLongLong();
}

QString PurchaseScreen::amountText(money::Cents cents) const
{
    return helpers::formatCurrency(money::fromCents(cents), m_context.settings.get(settings::kCurrency));
}

QCoro::Task<void> PurchaseScreen::loadSuppliers()
{
    QPointer<PurchaseScreen> self(this);
    CatalogueService& catalogue = m_context.catalogue;
    // Each call takes a new run number; a reading that finishes after a later call started finds a
    // different m_loadRun and drops its result. The QPointer check comes first, because after the
    // await the page may be gone and its members with it.
    const int run = ++m_loadRun;
    m_loading = true;
    m_stack->setCurrentWidget(m_loadingView);
    QList<Supplier> suppliers;
    try {
        auto reading = catalogue.getAllSuppliers();
        suppliers = co_await reading;
    } catch (const std::exception& e) {
        failures::logFailure(e, "reading the suppliers");
        if (!self || run != m_loadRun)
            co_return;
        m_problemState->setProblem(classifyDataProblem(e));
        m_stack->setCurrentWidget(m_problemState);
        co_return;
    }
    if (!self || run != m_loadRun)
        co_return;

    // The list is filled afresh: suppliers without an id are skipped, and the given supplier is
    // chosen only when it has an id found in the list; otherwise the first entry stays chosen.
    m_supplierChoice->clear();
    m_supplierChoice->addItem(QStringLiteral("بدون مورد"));
    for (const Supplier& supplier : suppliers) {
        if (supplier.id)
            m_supplierChoice->addItem(supplier.name, QVariant::fromValue(*supplier.id));
    }
    if (!m_supplier || !m_supplier->id || !m_supplierChoice->setCurrentData(QVariant::fromValue(*m_supplier->id)))
        m_supplierChoice->setCurrentIndex(0);
    m_loading = false;
    m_stack->setCurrentWidget(m_content);
    refresh();
    // Unless the keyboard is already at work in the lines, it goes to "add"
    // (the title bar's back button may have caught it while the page read).
    if (isVisible() && !m_content->isAncestorOf(QApplication::focusWidget()))
        m_add->setFocus();
}

void PurchaseScreen::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // The keypad modifier is masked off, so keypad Enter counts as plain Enter; Enter with Ctrl or
    // other modifiers goes on to Page.
    if (enter && modifiers == Qt::NoModifier) {
        // A focused button takes Enter itself; in a field it does nothing here.
        event->accept();
        return;
    }
    Page::keyPressEvent(event);
}

void PurchaseScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // The first thing to do on this page is to add a product.
    QPointer<PurchaseScreen> self(this);
    // Deferred to the event loop so the focus is set once the page is shown. While suppliers still
    // load it does nothing, as loadSuppliers() places the focus when it ends.
    QTimer::singleShot(0, this, [self] {
        if (!self || self->m_loading)
            return;
        if (!self->m_content->isAncestorOf(QApplication::focusWidget()))
            self->m_add->setFocus();
    });
}

QCoro::Task<void> PurchaseScreen::addProductLine()
{
    // m_adding keeps a second picker from opening while one is in progress.
    if (m_adding || m_storing || m_done || m_loading)
        co_return;
    QPointer<PurchaseScreen> self(this);
    // The context is copied before the first await so the picker gets its own copy to use.
    const AppContext context = m_context;
    CatalogueService& catalogue = m_context.catalogue;

    m_adding = true;
    auto picking = ProductPickerDialog::pick(this, context);
    const std::optional<Product> product = co_await picking;
    if (!self)
        co_return;
    // A cancelled picker, or a product without an id, ends the step with nothing added.
    if (!product || !product->id) {
        m_adding = false;
        co_return;
    }

    QList<ProductVariant> variants;
    try {
        auto reading = catalogue.getProductVariants(*product->id);
        variants = co_await reading;
    } catch (const std::exception& e) {
        const QString reason = failures::reasonInArabic(e, "reading a product's variants");
        // After each await the page may be gone; m_adding is reset only while it still exists.
        if (!self)
            co_return;
        m_adding = false;
        showMessage(this, QStringLiteral("تعذر تحميل المنتجات: ") + reason);
        co_return;
    }
    if (!self)
        co_return;

    // A product with variants takes one: its stock is the sum of theirs.
    std::optional<ProductVariant> variant;
    if (!variants.isEmpty()) {
        const Product chosen = *product;
        auto choosing = VariantPickerDialog::pick(this, chosen, variants, VariantPickerDialog::Mode::Delivery);
        variant = co_await choosing;
        if (!self)
            co_return;
        if (!variant) {
            m_adding = false;
            co_return;
        }
    }
    m_adding = false;
    // A store may have started while the dialogs were open, so the line is dropped then.
    if (m_storing || m_done)
        co_return;
    addLine(*product, variant);
}

void PurchaseScreen::addLine(const Product& product, const std::optional<ProductVariant>& variant)
{
    if (m_storing || m_done)
        return;
    // The cards are rebuilt from the draft, then the total, the body page and the button follow
    // it.
    m_draft.addLine(product, variant);
    rebuildLines();
    refresh();
    // The pieces are typed next: the new line's quantity takes the keys.
    if (LineCard* card = m_cards.isEmpty() ? nullptr : m_cards.last()) {
        card->quantity()->setFocus();
        card->quantity()->lineEdit()->selectAll();
        QPointer<QScrollArea> scroll = m_linesScroll;
        QPointer<LineCard> target = card;
        // Deferred so the layout has placed the new card before the scroll area is asked to bring
        // it into view; the QPointers cover a page or card deleted in between.
        QTimer::singleShot(0, this, [scroll, target] {
            if (scroll && target)
                scroll->ensureWidgetVisible(target);
        });
    }
}

void PurchaseScreen::removeLine(int line)
{
    // An index outside the draft is ignored, as are removals while storing or after the store.
    if (m_storing || m_done || line < 0 || line >= m_draft.lines().size())
        return;
    m_draft.removeLine(line);
    rebuildLines();
    refresh();
    // The keys go to the line that took its place, else the one before, else "add".
    if (m_cards.isEmpty())
        m_add->setFocus();
    else
        m_cards.at(std::min<int>(line, static_cast<int>(m_cards.size()) - 1))->quantity()->setFocus();
}

void PurchaseScreen::rebuildLines()
{
    // Every card is replaced; old ones are hidden now and deleted later by the event loop.
    for (LineCard* card : std::as_const(m_cards)) {
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    QWidget* column = m_linesLayout->parentWidget();
    QWidget* previous = m_add;
    for (int i = 0; i < m_draft.lines().size(); ++i) {
        auto* card = new LineCard(m_draft.lines().at(i), column);
        // Index i places the card before the trailing stretch, in draft order.
        m_linesLayout->insertWidget(i, card);
        m_cards.append(card);
        // Typing changes the draft and the total only: the fields keep the keys.
        connect(card->quantity(), &TextField::textChanged, this, [this, card](const QString& value) {
            // The index is looked up when the signal fires; a card already dropped from m_cards
            // but not yet deleted gets -1 and is ignored.
            const int index = static_cast<int>(m_cards.indexOf(card));
            if (index < 0)
                return;
            m_draft.setQuantity(index, value);
            // The text under the message changed, so the message no longer applies.
            card->quantity()->setValidationMessage(QString());
            refresh();
        });
        connect(card->cost(), &TextField::textChanged, this, [this, card](const QString& value) {
            const int index = static_cast<int>(m_cards.indexOf(card));
            if (index < 0)
                return;
            m_draft.setUnitCost(index, value);
            card->cost()->setValidationMessage(QString());
            refresh();
        });
        // Enter walks on through the fields; it never confirms by accident. The
        // focus moves once the key is handled, so the key itself cannot press
        // the button it lands on.
        connect(card->quantity(), &TextField::returnPressed, this,
                [this, card] { QTimer::singleShot(0, card, [card] { card->cost()->setFocus(); }); });
        // Enter in the cost field goes to the next line's quantity, or to the add button after the
        // last line.
        connect(card->cost(), &TextField::returnPressed, this, [this, card] {
            QTimer::singleShot(0, card, [this, card] {
                const int index = static_cast<int>(m_cards.indexOf(card));
                if (index >= 0 && index + 1 < m_cards.size())
                    m_cards.at(index + 1)->quantity()->setFocus();
                else
                    m_add->setFocus();
            });
        });
        // The index is looked up at click time; removeLine() rebuilds every card, this one
        // included.
        connect(card->removeButton(), &QAbstractButton::clicked, this, [this, card] {
            const int index = static_cast<int>(m_cards.indexOf(card));
            if (index >= 0)
                removeLine(index);
        });
        // The tab chain runs from the add button through each line's quantity, cost and remove
        // button, ending at the confirming button.
        setTabOrder(previous, card->quantity()->lineEdit());
        setTabOrder(card->quantity()->lineEdit(), card->cost()->lineEdit());
        setTabOrder(card->cost()->lineEdit(), card->removeButton());
        previous = card->removeButton();
    }
    setTabOrder(previous, m_confirm);
}

void PurchaseScreen::refresh()
{
    m_total->setText(amountText(m_draft.total()));
    // The static_cast gives both branches of the conditional one type.
    m_body->setCurrentWidget(m_draft.isEmpty() ? m_emptyState : static_cast<QWidget*>(m_linesScroll));
    // While storing the button stays busy.
    if (!m_storing)
        m_confirm->setEnabled(!m_draft.isEmpty() && !m_done);
}

TextField* PurchaseScreen::fieldOf(const DeliveryProblem& problem) const
{
    // A problem that names no existing line has no field, and gets nullptr.
    if (problem.line < 0 || problem.line >= m_cards.size())
        return nullptr;
    LineCard* card = m_cards.at(problem.line);
    return problem.field == DeliveryProblem::Field::Quantity ? card->quantity() : card->cost();
}

QCoro::Task<void> PurchaseScreen::confirm()
{
    // Confirming an empty draft, during a load or store, or after a store does nothing.
    if (m_storing || m_done || m_loading || m_draft.isEmpty())
        co_return;

    // A line that does not read is named, and nothing is stored.
    const QList<DeliveryProblem> problems = m_draft.problems();
    // Every problem's message goes under its own field; the first one also takes the focus, is
    // scrolled into view and is named in the message bar with its product.
    if (!problems.isEmpty()) {
        for (const DeliveryProblem& problem : problems) {
            if (TextField* field = fieldOf(problem))
                field->setValidationMessage(problem.message);
        }
        const DeliveryProblem& first = problems.first();
        // The name stays empty when the first problem names no line of the draft.
        const QString name = first.line >= 0 && first.line < m_draft.lines().size()
            ? m_draft.lines().at(first.line).product.name
            : QString();
        if (TextField* field = fieldOf(first)) {
            field->setFocus();
            if (LineCard* card = m_cards.value(first.line))
                m_linesScroll->ensureWidgetVisible(card);
        }
        showMessage(this, kNotStored + first.message + QStringLiteral(" (") + name + QStringLiteral(")"));
        co_return;
    }
    // A draft whose lines all read but whose total is not positive is refused too.
    if (m_draft.total() <= 0) {
        showMessage(this, kNotStored + QStringLiteral("الإجمالي صفر"));
        co_return;
    }

    QPointer<PurchaseScreen> self(this);
    PurchasesService& purchases = m_context.purchases;

    // One press, one delivery: nothing confirms or leaves until the store ends.
    m_storing = true;
    setBackEnabled(false);
    m_confirm->setBusy(true);
    m_add->setEnabled(false);
    for (LineCard* card : std::as_const(m_cards))
        card->setEnabled(false);
    m_supplierChoice->setEnabled(false);

    // The record takes the chosen supplier, or none, and the time of confirming.
    const Purchase record = m_draft.buildPurchase(chosenSupplier(), QDateTime::currentDateTime());
    const QList<PurchaseItem> items = m_draft.buildItems();
    try {
        auto storing = purchases.insertPurchase(record, items);
        co_await storing;
    } catch (const std::exception& e) {
        const QString reason = failures::reasonInArabic(e, "storing a delivery");
        if (!self)
            co_return;
        // Nothing was stored: the lines stay as they were and may be confirmed again.
        m_storing = false;
        setBackEnabled(true);
        m_confirm->setBusy(false);
        m_add->setEnabled(true);
        for (LineCard* card : std::as_const(m_cards))
            card->setEnabled(true);
        m_supplierChoice->setEnabled(true);
        refresh();
        m_confirm->setFocus();
        showMessage(this, QStringLiteral("فشل الحفظ: ") + reason);
        co_return;
    }
    if (!self)
        co_return;

    // m_done makes addLine(), removeLine() and confirm() return at once from now on, and refresh()
    // keeps the button disabled.
    m_done = true;
    m_storing = false;
    setBackResult(true);
    setBackEnabled(true);
    m_confirm->setBusy(false);
    refresh();
    showMessage(this, QStringLiteral("تم تسجيل الاستلام وزيادة المخزون"));
    finish(true);
}
