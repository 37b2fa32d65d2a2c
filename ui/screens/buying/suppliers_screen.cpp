/*
 * Lists the suppliers as a grid of cards filtered by the search text, with actions to add, edit,
 * delete, receive goods from and view the deliveries of each supplier. A KeysetPager reads pages
 * of Supplier through getSupplierPage using the current m_query. The CardGrid asks buildCard() for
 * each index, and each card gets closures that hold their own copy of its supplier. The form and
 * delivery-booking pages are pushed on the PageStack, and only a true result reloads the pager in
 * place; the read-only deliveries page never causes a reload. Deleting counts the supplier's
 * deliveries first, then asks for confirmation, then deletes and reloads.
 */
#include "ui/screens/buying/suppliers_screen.h"

#include "core/db/areas/catalogue_service.h"
#include "core/db/areas/purchases_service.h"
#include "core/db/database_service.h"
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
#include "ui/kit/text_label.h"
#include "ui/screens/buying/purchase_screen.h"
#include "ui/screens/buying/supplier_form_screen.h"
#include "ui/screens/buying/supplier_purchases_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <functional>

namespace
{

// Serves both as the search field's hint and as its line edit's accessible name.
const QString kSearchHint = QStringLiteral("ابحث بالاسم أو رقم الهاتف...");
const QString kReceive = QStringLiteral("استلام بضاعة");
const QString kEditTip = QStringLiteral("تعديل");
const QString kDeleteTip = QStringLiteral("حذف");

// The next page is read once a card this close to the end is built.
constexpr int kPrefetchRows = 15;

// The supplier's badge: a white truck on a rounded teal gradient.
class SupplierTile : public QWidget
{
public:
    // The tile is 48 by 48; the icon drawn in paintEvent is inset by 12 on each side, which leaves
    // a 24 by 24 square.
    explicit SupplierTile(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, QColor(0x00, 0x83, 0x8F));
        gradient.setColorAt(1, QColor(0x26, 0xA6, 0x9A));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, gradient);
        Icons::paint(painter, QRectF(rect()).adjusted(12, 12, -12, -12), QStringLiteral("local_shipping"),
                     IconStyle::Round, Qt::white);
    }
};

// The four callbacks a SupplierCard connects to its click, edit, delete and receive controls.
// buildCard fills them with lambdas bound to one supplier.
struct CardActions
{
    std::function<void()> open;
    std::function<void()> edit;
    std::function<void()> remove;
    std::function<void()> receive;
};

// The height is fixed to one line of the font, so an elided text stays on a single row inside the
// grid's fixed-aspect card.
TextLabel* elidedLabel(const QString& text, TextStyle style, TextColor color, QWidget* parent)
{
    auto* label = new TextLabel(text, style, color, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setElided(true);
    label->setFixedHeight(label->fontMetrics().height());
    return label;
}

// One supplier: the tile, name, phone and address, the edit and delete
// buttons, and under a divider the button that books a delivery from it.
// Clicking elsewhere (or Enter on the card) opens its deliveries.
class SupplierCard : public Card
{
public:
    SupplierCard(const Supplier& supplier, CardActions actions, QWidget* parent = nullptr)
        : Card(parent)
    {
        setObjectName(QStringLiteral("supplierCard"));
        setClickable(true);
        setPadding(14);
        setAccessibleName(supplier.name);
        QStringList description;
        // Only a non-empty phone or address is listed, so an empty field leaves no stray separator
        // in the description.
        if (!supplier.phone.isEmpty())
            description << supplier.phone;
        if (!supplier.address.isEmpty())
            description << supplier.address;
        setAccessibleDescription(description.join(QStringLiteral("، ")));
        connect(this, &Card::clicked, this, actions.open);

        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        contentLayout()->setSpacing(8);
        contentLayout()->addLayout(row, 1);

        auto* tile = new SupplierTile(this);
        tile->setObjectName(QStringLiteral("supplierTile"));
        row->addWidget(tile, 0, Qt::AlignTop);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        row->addLayout(texts, 1);
        auto* name = elidedLabel(supplier.name, TextStyle::TitleMedium, TextColor::Role::TextPrimary, this);
        name->setObjectName(QStringLiteral("supplierName"));
        texts->addWidget(name);
        // The phone row, with its icon, is added only when there is a phone number.
        if (!supplier.phone.isEmpty()) {
            auto* phoneRow = new QHBoxLayout;
            phoneRow->setSpacing(6);
            phoneRow->addWidget(new IconView(QStringLiteral("phone"), 14, QColor(), this));
            auto* phone = elidedLabel(supplier.phone, TextStyle::BodySmall, TextColor::Role::TextSecondary, this);
            phone->setObjectName(QStringLiteral("supplierPhone"));
            phoneRow->addWidget(phone, 1);
            texts->addLayout(phoneRow);
        }
        if (!supplier.address.isEmpty()) {
            auto* address = elidedLabel(supplier.address, TextStyle::BodySmall, TextColor::Role::TextSecondary, this);
            address->setObjectName(QStringLiteral("supplierAddress"));
            texts->addWidget(address);
        }
        texts->addStretch(1);

        auto* buttons = new QVBoxLayout;
        buttons->setSpacing(4);
        auto* edit = new IconButton(QStringLiteral("edit"), kEditTip, this);
        edit->setObjectName(QStringLiteral("editButton"));
        connect(edit, &QAbstractButton::clicked, this, actions.edit);
        buttons->addWidget(edit);
        auto* remove = new IconButton(QStringLiteral("delete"), kDeleteTip, this);
        remove->setObjectName(QStringLiteral("deleteButton"));
        // The danger colour is taken from the look when the card is built.
        remove->setColor(Kit::theme().danger());
        connect(remove, &QAbstractButton::clicked, this, actions.remove);
        buttons->addWidget(remove);
        buttons->addStretch(1);
        row->addLayout(buttons);

        // The look's style sheet paints lines in the border colour.
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFixedHeight(1);
        contentLayout()->addWidget(line);

        auto* receive = new KitButton(kReceive, QStringLiteral("move_to_inbox"), KitButton::Variant::Outlined, this);
        receive->setObjectName(QStringLiteral("cardReceiveButton"));
        receive->setDense(true);
        // The supplier's name as the description tells apart the receive buttons on different
        // cards, which all share one label.
        receive->setAccessibleDescription(supplier.name);
        connect(receive, &QAbstractButton::clicked, this, actions.receive);
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(receive);
        bottom->addStretch(1);
        contentLayout()->addLayout(bottom);
    }
};

} // namespace

SuppliersScreen::SuppliersScreen(const AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_pager(
          this, kPageSize, kPrefetchRows, [](const Supplier& row) { return PartyPageKey::of(row); },
          [this](std::optional<PartyPageKey> after, int limit) {
              // m_query is read each time a page is fetched, so loadMore continues whichever
              // search is current.
              return m_context.catalogue.getSupplierPage(m_query, after, limit);
          })
{
    setObjectName(QStringLiteral("suppliersScreen"));
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("page", true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    m_header = new SectionHeader(QStringLiteral("الموردون"), QStringLiteral("إدارة الموردين واستلام البضاعة"), this);
    m_header->setObjectName(QStringLiteral("suppliersHeader"));
    m_receiveButton = new KitButton(kReceive, QStringLiteral("move_to_inbox"), KitButton::Variant::Outlined, this);
    m_receiveButton->setObjectName(QStringLiteral("receiveButton"));
    m_header->addAction(m_receiveButton);
    // std::nullopt opens the delivery booking without a preset supplier.
    connect(m_receiveButton, &QAbstractButton::clicked, this, [this] { openPurchase(std::nullopt); });
    m_addButton =
        new KitButton(QStringLiteral("إضافة مورد"), QStringLiteral("person_add"), KitButton::Variant::Filled, this);
    m_addButton->setObjectName(QStringLiteral("addSupplierButton"));
    m_header->addAction(m_addButton);
    connect(m_addButton, &QAbstractButton::clicked, this, [this] { openForm(std::nullopt); });
    layout->addWidget(m_header);

    m_search = new SearchField(kSearchHint, this);
    m_search->setObjectName(QStringLiteral("supplierSearch"));
    m_search->lineEdit()->setAccessibleName(kSearchHint);
    // The search takes up to the length the query accepts.
    m_search->lineEdit()->setMaxLength(200);
    layout->addWidget(m_search);

    m_grid = new CardGrid;
    m_grid->setObjectName(QStringLiteral("suppliersGrid"));
    m_grid->setMaxCardWidth(380);
    m_grid->setSpacing(14);
    m_grid->setAspectRatio(2.2);
    m_grid->setFactory([this](int index) { return buildCard(index); });
    m_scaffold = new ListScaffold(m_grid, QStringLiteral("local_shipping"), QStringLiteral("لا يوجد موردون"), this);
    m_scaffold->emptyState()->setObjectName(QStringLiteral("suppliersEmpty"));
    m_scaffold->setFirstStep({.icon = QStringLiteral("local_shipping"),
                              .title = QStringLiteral("لا يوجد موردون بعد"),
                              .subtitle = QStringLiteral("أضف مورديك لتسجل ما يوردونه لك ويزيد مخزونك"),
                              .action = QStringLiteral("أضف موردك الأول"),
                              .actionIcon = QStringLiteral("add"),
                              .run = [this] { openForm(std::nullopt); }});
    m_scaffold->setSearch(m_search, this);
    // Each delayed search edit replaces the query and starts the list again from the first page.
    connect(m_scaffold->search(), &SearchDelay::edited, this, [this](const QString& text) {
        m_query = text;
        loadSuppliers();
    });
    m_scaffold->attach(m_pager, "reading the suppliers");
    // The cards take the colours of the look they were built in; a restored
    // file holds other suppliers.
    m_scaffold->follow(m_context);
    layout->addWidget(m_scaffold, 1);

    m_scaffold->refresh();
    loadSuppliers();
}

SuppliersScreen::~SuppliersScreen() = default;

ProblemState* SuppliersScreen::problemState() const
{
    return m_pager.hasFailed() ? m_scaffold->problemState() : nullptr;
}

QCoro::Task<void> SuppliersScreen::loadSuppliers()
{
    return m_pager.reload();
}

QCoro::Task<void> SuppliersScreen::loadMoreSuppliers()
{
    return m_pager.loadMore();
}

QWidget* SuppliersScreen::buildCard(int index)
{
    if (index < 0 || index >= m_pager.rows().size())
        return nullptr;
    // The supplier is copied into each lambda, so a card's actions act on the record it was built
    // from, whatever the pager holds later.
    const Supplier supplier = m_pager.rows().at(index);
    CardActions actions;
    actions.open = [this, supplier] { openDeliveries(supplier); };
    actions.edit = [this, supplier] { openForm(supplier); };
    actions.remove = [this, supplier] { deleteSupplier(supplier); };
    actions.receive = [this, supplier] { openPurchase(supplier); };
    return new SupplierCard(supplier, actions);
}

QCoro::Task<void> SuppliersScreen::openForm(std::optional<Supplier> supplier)
{
    QPointer<SuppliersScreen> self(this);
    // The pushed page's task yields an optional result. SupplierFormScreen ends with true after a
    // save, and with no result when closed by back or cancel.
    auto pushed = PageStack::push(this, new SupplierFormScreen(m_context, supplier));
    const std::optional<bool> result = co_await pushed;
    // Both a destroyed screen and any result other than true leave the list as it is.
    if (!self || result != std::optional<bool>(true))
        co_return;
    auto reload = m_pager.reloadInPlace();
    co_await reload;
}

QCoro::Task<void> SuppliersScreen::openPurchase(std::optional<Supplier> supplier)
{
    QPointer<SuppliersScreen> self(this);
    // Holds the supplier the booking was last opened for; std::nullopt means it was opened from
    // the header with none.
    m_lastPurchaseFor = supplier;
    // PurchaseScreen ends with true once the delivery is stored and the stock raised, which is the
    // only case that reloads the list.
    auto pushed = PageStack::push(this, new PurchaseScreen(m_context, supplier));
    const std::optional<bool> result = co_await pushed;
    if (!self || result != std::optional<bool>(true))
        co_return;
    auto reload = m_pager.reloadInPlace();
    co_await reload;
}

QCoro::Task<void> SuppliersScreen::openDeliveries(Supplier supplier)
{
    // Read only: nothing to reload when it closes.
    auto pushed = PageStack::push(this, new SupplierPurchasesScreen(m_context, supplier));
    co_await pushed;
}

QCoro::Task<void> SuppliersScreen::deleteSupplier(Supplier supplier)
{
    // A supplier without an id has nothing to count or delete, so the task returns at once.
    if (!supplier.id)
        co_return;
    QPointer<SuppliersScreen> self(this);
    const AppContext context = m_context; // the page may be gone after a suspension
    QString question = QStringLiteral("هل أنت متأكد من حذف \"") + supplier.name + QStringLiteral("\"؟");
    try {
        // Its deliveries stay in the stock's history, but this page is the
        // only way to them: the question says how many there are.
        auto counting = context.purchases.getSupplierPurchaseTotals(*supplier.id);
        const SupplierPurchaseTotals totals = co_await counting;
        if (!self)
            co_return;
        // With zero deliveries the question names the supplier only. With a count of 3, a second
        // line stating 3 deliveries that stay in the record is added.
        if (totals.count > 0) {
            question += QStringLiteral("\nلديه ") + QString::number(totals.count)
                + QStringLiteral(" عملية استلام تبقى في السجل.");
        }
    } catch (const std::exception& e) {
        const QString reason = failures::reasonInArabic(e, "counting a supplier's deliveries");
        if (self)
            showMessage(this, QStringLiteral("تعذر حذف المورد: ") + reason);
        co_return;
    }
    auto asked = confirm(this, QStringLiteral("حذف المورد"), question, QStringLiteral("حذف"));
    const bool yes = co_await asked;
    // A declined question, or a screen destroyed while it was open, ends here with nothing
    // deleted.
    if (!self || !yes)
        co_return;
    try {
        auto deleting = context.catalogue.deleteSupplier(*supplier.id);
        co_await deleting;
    } catch (const std::exception& e) {
        const QString reason = failures::reasonInArabic(e, "deleting a supplier");
        if (self)
            showMessage(this, QStringLiteral("تعذر حذف المورد: ") + reason);
        co_return;
    }
    if (!self)
        co_return;
    // The list is reloaded in place so the deleted supplier's card disappears.
    auto reload = m_pager.reloadInPlace();
    co_await reload;
}
