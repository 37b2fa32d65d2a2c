/*
 * Builds the customers page: a header with an add button, a search field, and a card grid fed by a
 * keyset pager that asks the catalogue for pages of customer summaries matching m_query, each page
 * starting after the key of the last row read. The grid calls buildCard for each index it shows.
 * Each card gets closures that send open, edit, delete and pay back to the screen's coroutines.
 * Every action that can change data ends by awaiting reloadInPlace, so the cards on screen stay
 * until fresh rows replace them. Each coroutine holds a QPointer to the screen and returns if the
 * screen was destroyed while it waited on a page, dialog or query.
 */
#include "ui/screens/customers/customers_screen.h"

#include "core/base/helpers.h"
#include "core/base/money.h"
#include "core/db/areas/catalogue_service.h"
#include "core/db/database_service.h"
#include "core/settings/settings_service.h"
#include "ui/kit/avatar.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/card_grid.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/list_scaffold.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/search_delay.h"
#include "ui/kit/search_field.h"
#include "ui/kit/section_header.h"
#include "ui/kit/states.h"
#include "ui/kit/status_pill.h"
#include "ui/kit/text_label.h"
#include "ui/screens/customers/customer_form_screen.h"
#include "ui/screens/customers/customer_history_screen.h"
#include "ui/screens/customers/debt_payment_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <memory>

namespace
{

// The next page is read once a card this close to the end is built.
constexpr int kPrefetchRows = 15;

// The callbacks a card runs for its own click and its three buttons; buildCard fills all four,
// each capturing the screen and the row the card was built from.
struct CardActions
{
    std::function<void()> open;
    std::function<void()> edit;
    std::function<void()> remove;
    std::function<void()> pay;
};

// One customer: avatar, name, phone, address, the debt badge with its
// "سداد" link, and the edit and delete buttons.
class CustomerCard : public Card
{
public:
    CustomerCard(const Customer& customer, double balance, const QString& currency, bool marked, CardActions actions,
                 QWidget* parent = nullptr)
        : Card(parent)
    {
        setObjectName(QStringLiteral("customerCard"));
        setClickable(true);
        // The card's accessible name is the full name, so the avatar below only needs the initial.
        setAccessibleName(customer.name);
        setPadding(14);
        // A click on the card runs actions.open, which buildCard points at the customer's history.
        connect(this, &Card::clicked, this, actions.open);

        const AppTheme& theme = Kit::theme();
        if (marked) {
            // A customer just added: outlined and tinted in the accent for a moment.
            setProperty("marked", true);
            setBorderColor(theme.scheme().primary);
            // The tint is the primary colour at 16% opacity on a dark theme and 8% on a light one.
            setBackgroundColor(Kit::withAlpha(theme.scheme().primary, theme.dark() ? 0.16 : 0.08));
        }
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        contentLayout()->addLayout(row);

        auto* avatar = new Avatar(customer.name, 48, this);
        avatar->setObjectName(QStringLiteral("customerAvatar"));
        avatar->setSquare(true);
        avatar->setAccessibleName(Avatar::initialOf(customer.name));
        row->addWidget(avatar, 0, Qt::AlignTop);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        row->addLayout(texts, 1);

        auto* name = elided(customer.name, TextStyle::TitleMedium, TextColor::Role::TextPrimary);
        name->setObjectName(QStringLiteral("customerName"));
        texts->addWidget(name);

        // Phone and address are left out entirely when empty, so the text column has no blank
        // lines.
        if (!customer.phone.isEmpty()) {
            auto* phoneRow = new QHBoxLayout;
            phoneRow->setSpacing(6);
            phoneRow->addWidget(new IconView(QStringLiteral("phone"), 14, QColor(), this));
            auto* phone = elided(customer.phone, TextStyle::BodySmall, TextColor::Role::TextSecondary);
            phone->setObjectName(QStringLiteral("customerPhone"));
            phoneRow->addWidget(phone, 1);
            texts->addLayout(phoneRow);
        }
        if (!customer.address.isEmpty()) {
            auto* address = elided(customer.address, TextStyle::BodySmall, TextColor::Role::TextSecondary);
            address->setObjectName(QStringLiteral("customerAddress"));
            texts->addWidget(address);
        }
        // Below half a cent a debt counts as paid.
        if (balance > 0 && !money::isSettled(balance)) {
            auto* debtRow = new QHBoxLayout;
            debtRow->setSpacing(8);
            // To the cent: what is owed is what will be paid.
            auto* badge = new StatusPill(QStringLiteral("دين: ") + helpers::formatCurrency(balance, currency),
                                         theme.danger(), this);
            badge->setObjectName(QStringLiteral("debtBadge"));
            badge->setBold(true);
            badge->setDense(true);
            debtRow->addWidget(badge);
            auto* pay = new KitButton(QStringLiteral("سداد"), KitButton::Variant::Text, this);
            pay->setObjectName(QStringLiteral("payLink"));
            pay->setDense(true);
            // The pay link runs actions.pay, which opens the payment dialog capped at this row's
            // balance.
            connect(pay, &QAbstractButton::clicked, this, actions.pay);
            debtRow->addWidget(pay);
            debtRow->addStretch(1);
            texts->addLayout(debtRow);
        }
        // The stretches keep the texts and the buttons packed at the top of the card whatever its
        // height.
        texts->addStretch(1);

        auto* buttons = new QVBoxLayout;
        buttons->setSpacing(4);
        auto* edit = new IconButton(QStringLiteral("edit"), QStringLiteral("تعديل"), this);
        edit->setObjectName(QStringLiteral("editButton"));
        connect(edit, &QAbstractButton::clicked, this, actions.edit);
        buttons->addWidget(edit);
        auto* remove = new IconButton(QStringLiteral("delete"), QStringLiteral("حذف"), this);
        remove->setObjectName(QStringLiteral("deleteButton"));
        remove->setColor(theme.danger());
        connect(remove, &QAbstractButton::clicked, this, actions.remove);
        buttons->addWidget(remove);
        buttons->addStretch(1);
        row->addLayout(buttons);
    }

private:
    // A one-line text that cuts itself with an ellipsis instead of widening
    // its row.
    TextLabel* elided(const QString& text, TextStyle style, TextColor color)
    {
        auto* label = new TextLabel(text, style, color, this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setElided(true);
        // Fixing the height to one font line keeps an elided label from taking more lines when the
        // grid resizes the card.
        label->setFixedHeight(label->fontMetrics().height());
        return label;
    }
};

} // namespace

// The pager reads kPageSize rows at a time and keys each row by its customer, so the next read
// starts after that key. It asks for the next page once a card within kPrefetchRows of the end is
// built. The page reader reads m_query when it is called, so any reload uses the current search
// text.
CustomersScreen::CustomersScreen(const AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_pager(
          this, kPageSize, kPrefetchRows, [](const CustomerSummary& row) { return PartyPageKey::of(row.customer); },
          [this](std::optional<PartyPageKey> after, int limit) {
              return m_context.catalogue.getCustomerPage(m_query, after, limit);
          })
{
    setObjectName(QStringLiteral("customersScreen"));
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("page", true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    m_header = new SectionHeader(QStringLiteral("العملاء"), QStringLiteral("إدارة بيانات العملاء وتواصلهم"), this);
    m_addButton =
        new KitButton(QStringLiteral("إضافة عميل"), QStringLiteral("person_add"), KitButton::Variant::Filled, this);
    m_addButton->setObjectName(QStringLiteral("addCustomerButton"));
    m_header->addAction(m_addButton);
    layout->addWidget(m_header);
    connect(m_addButton, &QAbstractButton::clicked, this, [this] { openForm(std::nullopt); });

    m_search = new SearchField(QStringLiteral("ابحث بالاسم أو رقم الهاتف..."), this);
    m_search->setObjectName(QStringLiteral("customerSearch"));
    // The search takes up to the length the query accepts.
    m_search->lineEdit()->setMaxLength(200);
    layout->addWidget(m_search);

    m_grid = new CardGrid;
    m_grid->setObjectName(QStringLiteral("customersGrid"));
    m_grid->setMaxCardWidth(380);
    m_grid->setSpacing(14);
    m_grid->setAspectRatio(1.9);
    // Cards are built on demand by index; buildCard returns nullptr for an index outside the rows
    // read.
    m_grid->setFactory([this](int index) { return buildCard(index); });
    m_scaffold = new ListScaffold(m_grid, QStringLiteral("people"), QStringLiteral("لا يوجد عملاء"), this);
    m_scaffold->emptyState()->setObjectName(QStringLiteral("customersEmpty"));
    // Its action opens the add form, the same as the header's add button.
    m_scaffold->setFirstStep({.icon = QStringLiteral("people"),
                              .title = QStringLiteral("لا يوجد عملاء بعد"),
                              .subtitle = QStringLiteral("أضف عملاءك لتبيع لهم بالآجل وتتابع مشترياتهم وديونهم"),
                              .action = QStringLiteral("أضف عميلك الأول"),
                              .actionIcon = QStringLiteral("person_add"),
                              .run = [this] { openForm(std::nullopt); }});
    m_scaffold->setSearch(m_search, this);
    // The text is stored before the reload because the pager's page reader reads m_query.
    connect(m_scaffold->search(), &SearchDelay::edited, this, [this](const QString& text) {
        m_query = text;
        loadCustomers();
    });
    m_scaffold->attach(m_pager, "reading the customers");
    // The cards take the state colours of the look they were built in; a
    // restored file holds other customers.
    m_scaffold->follow(m_context);
    layout->addWidget(m_scaffold, 1);

    m_scaffold->refresh();
    loadCustomers();
}

CustomersScreen::~CustomersScreen() = default;

ProblemState* CustomersScreen::problemState() const
{
    // Non-null only while the pager reports that its last load failed.
    return m_pager.hasFailed() ? m_scaffold->problemState() : nullptr;
}

QCoro::Task<void> CustomersScreen::loadCustomers()
{
    // Returns the pager's task, so a caller can await it or let it run, as the constructor and the
    // search handler do.
    return m_pager.reload();
}

QCoro::Task<void> CustomersScreen::loadMoreCustomers()
{
    return m_pager.loadMore();
}

QWidget* CustomersScreen::buildCard(int index)
{
    // The grid may ask for an index past the rows read so far; no card is built for it.
    if (index < 0 || index >= m_pager.rows().size())
        return nullptr;
    // A copy, so the closures below keep this row even after the pager replaces its rows.
    const CustomerSummary shown = m_pager.rows().at(index);
    CardActions actions;
    // Open and edit need only the customer; remove and pay take the whole summary because they use
    // its balance.
    actions.open = [this, customer = shown.customer] { openHistory(customer); };
    actions.edit = [this, customer = shown.customer] { openForm(customer); };
    actions.remove = [this, shown] { deleteCustomer(shown); };
    actions.pay = [this, shown] { payDebt(shown); };
    // The first check matters: a customer without an id would otherwise match an empty m_marked,
    // since two empty optionals compare equal.
    const bool marked = m_marked && shown.customer.id == m_marked;
    // The currency word is read from the settings each time a card is built.
    return new CustomerCard(shown.customer, shown.balance, m_context.settings.get(settings::kCurrency), marked,
                            actions);
}

QCoro::Task<void> CustomersScreen::openForm(std::optional<Customer> customer)
{
    QPointer<CustomersScreen> self(this);
    // With no customer the form adds a new one; with a customer it edits that one.
    const bool adding = !customer;
    auto* form = new CustomerFormScreen(m_context, customer);
    // The page is gone once the push completes: its saved id is kept here.
    auto savedId = std::make_shared<std::optional<qint64>>();
    // The id is read in the form's own slot, while the form still exists, and only when it
    // finished with true.
    connect(form, &Page::finished, form, [form, savedId](std::optional<bool> result) {
        if (result == std::optional<bool>(true))
            *savedId = form->savedId();
    });
    auto pushed = PageStack::push(this, form);
    const std::optional<bool> result = co_await pushed;
    // A cancelled form (false or no result) leaves the grid as it is.
    if (!self || result != std::optional<bool>(true))
        co_return;
    // Existing cards stay while the fresh rows are read. Only after that, and only when adding
    // with a saved id, is the new card looked up and shown.
    auto reload = m_pager.reloadInPlace();
    co_await reload;
    if (!self || !adding || !*savedId)
        co_return;
    auto showing = showNewCustomer(**savedId);
    co_await showing;
}

// A linear search over the rows read so far; -1 when the id is not among them.
int CustomersScreen::indexOfCustomer(qint64 id) const
{
    const QList<CustomerSummary>& rows = m_pager.rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).customer.id == id)
            return i;
    }
    return -1;
}

QCoro::Task<void> CustomersScreen::showNewCustomer(qint64 id)
{
    QPointer<CustomersScreen> self(this);
    int index = indexOfCustomer(id);
    // Its name may sort onto a page not read yet.
    while (index < 0 && m_pager.hasMore()) {
        // The size check ends the loop when loadMore adds no rows, which would otherwise repeat
        // for as long as hasMore stays true.
        const qsizetype before = m_pager.rows().size();
        auto more = m_pager.loadMore();
        co_await more;
        if (!self || m_pager.rows().size() == before)
            co_return; // gone, or the page could not be read
        index = indexOfCustomer(id);
    }
    if (index < 0)
        co_return; // hidden by the search
    // The mark is set before the grid is rebuilt, so buildCard sees it and draws the new card
    // outlined.
    m_marked = id;
    m_grid->reload();
    m_grid->ensureIndexVisible(index);
    // After kMarkMs (2500 ms) the mark is cleared only if it still names this id, so a customer
    // added meanwhile keeps its mark until its own timer ends. The timer is bound to this screen
    // and does not fire once the screen is gone.
    QTimer::singleShot(kMarkMs, this, [this, id] {
        if (m_marked != id)
            return;
        m_marked.reset();
        m_grid->reload();
    });
}

QCoro::Task<void> CustomersScreen::openHistory(Customer customer)
{
    QPointer<CustomersScreen> self(this);
    // The page's result is not used; the grid is read again whatever way the history closed.
    auto pushed = PageStack::push(this, new CustomerHistoryScreen(m_context, customer));
    co_await pushed;
    // A payment may have been made there: the cards show the balances as they are now.
    if (!self)
        co_return;
    auto reload = m_pager.reloadInPlace();
    co_await reload;
}

QCoro::Task<void> CustomersScreen::deleteCustomer(CustomerSummary shown)
{
    QPointer<CustomersScreen> self(this);
    const Customer& customer = shown.customer;
    QString question = QStringLiteral("هل أنت متأكد من حذف \"") + customer.name + QStringLiteral("\"؟");
    const double owed = shown.balance;
    // Any balance above 0 adds a second line to the question with the amount in the current
    // currency.
    if (owed > 0) {
        // Once the customer is gone their debt can no longer be reached.
        question += QStringLiteral("\nعلى هذا العميل دين بقيمة ")
            + helpers::formatCurrency(owed, m_context.settings.get(settings::kCurrency))
            + QStringLiteral(". حذفه يخفي هذا الدين نهائيًا.");
    }
    auto asked = confirm(this, QStringLiteral("حذف العميل"), question, QStringLiteral("حذف"));
    const bool yes = co_await asked;
    // A customer without an id is never sent to the catalogue for deletion.
    if (!self || !yes || !customer.id)
        co_return;
    try {
        auto deleting = m_context.catalogue.deleteCustomer(*customer.id);
        co_await deleting;
    } catch (const std::exception& e) {
        // The reason is worked out before the screen check, but the message is shown only if the
        // screen still exists.
        const QString reason = failures::reasonInArabic(e, "deleting a customer");
        if (self)
            showMessage(this, QStringLiteral("فشل الحذف: ") + reason);
        co_return;
    }
    if (!self)
        co_return;
    // Only after a deletion succeeds is the grid read again; a failure leaves the cards as they
    // were.
    auto reload = m_pager.reloadInPlace();
    co_await reload;
}

QCoro::Task<void> CustomersScreen::payDebt(CustomerSummary shown)
{
    // Without an id there is no debt to record a payment against.
    if (!shown.customer.id)
        co_return;
    QPointer<CustomersScreen> self(this);
    // The row's balance is both the amount shown as remaining and the highest amount the dialog
    // accepts.
    auto collecting = DebtPaymentDialog::collect(m_context, this, QStringLiteral("سداد دين - ") + shown.customer.name,
                                                 *shown.customer.id, shown.balance);
    const bool paid = co_await collecting;
    // A cancelled or failed payment leaves the cards as they are.
    if (!self || !paid)
        co_return;
    auto reload = m_pager.reloadInPlace();
    co_await reload;
}
